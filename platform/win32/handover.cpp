// One program per user session: the first start owns a named mutex and a
// hidden window that later starts find by its class; a later start sends its
// argument there (WM_COPYDATA) and ends. The argument reaches the program
// through the gate, once the windows shown have come to the front.

// windows.h first, then the headers that build on it.
#include "platform/win32/win32_internal.h"

#include <string>

#include "platform/platform.h"
#include "platform/win32/win32_windows.h"

namespace win32 {
namespace {

constexpr wchar_t kMutexName[] = L"Local\\TalvornRunning";
constexpr wchar_t kReceiverClass[] = L"TalvornHandOver";
constexpr ULONG_PTR kArgumentTag = 0x54414C56;  // what our WM_COPYDATA carries
// The first start may still be making its window: a later one looks for so long.
constexpr int kFindAttempts = 40, kFindPauseMs = 50;
constexpr UINT kSendWaitMs = 5000;

HANDLE g_mutex = nullptr;
HWND g_receiver = nullptr;
HandOverCallbackPtr g_callback = nullptr;
void* g_callbackData = nullptr;

// The windows shown come to the front: the user asked for the program.
void BringWindowsForward() {
  for (auto& [handle, panel] : Panels())
    if (panel.window && IsWindowVisible(panel.window)) {
      if (IsIconic(panel.window)) ShowWindow(panel.window, SW_RESTORE);
      SetForegroundWindow(panel.window);
    }
}

LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COPYDATA) return DefWindowProcW(window, message, wParam, lParam);
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (!data || data->dwData != kArgumentTag) return FALSE;
  const std::string argument(static_cast<const char*>(data->lpData), data->cbData);
  platform_core::PostToGate([argument] {
    BringWindowsForward();
    if (g_callback) g_callback(argument.c_str(), g_callbackData);
    return 0;
  });
  return TRUE;
}

bool SendToRunning(const std::string& argument) {
  HWND receiver = nullptr;
  for (int i = 0; i < kFindAttempts && !receiver; ++i) {
    receiver = FindWindowExW(HWND_MESSAGE, nullptr, kReceiverClass, nullptr);
    if (!receiver) Sleep(kFindPauseMs);
  }
  if (!receiver) return false;
  // The running program may take the foreground for the file it is given.
  DWORD process = 0;
  GetWindowThreadProcessId(receiver, &process);
  AllowSetForegroundWindow(process);
  COPYDATASTRUCT data{kArgumentTag, static_cast<DWORD>(argument.size()),
                      const_cast<char*>(argument.data())};
  DWORD_PTR answer = FALSE;
  return SendMessageTimeoutW(receiver, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                             SMTO_ABORTIFHUNG, kSendWaitMs, &answer) &&
         answer == TRUE;
}

}  // namespace

void StopHandOver() {
  if (g_receiver) DestroyWindow(g_receiver);
  if (g_mutex) CloseHandle(g_mutex);
  g_receiver = nullptr;
  g_mutex = nullptr;
  g_callback = nullptr;
  g_callbackData = nullptr;
}

}  // namespace win32

using namespace win32;

int HandOverToRunningProgram(const std::string& argument, HandOverCallbackPtr callback,
                             void* callbackData) {
  if (g_receiver) {  // this program takes them already
    g_callback = callback;
    g_callbackData = callbackData;
    return 0;
  }
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kMutexName);
  const bool running = mutex && GetLastError() == ERROR_ALREADY_EXISTS;
  if (running) {
    CloseHandle(mutex);
    if (SendToRunning(argument)) return 1;
    // The one running takes nothing (it is ending): this one runs alone.
    return 0;
  }
  if (!mutex) return 0;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ReceiverProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kReceiverClass;
  RegisterClassExW(&wc);
  g_receiver = CreateWindowExW(0, kReceiverClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               wc.hInstance, nullptr);
  if (!g_receiver) {
    CloseHandle(mutex);
    return 0;
  }
  g_mutex = mutex;
  g_callback = callback;
  g_callbackData = callbackData;
  return 0;
}
