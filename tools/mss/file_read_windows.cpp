// Reading the tool's input files on Windows: the path is UTF-8, opened through
// the wide calls, so names with diacritics are found. The reasons are the
// C library's words for the same errors, so that messages read as on Linux.

#include <windows.h>

#include <cerrno>
#include <cstring>

#include "tools/mss/mss_database.h"
#include "tools/mss/windows_files.h"

namespace {

std::string Failure(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

bool IsFolder(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

FileReadResult ReadFileBytes(const std::string& path, std::size_t limit) {
  const std::wstring wide = WidePath(path);
  if (IsFolder(wide)) return {std::nullopt, Failure(path, EISDIR)};
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {std::nullopt, Failure(path, ErrnoOf(GetLastError()))};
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
  // A pipe whose writer has finished ends with "broken pipe": that is its end.
  if (!ok && error != ERROR_BROKEN_PIPE) return {std::nullopt, Failure(path, ErrnoOf(error))};
  return {std::move(bytes), ""};
}

std::optional<std::uintmax_t> RegularFileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
    return std::nullopt;
  return static_cast<std::uintmax_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}
