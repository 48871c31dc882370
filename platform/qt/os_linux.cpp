// Linux details of the platform layer.

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include <QProcess>
#include <QStandardPaths>
#include <cstdlib>

#include "platform/qt/qt_internal.h"

namespace platform_detail {

bool DisplayAvailable() {
  // An explicit platform (offscreen, vnc, ...) is trusted; otherwise a desktop
  // session must be there, or Qt would abort the program.
  return std::getenv("QT_QPA_PLATFORM") || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// An FT232R holds short packets for its latency timer (16 ms) before passing
// them on; with one line in flight per exchange that costs up to 16 ms an
// exchange. ASYNC_LOW_LATENCY makes the FTDI driver use 1 ms. Devices that do
// not take the request (pseudo-terminals, other drivers) are left as they are.
void RequestLowLatency(qintptr handle) {
  if (handle < 0) return;
  serial_struct ss{};
  if (ioctl(static_cast<int>(handle), TIOCGSERIAL, &ss) != 0) return;
  ss.flags |= ASYNC_LOW_LATENCY;
  ioctl(static_cast<int>(handle), TIOCSSERIAL, &ss);
}

// Asks the kernel with this process's own user and groups, as the open did.
bool MayOpenDevice(const QString& path) {
  return access(path.toLocal8Bit().constData(), R_OK | W_OK) == 0;
}

namespace {

int OpenRefused(int error, std::string* reason) {
  *reason = std::strerror(error);
  if (error == EBUSY) return PLAT_ERR_PORT_BUSY;
  if (error == EACCES || error == EPERM) return PLAT_ERR_PORT_DENIED;
  return PLAT_ERR_OPEN_FAILED;
}

}  // namespace

// The exclusive mode (TIOCEXCL) alone does not keep a second program off: root
// passes it, and whoever clears it on close clears it for everyone. A flock on the device's own
// inode holds against every spelling and every user, and only its descriptor releases it. A device
// already in exclusive use is refused to root as well, since the program holding it cannot have
// meant to share it.
int LockDevice(const QString& path, DeviceLock* lock, std::string* reason) {
  char resolved[PATH_MAX];
  if (!realpath(path.toLocal8Bit().constData(), resolved)) return OpenRefused(errno, reason);
  const int fd = open(resolved, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return OpenRefused(errno, reason);
  int exclusive = 0;
  int refused = 0;
  if (!isatty(fd))
    refused = errno == ENOTTY ? ENOTTY : errno;
  else if (ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive)
    refused = EBUSY;
  else if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    refused = errno == EWOULDBLOCK ? EBUSY : errno;
  if (refused) {
    close(fd);  // a plain close: the holder's exclusive mode stays as it was
    const int result = OpenRefused(refused, reason);
    if (refused == ENOTTY) *reason = "not a serial port (" + *reason + ")";
    return result;
  }
  lock->fd = fd;
  lock->device = QString::fromLocal8Bit(resolved);
  return PLAT_OK;
}

void UnlockDevice(DeviceLock* lock) {
  if (lock->fd >= 0) close(lock->fd);
  lock->fd = -1;
}

// xdg-open hands the document to the desktop's own choice of viewer.
bool StartDocumentViewer(const QString& path) {
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  return !opener.isEmpty() && QProcess::startDetached(opener, {path});
}

// Machine-wide settings are not writable by ordinary users here, so the store
// is a settings file in the user's configuration folder; a key such as
// "Software\Vemora" is a group in it.
std::unique_ptr<QSettings> OpenSettings(const char* key) {
  const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                       "/talvorn/settings.ini";
  auto settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
  settings->beginGroup(QString::fromUtf8(key).replace('\\', '/'));
  return settings;
}

// The runtime folder is the user's alone (0700) and goes with the session; a
// system without one gives no shared place, so each start runs alone there.
QString HandOverAddress() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return {};
  return QString::fromLocal8Bit(runtime) + QStringLiteral("/talvorn.socket");
}

}  // namespace platform_detail
