// The event loop of the Win32 platform: the thread's messages, keys first
// offered to the program's key callbacks (PreTranslateKey), until
// QuitUserInterface.

#include "platform/gate.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "platform/win32/win32_internal.h"
#include "platform/win32/win32_windows.h"

using namespace win32;

// ---- the loop ------------------------------------------------------------------

int RunUserInterface() {
  platform_core::SetQuitRequested(false);
  // Something may have fallen due between two runs of the loop (a step of a
  // command-line program ends the loop while news is still on its way).
  platform_core::ScheduleDeferredDelivery();
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (PreTranslateKey(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  platform_core::ForgetScheduledDelivery();
  return static_cast<int>(msg.wParam);
}

void QuitUserInterface(int value) {
  platform_core::SetQuitRequested(true);
  PostQuitMessage(value);
}
