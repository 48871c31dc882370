#pragma once
// Shared between the files of the platform layer; nobody else includes this.

#include <QString>
#include <QSettings>
#include <QWidget>
#include <functional>
#include <memory>

#include "protocol/trace_line.h"

namespace platform_detail {

// The one-at-a-time gate. Every callback runs through RunCallback; timer ticks
// and serial notifications that fall due while one is running are deferred
// (MarkDeferred) and delivered once the outermost callback has returned.
bool GateClosed();
bool QuitRequested();  // no callback runs between QuitUserInterface and the loop's end
int RunCallback(const std::function<int()>& callback);
void ScheduleDeferredDelivery();

// Serial side of the deferred delivery: re-reads every open port and delivers
// the notifications that are due.
void DeliverPendingComEvents();
void CloseAllComPorts();

// Files side of ResetPlatformForTesting: the seams of platform_files.cpp.
void ResetFilesForTesting();

// Accessibility of display-only indicators (platform_accessible.cpp): they
// show their exact value and offer no action.
void InstallAccessibility();
void MarkDisplayOnly(QWidget* widget, double value);
void ShowIndicatorValue(QWidget* widget, double value);

// Traffic trace of the serial ports (platform_trace.cpp): OpenTrafficTrace
// looks at TALVORN_TRACE once per port opened and gives nullptr when it is
// unset (or its file cannot be opened and kept private); Record appends one
// line for one write or read.
class TrafficTrace {
 public:
  explicit TrafficTrace(int fd) : fd_(fd) {}
  ~TrafficTrace();
  TrafficTrace(const TrafficTrace&) = delete;
  TrafficTrace& operator=(const TrafficTrace&) = delete;
  void Record(TraceDirection direction, const char* bytes, qint64 count);

 private:
  int fd_;
};
std::unique_ptr<TrafficTrace> OpenTrafficTrace();

// Operating-system details (platform_linux.cpp, platform_windows.cpp).
bool DisplayAvailable();               // false: no desktop to show windows on
void RequestLowLatency(qintptr handle);  // serial driver hint; refusals ignored
// The settings store opened at a key ("Software\\Vemora"): machine-wide registry
// on Windows, a settings file in the user's configuration folder elsewhere.
std::unique_ptr<QSettings> OpenSettings(const char* key);

}  // namespace platform_detail
