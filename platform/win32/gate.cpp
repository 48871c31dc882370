// The one-at-a-time gate of the Win32 platform and the delivery of events
// through it, the event loop, and bringing the platform up and down. Every
// callback runs on the UI thread through RunCallback; whatever falls due while
// one runs (a dialog's own message loop included) waits and is delivered once
// the outermost callback has returned, from the hidden window's messages.

#include <deque>

#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "platform/win32/win32_internal.h"
#include "platform/win32/win32_windows.h"

namespace win32 {
namespace {

int g_depth = 0;                                    // callbacks running, nested ones included
std::deque<std::function<void()>> g_deferred;       // events, in order
std::deque<std::function<int()>> g_postedRoutines;  // PostToGate, in order
bool g_quitRequested = false;
bool g_deliveryScheduled = false;
HWND g_messageWindow = nullptr;

// What fell due while the gate was closed: the panel's answers first (a
// transfer whose answer is already here must not be abandoned by an owed
// tick), then the events in order, then the posted routines. Each runs with the
// gate open; whatever it defers again waits for the next delivery.
void DeliverDeferred() {
  g_deliveryScheduled = false;
  if (GateClosed() || g_quitRequested) return;
  DeliverPendingComEvents();
  for (std::size_t n = g_deferred.size(); n > 0 && !g_deferred.empty() && !GateClosed(); --n) {
    const std::function<void()> redeliver = std::move(g_deferred.front());
    g_deferred.pop_front();
    redeliver();
  }
  for (std::size_t n = g_postedRoutines.size(); n > 0 && !g_postedRoutines.empty() && !GateClosed();
       --n) {
    const std::function<int()> routine = std::move(g_postedRoutines.front());
    g_postedRoutines.pop_front();
    RunCallback(routine);
  }
  DeliverPendingInterrupt();
}

LRESULT CALLBACK MessageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PLATFORM_DELIVER: DeliverDeferred(); return 0;
    case WM_PLATFORM_SERIAL: OnSerialNews(static_cast<int>(wParam)); return 0;
    case WM_PLATFORM_INTERRUPT: OnInterruptNews(); return 0;
    case WM_TIMER: OnTickerTimer(wParam); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

HWND MessageWindow() {
  if (g_messageWindow) return g_messageWindow;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = MessageWindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TalvornPlatformMessages";
  RegisterClassExW(&wc);
  g_messageWindow = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    wc.hInstance, nullptr);
  return g_messageWindow;
}

bool GateClosed() { return g_depth > 0; }
bool QuitRequested() { return g_quitRequested; }

int RunCallback(const std::function<int()>& callback) {
  ++g_depth;
  const int result = callback();
  --g_depth;
  if (g_depth == 0) ScheduleDeferredDelivery();
  return result;
}

void ScheduleDeferredDelivery() {
  if (g_deliveryScheduled) return;
  g_deliveryScheduled = PostMessageW(MessageWindow(), WM_PLATFORM_DELIVER, 0, 0) != 0;
}

void PostToGate(std::function<int()> routine) {
  g_postedRoutines.push_back(std::move(routine));
  ScheduleDeferredDelivery();
}

void Defer(std::function<void()> redeliver) {
  g_deferred.push_back(std::move(redeliver));
  ScheduleDeferredDelivery();
}

void ForgetPendingEvents() {
  g_deferred.clear();
  g_postedRoutines.clear();
  g_quitRequested = false;
}

}  // namespace win32

using namespace win32;

// ---- the loop ------------------------------------------------------------------

int RunUserInterface() {
  g_quitRequested = false;
  // Something may have fallen due between two runs of the loop (a step of a
  // command-line program ends the loop while news is still on its way).
  ScheduleDeferredDelivery();
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (PreTranslateKey(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  g_deliveryScheduled = false;
  return static_cast<int>(msg.wParam);
}

void QuitUserInterface(int value) {
  g_quitRequested = true;
  PostQuitMessage(value);
}

void PostDeferredCall(DeferredCallPtr callback, void* callbackData) {
  PostToGate([callback, callbackData] {
    callback(callbackData);
    return 0;
  });
}

// ---- test seams --------------------------------------------------------------------

bool CallbackRunning() { return GateClosed(); }
