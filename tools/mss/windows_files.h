#pragma once
// What the tool's Windows files share: UTF-8 paths turned into the wide form
// that the system's calls take, and the system's error codes turned into the
// C library's errors, whose words the messages use on every system.
//
//   WidePath     a UTF-8 path -> UTF-16
//   ErrnoOf      a Win32 error code -> the errno value of the same meaning

#include <windows.h>

#include <string>

std::wstring WidePath(const std::string& path);
int ErrnoOf(DWORD error);
