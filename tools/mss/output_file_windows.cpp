// Where the tool writes its results, on Windows (output_file.h). A file on a
// disk is replaced atomically: the content goes into a new file beside it, is
// flushed to the disk, and only then takes the target's place (ReplaceFileW,
// which keeps the target's attributes and security, or MoveFileExW with
// write-through for a new file). A link is followed to the file it names. A
// device (NUL, CON, a COM port) or a pipe is written to directly.

#include <windows.h>
// After windows.h.

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/win32/owner_only.h"
#include "tools/mss/output_file.h"
#include "tools/mss/windows_files.h"

namespace {

std::string Failure(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

struct Handle {
  HANDLE h;
  explicit Handle(HANDLE handle) : h(handle) {}
  ~Handle() {
    if (ok()) CloseHandle(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool ok() const { return h != INVALID_HANDLE_VALUE; }
};

// Opened only to be looked at: no access to its content is asked for.
HANDLE OpenToLook(const std::wstring& path) {
  return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool WriteAll(HANDLE file, std::span<const char> content, DWORD* error) {
  std::size_t done = 0;
  while (done < content.size()) {
    DWORD written = 0;
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1 << 20));
    if (!WriteFile(file, content.data() + done, piece, &written, nullptr)) {
      *error = GetLastError();
      return false;
    }
    // A device or pipe may report a successful write of nothing; only a disk
    // file that takes no byte is full.
    if (written == 0) {
      *error = ERROR_DISK_FULL;
      return false;
    }
    done += written;
  }
  return true;
}

std::string WriteDirectly(const std::string& given, const std::wstring& path,
                          std::span<const char> content) {
  Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) return Failure(given, ErrnoOf(GetLastError()));
  DWORD error = 0;
  WriteAll(file.h, content, &error);
  return error ? Failure(given, ErrnoOf(error)) : "";
}

// The file a link names, or the path itself.
std::wstring FollowLinks(const std::wstring& path) {
  Handle file(OpenToLook(path));
  if (!file.ok()) return path;
  wchar_t final[32768];
  const DWORD n = GetFinalPathNameByHandleW(file.h, final, 32768, FILE_NAME_NORMALIZED);
  return n > 0 && n < 32768 ? std::wstring(final, n) : path;
}

using win32::TemporaryBeside;

// An owner-only file takes the target's place by MoveFileExW, since
// ReplaceFileW would give it the target's security.
std::string ReplaceAtomically(const std::string& given, const std::wstring& target, bool exists,
                              std::span<const char> content, OutputAccess access) {
  const std::wstring temporary = TemporaryBeside(target);
  // A new file holds names and codes too: its owner's alone.
  const bool ownerOnly = access == OutputAccess::OwnerOnly || !exists;
  win32::OwnerOnly security(false);
  if (ownerOnly && !security.attributes()) return Failure(given, EACCES);
  DWORD error = 0;
  {
    Handle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0,
                            ownerOnly ? security.attributes() : nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.ok()) return Failure(given, ErrnoOf(GetLastError()));
    if (WriteAll(file.h, content, &error) && !FlushFileBuffers(file.h)) error = GetLastError();
  }
  if (!error) {
    const bool replaced =
        exists && !ownerOnly ? ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                            REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                             : MoveFileExW(temporary.c_str(), target.c_str(),
                                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!replaced) error = GetLastError();
  }
  if (error) {
    DeleteFileW(temporary.c_str());
    return Failure(given, ErrnoOf(error));
  }
  return "";
}

// What identifies a path's file: its volume and file index when it is there,
// else the full path it would be created at (letter case aside).
struct Identity {
  bool exists = false;
  bool disk = false;
  DWORD volume = 0;
  DWORD high = 0, low = 0;
  std::wstring place;
};

Identity IdentityOf(const std::string& given) {
  Identity id;
  const std::wstring path = WidePath(given);
  Handle file(OpenToLook(path));
  BY_HANDLE_FILE_INFORMATION info;
  if (file.ok() && GetFileInformationByHandle(file.h, &info)) {
    id.exists = true;
    id.disk = GetFileType(file.h) == FILE_TYPE_DISK &&
              !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    id.volume = info.dwVolumeSerialNumber;
    id.high = info.nFileIndexHigh;
    id.low = info.nFileIndexLow;
    return id;
  }
  wchar_t full[32768];
  const DWORD n = GetFullPathNameW(path.c_str(), 32768, full, nullptr);
  id.place = n > 0 && n < 32768 ? std::wstring(full, n) : path;
  CharUpperBuffW(id.place.data(), static_cast<DWORD>(id.place.size()));
  return id;
}

bool Same(const Identity& a, const Identity& b) {
  if (a.exists != b.exists) return false;
  return a.exists ? a.volume == b.volume && a.high == b.high && a.low == b.low : a.place == b.place;
}

}  // namespace

std::string WriteOutputFile(const std::string& path, std::span<const char> content,
                            OutputAccess access) {
  const std::wstring given = WidePath(path);
  const DWORD a = GetFileAttributesW(given.c_str());
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) return Failure(path, EISDIR);
  Handle look(OpenToLook(given));
  if (look.ok() && GetFileType(look.h) != FILE_TYPE_DISK)
    return WriteDirectly(path, given, content);
  if (!look.ok()) return ReplaceAtomically(path, given, false, content, access);
  return ReplaceAtomically(path, FollowLinks(given), true, content, access);
}

std::optional<std::string> OutputClash(const std::vector<std::string>& inputs,
                                       const std::vector<std::string>& outputs) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (IsStandardOutput(outputs[i])) continue;
    const Identity output = IdentityOf(outputs[i]);
    if (output.exists && !output.disk) continue;
    for (const std::string& input : inputs)
      if (Same(output, IdentityOf(input))) return outputs[i] + ": is also an input of this command";
    for (std::size_t k = 0; k < i; ++k)
      if (Same(output, IdentityOf(outputs[k]))) return outputs[i] + ": is given for two outputs";
  }
  return std::nullopt;
}

bool IsStandardOutput(const std::string& path) {
  if (path == "-") return true;
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  BY_HANDLE_FILE_INFORMATION a, b;
  if (out == INVALID_HANDLE_VALUE || !out || GetFileType(out) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(out, &a))
    return false;
  Handle file(OpenToLook(WidePath(path)));
  return file.ok() && GetFileInformationByHandle(file.h, &b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// A COM port, NUL, a named pipe: whatever opens as no disk file.
bool IsSpecialFile(const std::string& path) {
  Handle look(OpenToLook(WidePath(path)));
  return look.ok() && GetFileType(look.h) != FILE_TYPE_DISK;
}
