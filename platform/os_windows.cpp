// Windows details of the platform layer.

#include <QDesktopServices>
#include <QSettings>
#include <QUrl>

#include "platform/platform_internal.h"

namespace platform_detail {

bool DisplayAvailable() { return true; }

void RequestLowLatency(qintptr /*handle*/) {}  // set in the driver's port settings on Windows

// A COM port refused on Windows is one that another program has open.
bool MayOpenDevice(const QString& /*path*/) { return true; }

// A COM port is opened for one program at a time by the system itself.
int LockDevice(const QString& path, DeviceLock* lock, std::string* /*reason*/) {
  lock->device = path;
  return PLAT_OK;
}
void UnlockDevice(DeviceLock* /*lock*/) {}

bool StartDocumentViewer(const QString& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// The machine-wide registry, as the remembered file location always lived there.
std::unique_ptr<QSettings> OpenSettings(const char* key) {
  return std::make_unique<QSettings>(
      QStringLiteral("HKEY_LOCAL_MACHINE\\") + QString::fromUtf8(key), QSettings::NativeFormat);
}

// A named pipe; its name carries the user's, and only its owner may connect.
QString HandOverAddress() { return QStringLiteral("talvorn-") + qEnvironmentVariable("USERNAME"); }

}  // namespace platform_detail
