// Files, the program's folder, the settings store and the help viewer of the
// platform layer.

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <cstring>

#include "app/platform.h"
#include "app/platform_internal.h"
#include "app/platform_testing.h"

namespace {
// When not empty, GetProjectDir returns this folder instead of the executable's folder;
// SetProjectDirForTesting sets it and ResetFilesForTesting clears it.
std::string g_projectDirOverride;
// When set, OpenDocument gives every path to this function and never starts the desktop viewer.
std::function<void(const std::string&)> g_documentOpener;
}  // namespace

std::string GetProjectDir() {
  if (!g_projectDirOverride.empty()) return g_projectDirOverride;
  return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toStdString();
}

// Folders count as missing, so this returns 0 for them; size is written only on success and only
// when the pointer is not null.
int FileExists(const std::string& path, long long* size) {
  const QFileInfo info(QString::fromStdString(path));
  if (!info.exists() || info.isDir()) return 0;
  if (size) *size = info.size();
  return 1;
}

// Same test as FileExists but returns 0 or -1, and size must not be null.
int GetFileSize(const std::string& path, long long* size) {
  const QFileInfo info(QString::fromStdString(path));
  if (!info.exists() || info.isDir()) return -1;
  *size = info.size();
  return 0;
}

void OpenDocument(const std::string& path) {
  if (g_documentOpener) {
    g_documentOpener(path);
    return;
  }
  // Starts the desktop's viewer as a program with the page as its argument,
  // without a shell, and does not wait for it.
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

// Callers can ask for the size first by passing a null buffer: "abc" sets realSize to 4 and
// returns 0, and a later call with bufferSize 3 returns -1.
int RegReadString(int /*root*/, const char* key, const char* valueName, char* buffer,
                  int bufferSize, int* realSize) {
  auto settings = platform_detail::OpenSettings(key);
  const QVariant value = settings->value(QString::fromUtf8(valueName));
  // A missing value returns -1 before realSize is touched.
  if (!value.isValid() || !value.canConvert<QString>()) return -1;
  const QByteArray bytes = value.toString().toUtf8();
  const int stored = static_cast<int>(bytes.size()) + 1;  // with its terminating null
  if (realSize) *realSize = stored;
  if (!buffer) return 0;
  if (stored > bufferSize) return -1;
  std::memcpy(buffer, bytes.constData(), bytes.size());
  buffer[bytes.size()] = '\0';
  return 0;
}

int RegWriteString(int /*root*/, const char* key, const char* valueName, const char* text) {
  auto settings = platform_detail::OpenSettings(key);
  settings->setValue(QString::fromUtf8(valueName), QString::fromUtf8(text));
  // The value is written before status is read, so a failed write is reported as -1.
  settings->sync();
  return settings->status() == QSettings::NoError ? 0 : -1;
}

void SetDocumentOpener(std::function<void(const std::string&)> opener) {
  g_documentOpener = std::move(opener);
}

void SetProjectDirForTesting(const std::string& folder) { g_projectDirOverride = folder; }

namespace platform_detail {
void ResetFilesForTesting() {
  g_projectDirOverride.clear();
  g_documentOpener = nullptr;
}
}  // namespace platform_detail
