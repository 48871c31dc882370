// The platform without windows, for command-line programs: timers that belong
// to no window (WM_TIMER on the hidden message window) and Ctrl+C or
// Ctrl+Break delivered as an ordinary callback. Serial ports and
// files work as they do under the windows. Every callback runs through the gate.

#include <atomic>
#include <map>

#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace {

struct Ticker {
  TickCallbackPtr callback;
  void* data;
};
std::map<UINT_PTR, Ticker> g_tickers;
UINT_PTR g_lastTicker = 0;

InterruptCallbackPtr g_interrupt = nullptr;
void* g_interruptData = nullptr;
std::atomic<bool> g_interruptPending{false};
bool g_handlerInstalled = false;

// Runs on a thread of the system's own: it may only hand the news on.
BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      g_interruptPending = true;
      PostMessageW(win32::MessageWindow(), win32::WM_PLATFORM_INTERRUPT, 0, 0);
      return TRUE;
    default: return FALSE;
  }
}

void OnTickerTimer(WPARAM id) {
  auto it = g_tickers.find(id);
  // A tick that falls due while a callback runs is skipped: the next one comes
  // an interval later, as a ticker counts intervals, not ticks.
  if (it == g_tickers.end() || platform_core::GateClosed() || platform_core::QuitRequested())
    return;
  const Ticker t = it->second;
  platform_core::RunCallback([t] {
    t.callback(t.data);
    return 0;
  });
}

// While a callback runs or the loop is about to end, the interruption stays
// pending and comes when the gate opens or the loop runs next: none is lost
// between the steps of a program.
void DeliverPendingInterrupt() {
  if (!g_interrupt || !g_interruptPending || platform_core::GateClosed() ||
      platform_core::QuitRequested())
    return;
  g_interruptPending = false;
  platform_core::RunCallback([] {
    g_interrupt(g_interruptData);
    return 0;
  });
}

void OnInterruptNews(WPARAM) { DeliverPendingInterrupt(); }

}  // namespace

int InitPlatformWithoutWindows(int /*argc*/, char** /*argv*/) {
  win32::MessageWindow();
  return 1;
}

int StartTicker(double intervalSeconds, TickCallbackPtr callback, void* callbackData) {
  if (!callback || intervalSeconds <= 0) return PLAT_ERR_FAILED;
  const UINT_PTR id = ++g_lastTicker;
  const UINT ms = static_cast<UINT>(intervalSeconds * 1000 + 0.5);
  win32::HandleOnMessageWindow(WM_TIMER, OnTickerTimer);
  if (!SetTimer(win32::MessageWindow(), id, ms ? ms : 1, nullptr)) return PLAT_ERR_FAILED;
  g_tickers[id] = {callback, callbackData};
  return static_cast<int>(id);
}

int StopTicker(int ticker) {
  auto it = g_tickers.find(static_cast<UINT_PTR>(ticker));
  if (ticker <= 0 || it == g_tickers.end()) return PLAT_ERR_FAILED;
  KillTimer(win32::MessageWindow(), it->first);
  g_tickers.erase(it);
  return PLAT_OK;
}

int InstallInterruptCallback(InterruptCallbackPtr callback, void* callbackData) {
  g_interrupt = callback;
  g_interruptData = callbackData;
  // An interruption that waited for the gate comes after the posted routines.
  win32::HandleOnMessageWindow(win32::WM_PLATFORM_INTERRUPT, OnInterruptNews);
  win32::DeliverAfterPostedRoutines(DeliverPendingInterrupt);
  win32::MessageWindow();
  if (!g_handlerInstalled) g_handlerInstalled = SetConsoleCtrlHandler(OnConsoleControl, TRUE) != 0;
  return g_handlerInstalled ? PLAT_OK : PLAT_ERR_FAILED;
}
