// The history file on Windows (history.h). Each entry is one WriteFile on a
// handle opened for appending (FILE_APPEND_DATA without FILE_WRITE_DATA), and
// the writers take turns by an exclusive lock on one byte far past any
// history's end: under wine two processes appending through such handles
// overwrote each other's lines (measured: 10 of 800 lost), and the look at
// the last byte must see a whole file. Readers are never held up: no byte
// they read is locked.
#include <windows.h>
// After windows.h.

#include <string>

#include "db/utf8_path.h"
#include "platform/win32/owner_only.h"
#include "transfer/history.h"

namespace {

std::string Failure(const std::string& path, DWORD error) {
  wchar_t* text = nullptr;
  FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason = text ? Utf8FromPath(std::filesystem::path(text)) : "";
  LocalFree(text);
  while (!reason.empty() &&
         (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
    reason.pop_back();
  return path + ": " + (reason.empty() ? "error " + std::to_string(error) : reason);
}

struct Handle {
  HANDLE h;
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

}  // namespace

std::string AppendHistoryLine(const std::string& path, const HistoryEntry& entry) {
  std::string line = FormatHistoryLine(entry);
  win32::OwnerOnly owner_only(false);
  const Handle file{CreateFileW(PathFromUtf8(path).wstring().c_str(),
                                FILE_APPEND_DATA | FILE_READ_DATA | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, owner_only.attributes(),
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (file.h == INVALID_HANDLE_VALUE) return Failure(path, GetLastError());
  if (GetFileType(file.h) != FILE_TYPE_DISK) return Failure(path, ERROR_INVALID_PARAMETER);
  OVERLAPPED turn{};
  turn.OffsetHigh = 0x40000000;
  if (!LockFileEx(file.h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &turn))
    return Failure(path, GetLastError());
  struct Unlock {
    HANDLE h;
    OVERLAPPED* at;
    ~Unlock() { UnlockFileEx(h, 0, 1, 0, at); }
  } unlock{file.h, &turn};
  // The last line was cut: end it, so that it alone is damaged.
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.h, &size)) return Failure(path, GetLastError());
  if (size.QuadPart > 0) {
    char last = '\n';
    DWORD got = 0;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>((size.QuadPart - 1) & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>((size.QuadPart - 1) >> 32);
    if (!ReadFile(file.h, &last, 1, &got, &at) || got != 1) return Failure(path, GetLastError());
    if (last != '\n') line.insert(line.begin(), '\n');
  }
  DWORD written = 0;
  if (!WriteFile(file.h, line.data(), static_cast<DWORD>(line.size()), &written, nullptr))
    return Failure(path, GetLastError());
  if (written != line.size()) return Failure(path, ERROR_DISK_FULL);
  if (!FlushFileBuffers(file.h)) return Failure(path, GetLastError());
  return "";
}

History ReadHistoryFile(const std::string& path, std::string* error) {
  const Handle file{CreateFileW(PathFromUtf8(path).wstring().c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (file.h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    if (e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND) *error = Failure(path, e);
    return {};
  }
  if (GetFileType(file.h) != FILE_TYPE_DISK) {
    *error = Failure(path, ERROR_INVALID_PARAMETER);
    return {};
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.h, buffer, sizeof buffer, &got, nullptr)) {
      *error = Failure(path, GetLastError());
      return {};
    }
    if (got == 0) break;
    text.append(buffer, got);
  }
  return ParseHistory(text);
}
