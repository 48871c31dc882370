#pragma once
// Paths between the program's UTF-8 text and std::filesystem. A path built
// from a plain std::string, or read back with string(), goes through the
// system's code page on Windows, where "Ştefan" would come out as other
// letters; these two go through u8string, the same on every system.
//
//   PathFromUtf8   the path that UTF-8 text names
//   Utf8FromPath   a path as UTF-8 text

#include <filesystem>
#include <string>

inline std::filesystem::path PathFromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
