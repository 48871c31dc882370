// The Win32 side of the one-at-a-time gate (the gate itself is the core's,
// platform/gate.h): the hidden window whose messages deliver what waited and
// the serial readers' news, and hand the other files' own messages (the
// console's timers and interruptions) to the routines they installed.

#include <map>

#include "platform/com_input.h"
#include "platform/events.h"
#include "platform/gate.h"
#include "platform/win32/win32_internal.h"

namespace win32 {
namespace {

HWND g_messageWindow = nullptr;
std::map<UINT, void (*)(WPARAM)> g_handlers;
void (*g_afterRoutines)() = nullptr;

LRESULT CALLBACK MessageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PLATFORM_DELIVER: platform_core::DeliverDeferred(); return 0;
    case WM_PLATFORM_SERIAL: platform_core::ComNews(static_cast<int>(wParam)); return 0;
    default: break;
  }
  auto handler = g_handlers.find(message);
  if (handler == g_handlers.end()) return DefWindowProcW(window, message, wParam, lParam);
  handler->second(wParam);
  return 0;
}

// The gate's delivery is a message to the hidden window.
bool ScheduleDelivery() { return PostMessageW(MessageWindow(), WM_PLATFORM_DELIVER, 0, 0) != 0; }

void AfterRoutines() {
  if (g_afterRoutines) g_afterRoutines();
}

[[maybe_unused]] const bool g_gateLoopSet = [] {
  platform_core::SetGateLoop({ScheduleDelivery, platform_core::DeliverPendingComEvents,
                              platform_core::DeliverOwedTicks, AfterRoutines});
  return true;
}();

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

void HandleOnMessageWindow(UINT message, void (*handler)(WPARAM)) { g_handlers[message] = handler; }

void DeliverAfterPostedRoutines(void (*deliver)()) { g_afterRoutines = deliver; }

}  // namespace win32

using namespace win32;
