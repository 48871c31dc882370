#pragma once
// Seams of the platform layer for tests and tools: answering dialogs, recording
// what would be opened, firing timer ticks on demand, and reaching the widgets
// behind panels and controls. The program itself never calls these.

#include <functional>
#include <string>
#include <vector>

class QApplication;
class QWidget;
struct PanelDef;

struct DialogRequest {
  enum Kind { Message, Confirm, FileSelect, Choice, List } kind = Message;
  std::string title;
  std::string text;
  bool defaultNo = false;            // Confirm: Enter answers "Nu"
  std::vector<std::string> buttons;  // Choice: the three buttons' texts; List: the choose button
  std::vector<std::string> lines;    // List only
  // FileSelect only:
  std::string startLocation;
  std::string defaultPattern;
  std::string typeList;
  int buttonCode = 0;
  int restrictDirectory = 0;
  int restrictExtension = 0;
  int allowCancel = 0;
  int allowMakeDirectory = 0;
};

struct DialogAnswer {
  int result = 0;          // ConfirmPopup: nonzero = yes; FileSelectPopup: 0 = cancelled;
                           // Choice: the button's number (0 is taken as 3);
                           // List: the chosen line's number from 1, 0 = closed
  std::string path;        // FileSelectPopup: the chosen path
  bool dismissed = false;  // Confirm: Escape or the close button (ConfirmPopup takes it as no)
};

// The application object that the platform needs (its notify() hands key
// presses to the program's callbacks). InitPlatform creates it when none exists;
// a test main that creates its own must create this one.
QApplication* CreatePlatformApplication(int& argc, char** argv);

// While a responder is installed, every dialog asks it instead of showing a
// window. The responder runs where the modal dialog would: inside the callback
// that opened it, with the one-at-a-time gate still closed. An empty function
// restores the real dialogs.
using DialogResponder = std::function<DialogAnswer(const DialogRequest&)>;
void SetDialogResponder(DialogResponder responder);

// Replaces what OpenDocument does (by default: the desktop's viewer); the
// replacement always counts as started.
void SetDocumentOpener(std::function<void(const std::string&)> opener);

// Makes GetProjectDir answer this folder instead of the program's own.
void SetProjectDirForTesting(const std::string& folder);

// Loads a window from a definition of the caller's (which must outlive the
// window), as LoadPanel does from the program's own.
int LoadPanelFromDefinition(const PanelDef& definition);

// Dispatches one tick of a timer control through the one-at-a-time gate, as if
// its interval had elapsed.
void FireTimerTick(int panel, int control);

// Dispatches a control or panel event as the platform would (through the gate).
int DispatchCtrlEvent(int panel, int control, int event, int eventData1, int eventData2);
int DispatchPanelEvent(int panel, int event, int eventData1, int eventData2);

// True while a callback is running (the gate is closed).
bool CallbackRunning();

// The window of a panel, and the widget of a control (nullptr when unknown).
QWidget* PanelWidget(int panel);
QWidget* ControlWidget(int panel, int control);

// Whether a port number is open, and whether its device is still there.
bool ComIsOpen(int port);

// Forgets every loaded panel and open port, the callbacks' table and the seams
// above, so that each test starts from a clean platform.
void ResetPlatformForTesting();
