// Linux details of the platform layer.

#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <cstdlib>

#include "platform/platform_internal.h"

namespace platform_detail {

bool DisplayAvailable() {
  // An explicit platform (offscreen, vnc, ...) is trusted; otherwise a desktop
  // session must be there, or Qt would abort the program.
  return std::getenv("QT_QPA_PLATFORM") || std::getenv("DISPLAY") ||
         std::getenv("WAYLAND_DISPLAY");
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

}  // namespace platform_detail
