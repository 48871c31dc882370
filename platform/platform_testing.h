#pragma once
// Seams of the platform layer for tests and tools: answering dialogs, recording
// what would be opened, firing timer ticks on demand, and driving the windows
// as a user does (keys, clicks, cell edits, drops) in the platform's own terms:
// panels and controls by number, keys as platform.h's virtual keys or
// characters, text in UTF-8, cells as (column, row) from 1. The same test then
// runs on every implementation of the platform. The program itself never
// calls these.

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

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

// For a test program's main: brings the platform up with windows on a screen
// of a desktop's size (1920 x 1080) that needs no display (Qt's offscreen
// platform unless another one is asked for; the system's own desktop on
// Windows), settings and data in private folders, removed again by
// EndTestPlatform. False when no window can be shown.
bool StartTestPlatform(int& argc, char** argv);
void EndTestPlatform();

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

// ---- driving the windows as a user does ----------------------------------------
// Each of these goes through the system's event handling as the user's own
// action would: the program's callbacks and the controls' own handling both
// run. Panels and controls that are unknown make them do nothing (false where
// they answer).

enum KeyModifier : int { KEYMOD_NONE = 0, KEYMOD_SHIFT = 1, KEYMOD_CTRL = 2, KEYMOD_ALT = 4 };
// A key: a VirtualKey of platform.h, a character's code point ('a', 'A', ' ',
// 0x219 for "s with comma below"), or a function key.
constexpr int FunctionKey(int number) { return 0x10000 + number; }

// Presses and releases a key in the control, which takes the keyboard focus
// first unless the focus is inside it already (a table's cell being edited
// keeps it). A control of 0: the window's focused control (the window itself
// when none has the focus), for the window's own keys and shortcuts.
void PressKey(int panel, int control, int key, int modifiers = KEYMOD_NONE);
// Types the characters of utf8 one key at a time, as PressKey does.
void TypeText(int panel, int control, const std::string& utf8);
// A left click in the middle of the control (a button is pressed, a check box
// toggled, a box takes the focus).
void Click(int panel, int control);
// A left click on a table's cell, scrolled into view first; with Shift or Ctrl
// it extends the selection or adds the cell to it.
void ClickCell(int panel, int control, Point cell, int modifiers = KEYMOD_NONE);
// Selects the block of cells from `from` to `to` as a drag over them does.
void SelectCells(int panel, int control, Point from, Point to);
// Leaves the table without an active cell (no cell current, none selected).
void ClearActiveCell(int panel, int control);
// Types a cell's new text as a user does: a click on the cell, the first key
// starts editing in place, the others follow, Enter ends it; returns once the
// cell's editor is gone (false when it stays: the table refused the text).
bool EditCell(int panel, int control, Point cell, const std::string& utf8);
// Whether one of the table's cells is being edited, and the text in its editor.
bool CellEditorOpen(int panel, int control);
std::string CellEditorText(int panel, int control);
// Local files dragged from a file manager and dropped on the control (0: on
// the window); alsoAsText offers their paths as text too, as file managers do.
// True when the window took them.
bool DropFiles(int panel, int control, const std::vector<std::string>& paths,
               bool alsoAsText = true);
// The user's close box of the window.
void CloseWindowByUser(int panel);
// Brings the window to the front with the keyboard focus, as a click on it does.
void ActivateWindow(int panel);
// Whether the window is the active one (it has the keyboard focus).
bool WindowActive(int panel);
// Resizes the window's client area, as a drag of its border does.
void ResizeWindow(int panel, int width, int height);
void SetClipboardText(const std::string& utf8);

// ---- what the windows show ------------------------------------------------------

// The control that has the keyboard focus: GetActiveCtrl's, also for a control
// that takes no part in Tab (a character cell); 0 when none.
int FocusedControl(int panel);
// Places are in pixels; a control's from the top left of its window's client
// area, a window's on the screen. {0,0,0,0} when unknown.
Rect ControlRect(int panel, int control);
Rect WindowRect(int panel);
// The smallest client size that the user may give the window (0 x 0: any).
Rect WindowMinimumSize(int panel);
// Shown on screen (its window shown and the control not hidden).
bool ControlVisible(int panel, int control);
// The control stands wholly inside its window's client area.
bool ControlInsideWindow(int panel, int control);
// A table's column title and width, from 1; whether a cell is in view.
std::string TableColumnTitle(int panel, int control, int column);
int TableColumnWidth(int panel, int control, int column);
bool TableCellShown(int panel, int control, Point cell);
// The text that a table's cell shows, numbers as the user reads them.
std::string TableCellText(int panel, int control, Point cell);
// Whether a table's cell is shown marked (SetTableCellMark), its tooltip into
// *tooltip when it is.
bool TableCellMarked(int panel, int control, Point cell, std::string* tooltip);
// The tooltip that the pointer resting on a table's cell brings up ("" none):
// the pointer is moved there as the user would.
std::string TableCellTooltipShown(int panel, int control, Point cell);
// What a text message shows: its text fitted to the control (lines joined by
// '\n'), while GetCtrlVal gives the whole text.
std::string ControlShownText(int panel, int control);
// The tooltip that the control shows when the mouse rests on it; "" for none.
std::string ControlTooltip(int panel, int control);
// The colour (0xRRGGBB) drawn now in a cell's background, near its left edge
// and halfway down (away from its text), read from what the table painted.
unsigned TableCellColour(int panel, int control, Point cell);
// The colour (0xRRGGBB) drawn now at (x, y) of the window's controls, in the
// definition's places (x, y from the top left of the window's inside).
unsigned WindowColourAt(int panel, int x, int y);
// How many rows the table shows at once, and the height of one.
int TableRowsShown(int panel, int control);
int TableRowHeight(int panel, int control);
// The titles of the windows shown on screen, dialogs included.
std::vector<std::string> ShownWindowTitles();

// What assistive technology (a screen reader) is told of a control.
struct AccessibleInfo {
  enum Role {
    Other,
    Button,
    CheckBox,
    EditableText,
    StaticText,
    Slider,
    SpinBox,
    Table
  } role = Other;
  std::string name;
  std::string description;
  bool pressable = false;  // it offers the press action
  double value = 0;        // sliders and number boxes: their current value
  bool hasValue = false;
  bool disabled = false;  // unavailable (dimmed)
  bool readOnly = false;  // text that the user cannot change
  int actions = 0;        // how many actions it offers, the press among them
};
AccessibleInfo AccessibleOf(int panel, int control);
// The press action done as assistive technology does it.
void PressAccessibly(int panel, int control);
// A new value set as assistive technology sets it (where the control takes one).
void SetValueAccessibly(int panel, int control, double value);
// Every name and description that a window's accessible tree gives, in order.
std::vector<std::string> AccessibleTexts(int panel);

// ---- the screen --------------------------------------------------------------------

// The part of the screen that windows may take (task bars left out), in the
// windows' pixels, and how many of the device's pixels make one of those.
Rect ScreenWorkArea();
double ScreenScale();
// The window with its frame, on the screen.
Rect WindowFrameRect(int panel);
// The part of the window that shows its controls (inside any scroll bars), on the screen.
Rect WindowViewRect(int panel);
// Scrolls a window that is smaller than its controls so that the control is
// in view (its top left, when it is larger than the view).
void ScrollControlIntoView(int panel, int control);
// A control's place on the screen.
Rect ControlScreenRect(int panel, int control);

// ---- real modal dialogs ------------------------------------------------------------

// For tests that drive a real message box instead of a responder: once the
// next message box is on screen, its text is recorded in *text and it is
// dismissed, by Escape or by its close button.
enum class BoxDismissal { Escape, CloseButton };
void DismissNextMessageBox(BoxDismissal how, std::string* text);
// Once the next file dialog is on screen: *shownFolder receives the folder it
// shows, and it is answered with `path` (empty: cancelled).
void AnswerNextFileDialog(const std::string& path, std::string* shownFolder);

// ---- the event loop ------------------------------------------------------------------

// Handles the events pending (input, timers, deferred deliveries, deleted
// windows) until none is left; never waits for new ones.
void Settle();
// Handles events as they come until done() holds or timeoutMs has passed;
// done()'s last answer.
bool SettleUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// Handles events as they come for ms milliseconds (for "nothing else follows").
void SettleFor(int ms);

// Whether a port number is open, and whether its device is still there.
bool ComIsOpen(int port);

// Forgets every loaded panel and open port, the callbacks' table and the seams
// above, so that each test starts from a clean platform.
void ResetPlatformForTesting();
