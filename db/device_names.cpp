#include "db/device_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace {

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

bool IsDriveLetterPath(std::string_view rest) {
  return rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':';
}

}  // namespace

bool IsWindowsDeviceName(std::string_view path) {
  const auto slash = [](char c) { return c == '\\' || c == '/'; };
  // \\.\NAME and \\?\NAME: devices, except \\?\C:\... and \\?\UNC\server\share\...
  if (path.size() >= 4 && slash(path[0]) && slash(path[1]) && (path[2] == '.' || path[2] == '?') &&
      slash(path[3])) {
    const std::string_view rest = path.substr(4);
    if (IsDriveLetterPath(rest)) return false;
    // substr stops at the text's end, so a rest shorter than four characters simply fails to
    // match.
    if (path[2] == '?' && Upper(rest.substr(0, 4)) == "UNC\\") return false;
    return true;
  }
  // The last part of the path, up to its first dot, without trailing spaces.
  const auto last =
      std::find_if(path.rbegin(), path.rend(), [&](char c) { return slash(c) || c == ':'; });
  // rend() - last is the index just past the last slash or colon, or 0 when there is none:
  // "C:\dir\Nul .txt" gives "Nul .txt", then "Nul " and "NUL".
  std::string_view name = path.substr(static_cast<std::size_t>(path.rend() - last));
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  const std::string upper = Upper(name);
  static constexpr std::array<const char*, 6> kNames = {"CON", "PRN",    "AUX",
                                                        "NUL", "CONIN$", "CONOUT$"};
  if (std::find_if(kNames.begin(), kNames.end(), [&](const char* n) { return upper == n; }) !=
      kNames.end())
    return true;
  // Exactly four characters are required, so "COM10" is an ordinary name.
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
         upper[3] >= '0' && upper[3] <= '9';
}
