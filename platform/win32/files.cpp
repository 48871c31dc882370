// Files, the program's and the user's folders and the help viewer of the
// Win32 platform. Paths are UTF-8 inside and wide at every call, so a name
// such as "Stefanescu-Ştefan.mss" reaches the disk as it was typed.

// windows.h first, then the headers that build on it.
#include "platform/win32/owner_only.h"
#include "platform/win32/win32_internal.h"

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>

#include "db/device_names.h"
#include "platform/file_reasons.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"

namespace {

std::string g_projectDirOverride;
std::function<void(const std::string&)> g_documentOpener;
std::string g_lastFileError;

// The reasons that users meet most, in Romanian as on Linux; any other
// reason is shown in the system's words.
struct RomanianReason {
  DWORD code;
  const char* text;
};
constexpr RomanianReason kRomanianReasons[] = {
    {ERROR_FILE_NOT_FOUND, file_reasons::kNoSuchFile},
    {ERROR_PATH_NOT_FOUND, file_reasons::kNoSuchFile},
    {ERROR_INVALID_NAME, file_reasons::kBadName},
    {ERROR_DIRECTORY, file_reasons::kNotAFolder},
    {ERROR_ACCESS_DENIED, file_reasons::kDenied},
    {ERROR_SHARING_VIOLATION, file_reasons::kInUse},
    {ERROR_LOCK_VIOLATION, file_reasons::kInUse},
    {ERROR_WRITE_PROTECT, file_reasons::kReadOnly},
    {ERROR_DISK_FULL, file_reasons::kDiskFull},
    {ERROR_HANDLE_DISK_FULL, file_reasons::kDiskFull},
    {ERROR_FILE_TOO_LARGE, file_reasons::kTooLarge},
    {ERROR_CRC, file_reasons::kIo},
    {ERROR_IO_DEVICE, file_reasons::kIo},
};

int Failed(const std::string& reason) {
  g_lastFileError = reason;
  return PLAT_ERR_FILE;
}

bool Attributes(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA* data) {
  return GetFileAttributesExW(win32::Wide(path).c_str(), GetFileExInfoStandard, data) != 0;
}

long long SizeOf(const WIN32_FILE_ATTRIBUTE_DATA& data) {
  return static_cast<long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

bool IsFolder(const WIN32_FILE_ATTRIBUTE_DATA& data) {
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (ok()) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  void close() {
    if (ok()) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

bool WriteAll(HANDLE file, const unsigned char* data, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(count - done, 1 << 20));
    DWORD written = 0;
    if (!WriteFile(file, data + done, piece, &written, nullptr)) return false;
    if (written == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    done += written;
  }
  return true;
}

std::string KnownFolder(REFKNOWNFOLDERID id) {
  wchar_t* path = nullptr;
  std::string folder;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) folder = win32::Utf8(path);
  CoTaskMemFree(path);
  return folder;
}

}  // namespace

namespace win32 {

int FileFailed(DWORD error) {
  for (const RomanianReason& r : kRomanianReasons)
    if (r.code == error) return Failed(r.text);
  return Failed(SystemMessage(error));
}

void ResetFilesForTesting() {
  g_projectDirOverride.clear();
  g_documentOpener = nullptr;
  g_lastFileError.clear();
}

}  // namespace win32

using win32::FileFailed;
using win32::Wide;

std::string GetProjectDir() {
  if (!g_projectDirOverride.empty()) return g_projectDirOverride;
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return win32::Utf8(path.substr(0, path.find_last_of(L"\\/")));
}

int FileExists(const std::string& path, long long* size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!Attributes(path, &data) || IsFolder(data)) return 0;
  if (size) *size = SizeOf(data);
  return 1;
}

int GetFileStamp(const std::string& path, long long* size, long long* modifiedMs) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!Attributes(path, &data)) return FileFailed(GetLastError());
  if (IsFolder(data)) return Failed(file_reasons::kIsAFolder);
  // FILETIME counts 100 ns steps from 1601; the program counts milliseconds from 1970.
  const unsigned long long ticks =
      static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32 |
      data.ftLastWriteTime.dwLowDateTime;
  *size = SizeOf(data);
  *modifiedMs = static_cast<long long>(ticks / 10000ULL) - 11644473600000LL;
  return PLAT_OK;
}

// A device or pipe opened by its name (NUL, COM1, \\.\pipe\...) has no end to
// read to, so only a file on a disk is read; never past `limit` bytes.
int ReadFileBytes(const std::string& path, std::vector<unsigned char>* bytes, std::size_t limit) {
  if (IsWindowsDeviceName(path))
    return Failed(file_reasons::kNotRegular);  // never opened: a COM port is a cable
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (Attributes(path, &data) && IsFolder(data)) return Failed(file_reasons::kIsAFolder);
  Handle file(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) return FileFailed(GetLastError());
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return Failed(file_reasons::kNotRegular);
  std::vector<unsigned char> content;
  while (content.size() < limit) {
    const std::size_t had = content.size();
    content.resize(std::min(limit, had + 65536));
    DWORD got = 0;
    if (!ReadFile(file.get(), content.data() + had, static_cast<DWORD>(content.size() - had), &got,
                  nullptr))
      return FileFailed(GetLastError());
    content.resize(had + got);
    if (got == 0) break;
  }
  *bytes = std::move(content);
  return PLAT_OK;
}

namespace {

using win32::OwnerOnly;
using win32::TemporaryBeside;

// The content goes into a new file beside the target, every byte checked
// written and flushed to the disk (FlushFileBuffers) before the new file takes
// the target's place: ReplaceFileW for an existing target (it keeps the
// target's attributes and security), MoveFileExW with write-through for a new
// one, and for a private file, whose own security must replace the target's.
// A new file is its owner's alone either way (every file the program writes
// holds residents' names and codes); a file that is there keeps its security
// unless the caller asks for a private one.
// On any failure the new file is removed and the target stays as it was.
int WriteWhole(const std::string& path, const unsigned char* data, std::size_t count, bool mine) {
  const std::wstring target = Wide(path);
  WIN32_FILE_ATTRIBUTE_DATA old;
  const bool exists = GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &old) != 0;
  if (!exists) mine = true;
  if (exists && IsFolder(old)) return Failed(file_reasons::kIsAFolder);
  // A read-only file is one the user has asked to be kept as it is.
  if (exists && (old.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
    return FileFailed(ERROR_ACCESS_DENIED);
  const std::wstring temporary = TemporaryBeside(target);
  OwnerOnly security(true);
  if (mine && !security.ok()) return FileFailed(GetLastError());
  Handle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0,
                          mine ? security.attributes() : nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                          nullptr));
  if (!file.ok()) return FileFailed(GetLastError());
  DWORD error = 0;
  if (!WriteAll(file.get(), data, count) || !FlushFileBuffers(file.get())) error = GetLastError();
  file.close();
  if (!error) {
    const bool replaced =
        exists && !mine ? ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                       REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                        : MoveFileExW(temporary.c_str(), target.c_str(),
                                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!replaced) error = GetLastError();
  }
  if (error) {
    DeleteFileW(temporary.c_str());
    // ReplaceFileW's own codes for a target that another program holds.
    if (error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
        error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
      error = ERROR_SHARING_VIOLATION;
    return FileFailed(error);
  }
  return PLAT_OK;
}

}  // namespace

int WriteFileAtomically(const std::string& path, const unsigned char* data, std::size_t count) {
  return WriteWhole(path, data, count, false);
}

int WritePrivateFileAtomically(const std::string& path, const unsigned char* data,
                               std::size_t count) {
  return WriteWhole(path, data, count, true);
}

// The new file is written under a temporary name, owner-only from its
// creation, then moved to `path` by MoveFileExW without
// MOVEFILE_REPLACE_EXISTING: the move fails when the name is taken, so a file
// that another program claimed a moment before is never replaced.
int WritePrivateFileNew(const std::string& path, const unsigned char* data, std::size_t count) {
  const std::wstring target = Wide(path);
  const std::wstring temporary = TemporaryBeside(target);
  OwnerOnly security(true);
  if (!security.ok()) return FileFailed(GetLastError());
  Handle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, security.attributes(), CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) return FileFailed(GetLastError());
  DWORD error = 0;
  if (!WriteAll(file.get(), data, count) || !FlushFileBuffers(file.get())) error = GetLastError();
  file.close();
  if (!error && !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
    error = GetLastError();
  if (error) {
    DeleteFileW(temporary.c_str());
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return PLAT_ERR_FILE_EXISTS;
    return FileFailed(error);
  }
  return PLAT_OK;
}

std::string LastFileErrorText() { return g_lastFileError; }

// The user's Documents folder, or the profile folder when it is not there.
std::string GetDocumentsDir() {
  const std::string documents = KnownFolder(FOLDERID_Documents);
  const DWORD a =
      documents.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(Wide(documents).c_str());
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) return documents;
  return KnownFolder(FOLDERID_Profile);
}

// %LOCALAPPDATA%\talvorn: the program's data stays on this machine (backups of
// panel databases are no roaming profile's business).
std::string AppDataFolder() { return KnownFolder(FOLDERID_LocalAppData) + "\\talvorn"; }

int MakeFolder(const std::string& path) {
  std::wstring folder = Wide(path);
  for (wchar_t& c : folder)
    if (c == L'/') c = L'\\';
  while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
  const DWORD a = GetFileAttributesW(folder.c_str());
  if (a != INVALID_FILE_ATTRIBUTES)
    return (a & FILE_ATTRIBUTE_DIRECTORY) ? PLAT_OK : FileFailed(ERROR_DIRECTORY);
  const std::size_t slash = folder.find_last_of(L'\\');
  if (slash != std::wstring::npos && slash > 0 && folder[slash - 1] != L':' &&
      folder[slash - 1] != L'\\') {
    const int parent = MakeFolder(win32::Utf8(folder.substr(0, slash)));
    if (parent != PLAT_OK) return parent;
  }
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    return FileFailed(GetLastError());
  return PLAT_OK;
}

int MakePrivateFolder(const std::string& path) {
  if (const int made = MakeFolder(path); made != PLAT_OK) return made;
  OwnerOnly security(true);
  if (!security.ok() ||
      !SetFileSecurityW(Wide(path).c_str(),
                        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                        security.descriptor()))
    return FileFailed(GetLastError());
  return PLAT_OK;
}

// The system's browser for the page: the shell's own choice for the file
// type, started as a program with the document, never through a command line.
int OpenDocument(const std::string& path) {
  if (g_documentOpener) {
    g_documentOpener(path);
    return PLAT_OK;
  }
  const HINSTANCE started =
      ShellExecuteW(nullptr, L"open", Wide(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(started) > 32 ? PLAT_OK : PLAT_ERR_FAILED;
}

void SetDocumentOpener(std::function<void(const std::string&)> opener) {
  g_documentOpener = std::move(opener);
}

void SetProjectDirForTesting(const std::string& folder) { g_projectDirOverride = folder; }
