// The platform without windows, for command-line programs: a plain
// QCoreApplication (no display needed), timers that belong to no window, and
// an interruption (Ctrl+C, SIGTERM) delivered as an ordinary callback. Serial
// ports and files work as they do under the windows. Every callback runs
// through the one-at-a-time gate.

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <map>
#include <memory>

#include "platform/platform.h"
#include "platform/qt/qt_internal.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::map<int, std::unique_ptr<QTimer>> g_tickers;
int g_lastTicker = 0;

// A tick that falls due while a callback runs is skipped: the next one comes
// an interval later, as a ticker counts intervals, not ticks.
void Tick(TickCallbackPtr callback, void* data) {
  if (platform_core::GateClosed() || platform_core::QuitRequested()) return;
  platform_core::RunCallback([=] {
    callback(data);
    return 0;
  });
}

InterruptCallbackPtr g_interrupt = nullptr;
void* g_interruptData = nullptr;

// The signal handler may only write to a pipe; the event loop reads the other
// end and runs the program's callback as it runs every other one.
int g_signalPipe[2] = {-1, -1};

bool g_interruptOwed = false;  // delivered once the running callback returns

// Every modal dialog open now, and any the waiting callback opens next, is
// closed until the interruption has been delivered.
void CloseDialogsWhileOwed() {
  if (!g_interruptOwed) return;
  platform_detail::CloseModalDialogs();
  QTimer::singleShot(50, QCoreApplication::instance(), CloseDialogsWhileOwed);
}

void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(g_signalPipe[1], &byte, 1);
}

bool WatchSignals() {
  if (g_signalPipe[0] >= 0) return true;
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0)
    return false;
  auto* notifier =
      new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    // While the loop is about to end, the signal stays in the pipe and comes
    // again when the loop runs next: no interruption is lost between steps.
    if (!g_interrupt || platform_core::QuitRequested()) return;
    char bytes[16];
    while (read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    if (platform_core::GateClosed()) {
      // A callback waits in a dialog: the interruption comes once it has
      // returned, and the dialogs are closed as Escape closes them, since
      // nobody may be there to answer them (a logout, a kill).
      if (g_interruptOwed) return;
      g_interruptOwed = true;
      platform_core::PostToGate([] {
        g_interruptOwed = false;
        g_interrupt(g_interruptData);
        return 0;
      });
      CloseDialogsWhileOwed();
      return;
    }
    platform_core::RunCallback([] {
      g_interrupt(g_interruptData);
      return 0;
    });
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // SIGHUP: the terminal or the ssh session that started the transfer went away.
  return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0 &&
         sigaction(SIGHUP, &action, nullptr) == 0;
}

}  // namespace

int InitPlatformWithoutWindows(int argc, char** argv) {
  if (!QCoreApplication::instance()) {
    static int s_argc = argc;
    new QCoreApplication(s_argc, argv);
  }
  QCoreApplication::setApplicationName("talvorn");
  return 1;
}

int StartTicker(double intervalSeconds, TickCallbackPtr callback, void* callbackData) {
  if (!callback || intervalSeconds <= 0 || !QCoreApplication::instance()) return PLAT_ERR_FAILED;
  auto timer = std::make_unique<QTimer>();
  timer->setTimerType(Qt::PreciseTimer);
  timer->setInterval(static_cast<int>(intervalSeconds * 1000));
  QObject::connect(timer.get(), &QTimer::timeout, [=] { Tick(callback, callbackData); });
  timer->start();
  g_tickers[++g_lastTicker] = std::move(timer);
  return g_lastTicker;
}

int StopTicker(int ticker) {
  auto it = g_tickers.find(ticker);
  if (it == g_tickers.end()) return PLAT_ERR_FAILED;
  it->second->stop();
  // The ticker may be the sender of the tick being handled right now.
  it->second.release()->deleteLater();
  g_tickers.erase(it);
  return PLAT_OK;
}

int InstallInterruptCallback(InterruptCallbackPtr callback, void* callbackData) {
  g_interrupt = callback;
  g_interruptData = callbackData;
  return WatchSignals() ? PLAT_OK : PLAT_ERR_FAILED;
}
