#pragma once
// The Win32 platform's own model, shared by its files and nobody else: text
// at the system's boundary, the one-at-a-time gate, the hidden window that
// carries the platform's own messages, and what each file offers the others.
//
//   text.cpp      UTF-8 inside, UTF-16 at every system call; the system's reasons
//   gate.cpp      the hidden window that delivers for the core's gate
//   loop.cpp      the event loop
//   console.cpp   without windows: start-up, tickers, Ctrl+C through the console
//   serial.cpp    COM ports: a reader thread per port, bytes handed to the UI thread
//   files.cpp     files, atomic writes, folders, the help viewer
//   registry.cpp  the settings store: HKEY_CURRENT_USER, then HKEY_LOCAL_MACHINE
//   trace.cpp     the traffic trace of the serial ports

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/gate.h"
#include "platform/platform.h"
#include "protocol/trace_line.h"

namespace win32 {

// ---- text (text.cpp) ---------------------------------------------------------

std::wstring Wide(const std::string& utf8);
std::string Utf8(const wchar_t* text, int length = -1);
inline std::string Utf8(const std::wstring& text) {
  return Utf8(text.c_str(), static_cast<int>(text.size()));
}
// The system's own words for an error code, in the system's language, without
// the line break that FormatMessage ends them with.
std::string SystemMessage(DWORD error);

// ---- the gate and the loop (gate.cpp) ----------------------------------------

// The platform's own messages to its hidden window.
enum : UINT {
  WM_PLATFORM_DELIVER = WM_APP + 1,  // deferred events are due
  WM_PLATFORM_SERIAL,                // wParam: a port whose reader has news
  WM_PLATFORM_INTERRUPT,             // Ctrl+C or the console closing
};
// A message-only window of the UI thread: timers of no window, the serial
// readers' news and the deferred deliveries arrive there. Made on first use.
HWND MessageWindow();
// Another file's routine for its own message to the hidden window (WM_TIMER
// of the tickers, WM_PLATFORM_INTERRUPT), on the UI thread.
void HandleOnMessageWindow(UINT message, void (*handler)(WPARAM));
// What a delivery of the gate hands out after the posted routines (an
// interruption that waited for the gate).
void DeliverAfterPostedRoutines(void (*deliver)());

// ---- serial (serial.cpp) -------------------------------------------------------

void CloseAllComPorts();
// For the test seams: while held, what the ports receive stays with their
// readers; on release each port with bytes waiting posts its news again.
void HoldComInput(bool hold);

// ---- files (files.cpp) -----------------------------------------------------------

// Records a failed file operation's reason for LastFileErrorText; PLAT_ERR_FILE.
int FileFailed(DWORD error);
void ResetFilesForTesting();

// ---- dialogs (dialogs.cpp) -------------------------------------------------------

// The task dialog on screen now and its text; no window when none is.
struct ShownTask {
  HWND window = nullptr;
  std::string text;
};
const ShownTask& ShownTaskDialog();

// ---- one program per user (handover.cpp) -------------------------------------

// Takes no more arguments from later starts; a later start runs alone then.
void StopHandOver();

// ---- traffic trace (trace.cpp) ---------------------------------------------------

class TrafficTrace {
 public:
  explicit TrafficTrace(HANDLE file) : file_(file) {}
  ~TrafficTrace();
  TrafficTrace(const TrafficTrace&) = delete;
  TrafficTrace& operator=(const TrafficTrace&) = delete;
  void Record(TraceDirection direction, const char* bytes, std::size_t count);

 private:
  HANDLE file_;
};
// TALVORN_TRACE, looked at once per port opened; nullptr when it is unset or
// its file cannot be opened.
std::unique_ptr<TrafficTrace> OpenTrafficTrace();

}  // namespace win32
