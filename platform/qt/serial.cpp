// Serial ports of the platform layer on QSerialPort. QSerialPort's buffer is
// drained into the port's input queue (the core's, com_input.h) as soon as
// bytes come, so the port never stops reading because a buffer filled up.

#include <QSerialPort>
#include <map>
#include <memory>

#include "platform/com_input.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "platform/qt/qt_internal.h"

namespace {

struct ComPort {
  std::unique_ptr<QSerialPort> port;
  bool lost = false;  // the device went away; writes fail from now on
  std::unique_ptr<platform_detail::TrafficTrace> trace;  // TALVORN_TRACE, or none
  platform_detail::DeviceLock lock;  // the device held for this process while open
};

std::map<int, ComPort> g_ports;
std::map<int, std::string> g_devices;
std::string g_lastComError;

ComPort* FindPort(int port) {
  auto it = g_ports.find(port);
  return it == g_ports.end() ? nullptr : &it->second;
}

QString DevicePath(int port, const char* deviceName) {
  if (deviceName && *deviceName) return QString::fromUtf8(deviceName);
  auto it = g_devices.find(port);
  if (it != g_devices.end()) return QString::fromStdString(it->second);
  return QStringLiteral("/dev/ttyS%1").arg(port - 1);
}

// Moves what QSerialPort has received into the port's queue.
void Drain(int number) {
  ComPort* p = FindPort(number);
  if (!p || !p->port || !p->port->isOpen()) return;
  const QByteArray bytes = p->port->readAll();
  if (bytes.isEmpty()) return;
  if (p->trace) p->trace->Record(TraceDirection::FromPanel, bytes.constData(), bytes.size());
  platform_core::ReceiveComBytes(number, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A port cleared with a full buffer would otherwise stay deaf: what it holds
// is read and dropped.
void FlushDevice(int number) {
  ComPort* p = FindPort(number);
  if (!p || !p->port->isOpen()) return;
  p->port->clear(QSerialPort::Input);
  p->port->readAll();
}

// A read, write or resource error means the device is gone (an unplugged
// adapter, a hung-up pseudo-terminal). Qt keeps reporting such an error in a
// tight loop while the port stays open, so it is closed at the first one.
void OnError(int number, QSerialPort::SerialPortError error) {
  ComPort* p = FindPort(number);
  if (!p || !p->port) return;
  if (error == QSerialPort::ReadError || error == QSerialPort::WriteError ||
      error == QSerialPort::ResourceError) {
    p->lost = true;
    p->port->close();
  }
}

// Qt reports both a refused open and a port held by another program (its lock
// file, or the tty opened for exclusive use) as PermissionError; whether this
// user may open the device at all tells the two apart.
int OpenFailure(const QSerialPort& port, const QString& path) {
  g_lastComError = port.errorString().toStdString();
  if (port.error() != QSerialPort::PermissionError) return PLAT_ERR_OPEN_FAILED;
  return platform_detail::MayOpenDevice(path) ? PLAT_ERR_PORT_BUSY : PLAT_ERR_PORT_DENIED;
}

int Configure(QSerialPort& port, long baudRate, int parity, int dataBits, int stopBits) {
  static const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                 QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                 QSerialPort::SpaceParity};
  if (parity < 0 || parity > 4 || dataBits < 5 || dataBits > 8 || stopBits < 1 || stopBits > 2)
    return PLAT_ERR_FAILED;
  bool ok = port.setBaudRate(static_cast<qint32>(baudRate));
  ok = port.setParity(parities[parity]) && ok;
  ok = port.setDataBits(static_cast<QSerialPort::DataBits>(dataBits)) && ok;
  ok = port.setStopBits(stopBits == 1 ? QSerialPort::OneStop : QSerialPort::TwoStop) && ok;
  ok = port.setFlowControl(QSerialPort::NoFlowControl) && ok;
  return ok ? PLAT_OK : PLAT_ERR_FAILED;
}

}  // namespace

void SetComPortDevice(int port, const std::string& devicePath) { g_devices[port] = devicePath; }

std::string ComPortDevice(int port) { return DevicePath(port, nullptr).toStdString(); }

int OpenCom(int port, const char* deviceName) {
  return OpenComConfig(port, deviceName, 9600, 0, 8, 1, 512, 512);
}

// Queue sizes are accepted and not enforced: the input queue grows as needed,
// so no received byte is lost however late the program reads it.
int OpenComConfig(int number, const char* deviceName, long baudRate, int parity, int dataBits,
                  int stopBits, int /*inputQueueSize*/, int /*outputQueueSize*/) {
  if (number < 1) return PLAT_ERR_OPEN_FAILED;
  ComPort* existing = FindPort(number);
  if (existing && existing->port->isOpen() && !existing->lost)
    return Configure(*existing->port, baudRate, parity, dataBits, stopBits);
  if (existing) CloseCom(number);

  g_lastComError.clear();
  platform_detail::DeviceLock lock;
  const int locked =
      platform_detail::LockDevice(DevicePath(number, deviceName), &lock, &g_lastComError);
  if (locked != PLAT_OK) return locked;
  // Opened by the device's own path, so that Qt's lock file is the same
  // whatever spelling was given.
  auto port = std::make_unique<QSerialPort>(lock.device);
  if (!port->open(QIODevice::ReadWrite)) {
    platform_detail::UnlockDevice(&lock);
    return OpenFailure(*port, lock.device);
  }
  if (Configure(*port, baudRate, parity, dataBits, stopBits) != 0) {
    g_lastComError = "the device takes no such settings";
    port->close();
    platform_detail::UnlockDevice(&lock);
    return PLAT_ERR_OPEN_FAILED;
  }
  platform_detail::RequestLowLatency(port->handle());
  port->setReadBufferSize(0);
  QObject::connect(port.get(), &QSerialPort::readyRead,
                   [number] { platform_core::ComNews(number); });
  QObject::connect(port.get(), &QSerialPort::errorOccurred,
                   [number](QSerialPort::SerialPortError e) { OnError(number, e); });
  ComPort& p = g_ports[number];
  p = ComPort{};
  p.port = std::move(port);
  p.trace = platform_detail::OpenTrafficTrace();
  p.lock = lock;
  platform_core::OpenComInput(number, {Drain, FlushDevice});
  return 0;
}

std::string LastComErrorText() { return g_lastComError; }

int CloseCom(int number) {
  auto it = g_ports.find(number);
  if (it == g_ports.end()) return PLAT_ERR_PORT_NOT_OPEN;
  // The QSerialPort may be the sender of the signal being handled right now.
  QSerialPort* port = it->second.port.release();
  port->disconnect();
  port->close();
  port->deleteLater();
  platform_detail::UnlockDevice(&it->second.lock);
  g_ports.erase(it);
  platform_core::CloseComInput(number);
  return 0;
}

int ComWrt(int number, const char* buffer, int count) {
  ComPort* p = FindPort(number);
  if (!p) return PLAT_ERR_PORT_NOT_OPEN;
  if (p->lost || !p->port->isOpen()) return PLAT_ERR_WRITE_FAILED;
  const qint64 written = p->port->write(buffer, count);
  if (written < 0) return PLAT_ERR_WRITE_FAILED;
  if (p->trace) p->trace->Record(TraceDirection::ToPanel, buffer, written);
  // Hand the bytes to the device now rather than on the next pass of the loop.
  p->port->flush();
  return p->lost ? PLAT_ERR_WRITE_FAILED : static_cast<int>(written);
}

int FlushOutQ(int number) {
  ComPort* p = FindPort(number);
  if (!p) return PLAT_ERR_PORT_NOT_OPEN;
  if (p->port->isOpen()) p->port->clear(QSerialPort::Output);
  return 0;
}

bool ComIsOpen(int number) {
  ComPort* p = FindPort(number);
  return p && !p->lost && p->port->isOpen();
}

namespace platform_detail {

void CloseAllComPorts() {
  while (!g_ports.empty()) CloseCom(g_ports.begin()->first);
  g_devices.clear();
}

}  // namespace platform_detail
