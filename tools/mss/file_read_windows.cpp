// Reading the tool's input files on Windows: the path is UTF-8, opened through
// the wide calls, so names with diacritics are found. The reasons are the
// C library's words for the same errors, so that messages read as on Linux.

#include <windows.h>

#include <cerrno>
#include <cstring>

#include "db/device_names.h"
#include "tools/mss/mss_database.h"
#include "tools/mss/windows_files.h"

namespace {

constexpr char kNotRegularFileText[] = "not a regular file (a device or a FIFO)";

std::string Failure(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

bool IsFolder(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// Only a regular disk file is read, as on Linux: a device's name (a COM port,
// NUL, CON) is refused before it is opened, and anything else that is not a
// disk file (a pipe) once it is, before a byte is read from it.
FileReadResult ReadFileBytes(const std::string& path, std::size_t limit) {
  const std::wstring wide = WidePath(path);
  if (IsWindowsDeviceName(path)) return {std::nullopt, path + ": " + kNotRegularFileText};
  if (IsFolder(wide)) return {std::nullopt, Failure(path, EISDIR)};
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {std::nullopt, Failure(path, ErrnoOf(GetLastError()))};
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return {std::nullopt, path + ": " + kNotRegularFileText};
  }
  std::vector<std::uint8_t> bytes;
  bool ok = true;
  while (bytes.size() < limit) {
    const std::size_t got = bytes.size();
    bytes.resize(got + std::min<std::size_t>(65536, limit - got));
    DWORD n = 0;
    ok = ReadFile(file, bytes.data() + got, static_cast<DWORD>(bytes.size() - got), &n, nullptr) !=
         0;
    bytes.resize(got + n);
    if (!ok || n == 0) break;
  }
  const DWORD error = ok ? 0 : GetLastError();
  CloseHandle(file);
  if (!ok) return {std::nullopt, Failure(path, ErrnoOf(error))};
  return {std::move(bytes), ""};
}

std::optional<std::uintmax_t> RegularFileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (IsWindowsDeviceName(path) ||
      !GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
    return std::nullopt;
  return static_cast<std::uintmax_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}
