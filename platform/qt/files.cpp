// Files, the program's and the user's folders, the settings store and the help
// viewer of the platform layer.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_reasons.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "platform/qt/qt_internal.h"

namespace {
std::string g_projectDirOverride;
std::function<void(const std::string&)> g_documentOpener;
std::string g_lastFileError;

// The system's reasons that users meet most, in Romanian; any other reason
// is shown in the system's words. Matched against Qt's text for each error
// code, which is what QFile and QSaveFile report.
struct RomanianReason {
  int code;
  const char* text;
};
constexpr RomanianReason kRomanianReasons[] = {
    {ENOENT, file_reasons::kNoSuchFile},  {ENOTDIR, file_reasons::kNotAFolder},
    {EISDIR, file_reasons::kIsAFolder},   {EACCES, file_reasons::kDenied},
    {EPERM, file_reasons::kNotPermitted}, {EROFS, file_reasons::kReadOnly},
    {ENOSPC, file_reasons::kDiskFull},
#ifdef EDQUOT
    {EDQUOT, file_reasons::kQuota},
#endif
    {EFBIG, file_reasons::kTooLarge},     {EIO, file_reasons::kIo},
};

QString InRomanian(const QString& reason) {
  for (const RomanianReason& r : kRomanianReasons)
    if (reason == qt_error_string(r.code)) return QString::fromLatin1(r.text);
  return reason;
}

int FileFailed(const QString& reason) {
  g_lastFileError = InRomanian(reason).toStdString();
  return PLAT_ERR_FILE;
}
int FileFailed(int code) { return FileFailed(qt_error_string(code)); }
}  // namespace

std::string GetProjectDir() {
  if (!g_projectDirOverride.empty()) return g_projectDirOverride;
  return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toStdString();
}

int FileExists(const std::string& path, long long* size) {
  const QFileInfo info(QString::fromStdString(path));
  if (!info.exists() || info.isDir()) return 0;
  if (size) *size = info.size();
  return 1;
}

int GetFileStamp(const std::string& path, long long* size, long long* modifiedMs) {
  const QFileInfo info(QString::fromStdString(path));
  if (!info.exists()) return FileFailed(ENOENT);
  if (info.isDir()) return FileFailed(EISDIR);
  *size = info.size();
  *modifiedMs = info.lastModified().toMSecsSinceEpoch();
  return PLAT_OK;
}

// Opened without waiting (a FIFO with no writer would hold the window), then
// read only when it is a regular file: a device or FIFO has no end to read to
// (/dev/zero) and no content to open. At most `limit` bytes are read.
int ReadFileBytes(const std::string& path, std::vector<unsigned char>* bytes, std::size_t limit) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return FileFailed(errno);
  struct stat st {};
  int error = fstat(fd, &st) == 0 ? 0 : errno;
  if (!error && S_ISDIR(st.st_mode)) error = EISDIR;
  if (!error && !S_ISREG(st.st_mode)) {
    close(fd);
    return FileFailed(QString::fromLatin1(file_reasons::kNotRegular));
  }
  std::vector<unsigned char> read_bytes;
  while (!error && read_bytes.size() < limit) {
    const std::size_t got = read_bytes.size();
    read_bytes.resize(std::min(limit, got + 65536));
    const ssize_t n = read(fd, read_bytes.data() + got, read_bytes.size() - got);
    read_bytes.resize(got + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    if (n < 0 && errno != EINTR) error = errno;
    if (n == 0) break;
  }
  close(fd);
  if (error) return FileFailed(error);
  *bytes = std::move(read_bytes);
  return PLAT_OK;
}

namespace {

// ownerOnly: the file is the owner's alone even where it replaces one that was
// not. Otherwise a new file is the owner's alone too (every file the program
// writes holds residents' names and codes) and a file that is there keeps the
// mode its owner gave it (QSaveFile carries it over).
int WriteWhole(const std::string& path, const unsigned char* data, std::size_t count,
               bool ownerOnly) {
  if (!QFileInfo::exists(QString::fromStdString(path))) ownerOnly = true;
  QSaveFile file(QString::fromStdString(path));
  // Unbuffered: buffered, a short write (a full disk, a file-size limit) shows
  // only in flush(), without the system's reason, and commit() would still
  // rename the truncated file into place. Unbuffered, write() gives the short
  // count at once, and writing the rest again gives the reason.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    return FileFailed(file.errorString());
  // Set before the first byte goes in, so the content is never readable by others.
  if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return FileFailed(reason);
  }
  const char* bytes = reinterpret_cast<const char*>(data);
  const qint64 total = static_cast<qint64>(count);
  qint64 done = 0;
  while (done < total) {
    const qint64 written = file.write(bytes + done, total - done);
    if (written <= 0) break;
    done += written;
  }
  if (done < total || !file.flush() || file.error() != QFileDevice::NoError) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return FileFailed(reason);
  }
  if (!file.commit()) return FileFailed(file.errorString());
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

namespace {

bool WriteEvery(int fd, const unsigned char* data, std::size_t count, int* error) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = write(fd, data + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = n < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// renameat2(RENAME_NOREPLACE) where the file system has it; elsewhere (some
// network and FUSE file systems) link() claims the name just as atomically,
// and the temporary name is removed after it.
int ClaimName(const std::string& temporary, const std::string& path) {
  if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  if (link(temporary.c_str(), path.c_str()) != 0) return errno;
  unlink(temporary.c_str());
  return 0;
}

}  // namespace

int WritePrivateFileNew(const std::string& path, const unsigned char* data, std::size_t count) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temporary = folder + "/." + name + ".XXXXXX";
  // mkstemp creates the file 0600: no other user sees a byte of it.
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return FileFailed(errno);
  int error = 0;
  if (WriteEvery(fd, data, count, &error) && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && !error) error = errno;
  if (!error) error = ClaimName(temporary, path);
  if (error) {
    unlink(temporary.c_str());
    if (error == EEXIST) return PLAT_ERR_FILE_EXISTS;
    return FileFailed(error);
  }
  // The new name reaches the disk with its folder.
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return PLAT_OK;
}

std::string LastFileErrorText() { return g_lastFileError; }

std::string GetDocumentsDir() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString folder =
      !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
  return QDir::toNativeSeparators(folder).toStdString();
}

std::string AppDataFolder() {
  return QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
      .toStdString();
}

int MakeFolder(const std::string& path) {
  const QString folder = QString::fromStdString(path);
  const QFileInfo info(folder);
  if (info.exists() && !info.isDir()) return FileFailed(QStringLiteral("Not a directory"));
  errno = 0;
  if (!QDir().mkpath(folder))
    return FileFailed(errno ? QString::fromLocal8Bit(std::strerror(errno))
                            : QStringLiteral("Cannot create directory"));
  return PLAT_OK;
}

int MakePrivateFolder(const std::string& path) {
  if (const int made = MakeFolder(path); made != PLAT_OK) return made;
  if (!QFile::setPermissions(QString::fromStdString(path), QFileDevice::ReadOwner |
                                                               QFileDevice::WriteOwner |
                                                               QFileDevice::ExeOwner))
    return FileFailed(EPERM);
  return PLAT_OK;
}

int OpenDocument(const std::string& path) {
  if (g_documentOpener) {
    g_documentOpener(path);
    return PLAT_OK;
  }
  return platform_detail::StartDocumentViewer(QString::fromStdString(path)) ? PLAT_OK
                                                                            : PLAT_ERR_FAILED;
}

int RegReadString(int /*root*/, const char* key, const char* valueName, char* buffer,
                  int bufferSize, int* realSize) {
  auto settings = platform_detail::OpenSettings(key);
  const QVariant value = settings->value(QString::fromUtf8(valueName));
  if (!value.isValid() || !value.canConvert<QString>()) return PLAT_ERR_FAILED;
  const QByteArray bytes = value.toString().toUtf8();
  const int stored = static_cast<int>(bytes.size()) + 1;  // with its terminating null
  if (realSize) *realSize = stored;
  if (!buffer) return 0;
  if (stored > bufferSize) return PLAT_ERR_FAILED;
  std::memcpy(buffer, bytes.constData(), bytes.size());
  buffer[bytes.size()] = '\0';
  return 0;
}

int RegWriteString(int /*root*/, const char* key, const char* valueName, const char* text) {
  auto settings = platform_detail::OpenSettings(key);
  settings->setValue(QString::fromUtf8(valueName), QString::fromUtf8(text));
  settings->sync();
  return settings->status() == QSettings::NoError ? PLAT_OK : PLAT_ERR_FAILED;
}

void SetDocumentOpener(std::function<void(const std::string&)> opener) {
  g_documentOpener = std::move(opener);
}

void SetProjectDirForTesting(const std::string& folder) { g_projectDirOverride = folder; }

namespace platform_detail {
void ResetFilesForTesting() {
  g_projectDirOverride.clear();
  g_documentOpener = nullptr;
  g_lastFileError.clear();
}
}  // namespace platform_detail
