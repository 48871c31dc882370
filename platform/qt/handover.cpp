// One program per user: a later start gives its argument to the program that
// runs already, over a local socket in the user's own runtime folder.

#include <QByteArray>
#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <memory>

#include "platform/qt/qt_internal.h"

namespace platform_detail {
namespace {

constexpr int kHandOverWaitMs = 2000;

QLocalServer* g_server = nullptr;
HandOverCallbackPtr g_callback = nullptr;
void* g_callbackData = nullptr;

// True once the running program has the whole argument. It needs no answer:
// its event loop may be inside a modal box, which still accepts the socket.
bool GiveToRunningProgram(const QString& address, const QByteArray& argument) {
  QLocalSocket socket;
  socket.connectToServer(address);
  if (!socket.waitForConnected(kHandOverWaitMs)) return false;
  socket.write(argument);
  bool written = true;
  while (written && socket.bytesToWrite() > 0)
    written = socket.waitForBytesWritten(kHandOverWaitMs);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kHandOverWaitMs);
  return written;
}

// The windows shown come to the front: the user asked for the program.
void BringWindowsForward() {
  for (auto& [handle, panel] : Panels())
    if (panel.window && panel.window->isVisible()) {
      panel.window->raise();
      panel.window->activateWindow();
    }
}

// What a later start sent, whole once it has hung up, goes to the program
// through the gate like any callback.
void Receive(QLocalSocket* socket) {
  auto received = std::make_shared<QByteArray>();
  QObject::connect(socket, &QLocalSocket::readyRead, socket,
                   [socket, received] { received->append(socket->readAll()); });
  QObject::connect(socket, &QLocalSocket::disconnected, socket, [socket, received] {
    received->append(socket->readAll());
    socket->deleteLater();
    const std::string argument = received->toStdString();
    platform_core::PostToGate([argument] {
      BringWindowsForward();
      if (g_callback) g_callback(argument.c_str(), g_callbackData);
      return 0;
    });
  });
}

bool Listen(const QString& address) {
  auto* server = new QLocalServer(QCoreApplication::instance());
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(address)) {
    delete server;
    return false;
  }
  QObject::connect(server, &QLocalServer::newConnection, server, [server] {
    while (QLocalSocket* socket = server->nextPendingConnection()) Receive(socket);
  });
  g_server = server;
  return true;
}

}  // namespace

void StopTakingHandOvers() {
  delete g_server;  // closing it removes the socket from the folder
  g_server = nullptr;
  g_callback = nullptr;
  g_callbackData = nullptr;
}

}  // namespace platform_detail

using namespace platform_detail;

int HandOverToRunningProgram(const std::string& argument, HandOverCallbackPtr callback,
                             void* callbackData) {
  const QString address = HandOverAddress();
  if (address.isEmpty() || !QCoreApplication::instance()) return 0;
  const QByteArray bytes = QByteArray::fromStdString(argument);
  if (GiveToRunningProgram(address, bytes)) return 1;
  StopTakingHandOvers();
  g_callback = callback;
  g_callbackData = callbackData;
  if (Listen(address)) return 0;
  // Another start may have begun listening just now; otherwise the socket is
  // what a program that ended without closing it left behind.
  if (GiveToRunningProgram(address, bytes)) return 1;
  QLocalServer::removeServer(address);
  if (!Listen(address)) {
    g_callback = nullptr;
    g_callbackData = nullptr;
  }
  return 0;
}
