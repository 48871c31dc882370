#pragma once
// The platform layer's own model, shared by its files and nobody else: the
// loaded panels and their controls, the one-at-a-time gate, and the helpers
// that each file offers the others.
//
//   gate.cpp        Qt's loop for the core's gate and events, key data, start and stop
//   panels.cpp      the panel/control model, windows, the program's interface
//   controls.cpp    widgets of the controls, values and attributes
//   tables.cpp      table controls and their cells
//   layout.cpp      resizable windows' controls following the size; Tab in screen order
//   keyboard.cpp    the definitions' shortcuts; Tab leaving a table
//   row_counts.cpp  text messages that show a table's row count
//   dialogs.cpp     message, confirm and file dialogs; Qt's texts in them in Romanian
//   serial.cpp      serial ports on QSerialPort
//   files.cpp       files, the program's folder, settings, the help viewer
//   accessible.cpp  accessibility of display-only indicators
//   trace.cpp       the traffic trace of the serial ports
//   console.cpp     without windows: start-up, tickers, interruption
//   handover.cpp    a later start's file handed to the program running already
//   os_linux.cpp    what the Linux system adds (Windows: platform/win32/)

#include <QSettings>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "platform/events.h"
#include "platform/gate.h"
#include "platform/platform.h"
#include "platform/program.h"
#include "protocol/trace_line.h"

class QDropEvent;
class QKeyEvent;
class QLabel;
class QValidator;
class QTimer;

namespace platform_detail {

// ---- the model (panels.cpp) ------------------------------------------------

struct Control {
  const ControlDef* def = nullptr;
  CtrlCallbackPtr callback = nullptr;
  void* callbackData = nullptr;
  QWidget* widget = nullptr;  // nullptr for timers
  QLabel* label = nullptr;    // the label of a box or table, if any
  QTimer* timer = nullptr;    // timers only
  double value = 0;           // slides keep the exact value set
  bool dimmed = false;
  QPoint labelOffset;  // where the label stands from the widget
};

struct Panel {
  const PanelDef* def = nullptr;
  PanelCallbackPtr callback = nullptr;
  void* callbackData = nullptr;
  PanelCallbackPtr dropCallback = nullptr;
  QWidget* window = nullptr;
  // Holds the controls at their definitions' places; the window scrolls it
  // where the screen is smaller than the definition (layout.cpp).
  QWidget* content = nullptr;
  std::map<int, Control> controls;
};

std::map<int, Panel>& Panels();
Panel* FindPanel(int handle);                  // nullptr when unknown
Control* FindControl(int panel, int control);  // nullptr when unknown
const ProgramInterface& Program();

// Which (panel, control) a widget stands for; control 0 is the panel's window.
void OwnWidget(const QWidget* widget, int panel, int control);
bool OwnerOf(const QWidget* widget, int* panel, int* control);
void DiscardAllPanels();
// Local files dragged over or dropped on a window that takes them: accepted
// (and, once dropped, handed to its drop callback through the gate) wherever in
// the window they land. False for anything else, which goes its usual way.
bool HandleFileDrop(QWidget* receiver, QDropEvent* e);

// ---- the one-at-a-time gate (gate.cpp) --------------------------------------

// The gate itself is the core's (platform/gate.h); Qt's loop delivers for it.
// Closes the modal dialog in front, as Escape would (its callback gets its
// "no" or "cancel"); nothing without windows.
void CloseModalDialogs();
// The program's events go through the core (platform/events.h).
using platform_core::SendCtrlEvent;
using platform_core::SendPanelEvent;

// ---- controls (controls.cpp) and tables (tables.cpp) ------------------------

void BuildControl(int panel, Panel& p, const ControlDef& d);
QWidget* MakeTable(int panel, const ControlDef& d, QWidget* parent);
int SetFirstVisibleRow(int panel, int control, int row);
int GetFirstVisibleRow(int panel, int control, int* row);
int GetTableRunState(int panel, int control, int* state);
int SetTableCharacterFilter(int panel, int control, bool (*accepts)(char32_t));
// Refuses a text with any character for which accepts gives false.
QValidator* MakeCharacterValidator(bool (*accepts)(char32_t), QObject* parent);

// A text message's whole text, shown fitted to its size (controls.cpp).
void SetMessageText(QWidget* message, const QString& text);

// ---- what a window does beyond its controls ---------------------------------------
// layout.cpp: a resizable window's controls follow its size; Tab follows the
// controls' places on screen.
// The window at its definition's size, or as much of it as the screen holds,
// with the controls' content inside it (scrolled when the window is smaller).
void MakeContent(int handle, Panel& p);
void MakeResizable(Panel& p);
void FollowWindowSize(Panel& p);
void OrderTabStops(Panel& p);
// keyboard.cpp: the definitions' shortcuts; Tab leaves a table even while a cell
// is being edited (called from the application's notify()).
void InstallShortcuts(int panel, Panel& p);
bool TabOutOfTable(QWidget* receiver, const QKeyEvent* key);
// row_counts.cpp: text messages that show a table's row count.
void BindRowCounts(Panel& p);

// ---- serial (serial.cpp) ------------------------------------------------------

void CloseAllComPorts();

// ---- dialogs (dialogs.cpp) ------------------------------------------------------

// Qt's own texts in the dialogs (file dialog, standard buttons) in Romanian.
void InstallDialogTexts();

// ---- files (files.cpp) -----------------------------------------------------------

void ResetFilesForTesting();

// ---- accessibility of display-only indicators (accessible.cpp) -------------------

// They show their exact value and offer no action.
void InstallAccessibility();
void MarkDisplayOnly(QWidget* widget, double value);
void ShowIndicatorValue(QWidget* widget, double value);

// ---- traffic trace of the serial ports (trace.cpp) ---------------------------

// OpenTrafficTrace looks at TALVORN_TRACE once per port opened and gives
// nullptr when it is unset (or its file cannot be opened and kept private);
// Record appends one line for one write or read.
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

// ---- one program per user (handover.cpp) -------------------------------------------

// Closes the socket that later starts hand over to (it leaves the folder).
void StopTakingHandOvers();

// ---- operating-system details (os_linux.cpp) ---------------------------------------

bool DisplayAvailable();                  // false: no desktop to show windows on
void RequestLowLatency(qintptr handle);   // serial driver hint; refusals ignored
bool MayOpenDevice(const QString& path);  // this user may read and write it
// The device a serial port path names, held for this process alone: the path's
// links followed, the device opened and locked (flock) on a descriptor of its
// own, which stays open as long as the port. The lock is the device's, so every
// spelling of the path and every user, root too, meets it. `device` is the path
// to open; `reason` the system's words when the result is not PLAT_OK.
struct DeviceLock {
  int fd = -1;
  QString device;
};
int LockDevice(const QString& path, DeviceLock* lock, std::string* reason);
void UnlockDevice(DeviceLock* lock);
// Starts the desktop's viewer on a document as a program with the document as
// its argument, never through a shell, without waiting for it; false when no
// viewer could be started.
bool StartDocumentViewer(const QString& path);
// The settings store opened at a key ("Software\\Vemora"): machine-wide registry
// on Windows, a settings file in the user's configuration folder elsewhere.
std::unique_ptr<QSettings> OpenSettings(const char* key);
// Where the program running for this user takes what later starts hand over:
// a local socket's name, private to the user; empty where there is no such place.
QString HandOverAddress();

}  // namespace platform_detail
