#pragma once
// WriteFileAtomically: the whole content replaces the file at `path`, or the
// file stays as it was. Returns "" on success, else the reason (with the path).

#include <span>
#include <string>

std::string WriteFileAtomically(const std::string& path, std::span<const char> content);
