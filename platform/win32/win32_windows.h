#pragma once
// The Win32 platform's model of windows and controls, shared by the files of
// the windows and nobody else:
//
//   panels.cpp    the panels and controls, the windows' messages, loading a window
//   controls.cpp  the controls built from their definitions; values and attributes
//   layout.cpp    following a resized window; scrolling a window larger than the screen
//   keys.cpp      key presses from the message loop; the key data; the clipboard
//   keyboard.cpp  Tab in screen order; the definitions' shortcut keys
//   tooltips.cpp  the panels' tooltips; text messages fitted to their controls
//   tables.cpp    tables: the list view, its cells and marks
//   cells.cpp     a table's cell editor and its selection

#include <map>
#include <string>
#include <vector>

#include "platform/cell_rules.h"
#include "platform/events.h"
#include "platform/program.h"
#include "platform/win32/win32_internal.h"

namespace win32 {

struct TableCell {
  std::string text;
  bool marked = false;
  std::string tooltip;
};

struct Control {
  const ControlDef* def = nullptr;
  CtrlCallbackPtr callback = nullptr;
  void* callbackData = nullptr;
  HWND window = nullptr;         // nullptr for timers
  HWND label = nullptr;          // the label of a box, if any
  int labelDx = 0, labelDy = 0;  // where the label stands from the box
  HWND buddy = nullptr;          // a table's cell editor while a cell is edited
  HWND spin = nullptr;           // a number box's up and down arrows
  double value = 0;              // slides keep the exact value set
  std::string text;              // text boxes: the text before the user's edit;
                                 // text messages: the whole text; number boxes: the
                                 // number taken
  std::string shown;             // number boxes: the text shown (taken or partly typed)
  bool wholeShown = true;        // a text message shows all of its text
  bool hasTool = false;          // the panel's tooltip window has a tool for it
  std::string hoverTip;          // tables: the tooltip of the marked cell under the pointer
  bool dimmed = false;
  bool settingText = false;  // the program's own change: no event
  bool (*filter)(char32_t) = nullptr;
  // Timers.
  double interval = 0;
  bool timerEnabled = false;
  // Tables: rows of cells, the active cell (from 1; 0 none), the selected
  // rows (the core's rules), and the edited cell: its text when the edit
  // began, the last text the rules took, whether it shows as refused.
  std::vector<std::vector<TableCell>> rows;
  int activeColumn = 0, activeRow = 0;
  cell_rules::RowSelection selection;
  int editColumn = 0, editRow = 0;
  std::string editOriginal, editText;
  bool editMarked = false;
  bool redrawPending = false;     // a repaint of the table is asked for once
  bool selectionPending = false;  // the list view shows the selection of before
};

struct Panel {
  const PanelDef* def = nullptr;
  PanelCallbackPtr callback = nullptr;
  void* callbackData = nullptr;
  PanelCallbackPtr dropCallback = nullptr;
  HWND window = nullptr;
  std::map<int, Control> controls;
  HWND firstStop = nullptr;  // where Tab starts: the first control on screen
  HWND focus = nullptr;      // the control that had the focus when the window lost it
  HWND tooltips = nullptr;   // the tooltip window of the panel's controls, made on first use
  // A window larger than the screen scrolls: how far its content is moved.
  int scrollX = 0, scrollY = 0;
};

// panels.cpp
std::map<int, Panel>& Panels();
Panel* FindPanel(int handle);
Control* FindControl(int panel, int control);
const ProgramInterface& Program();
HFONT ControlFont();

// The program's events go through the core (platform/events.h).
using platform_core::SendCtrlEvent;
using platform_core::SendPanelEvent;
void DropFiles(int panel, std::vector<std::string> files);
// The program's callbacks see a key before the control does; true when the
// key was taken (the message loop then passes it on no further).
bool PreTranslateKey(MSG& msg);
void DiscardAllPanels();

// A timer control's id among its window's timers: kTimerBase + the control's id.
constexpr UINT_PTR kTimerBase = 0x1000;
// The panel whose window this is (0: none), and the panel and control that a
// child window stands for (the edit inside a number box too; control 0: the
// window itself).
int PanelOf(HWND window);
bool OwnerOfWindow(HWND child, int* panel, int* control);
std::string TextOfWindow(HWND window);

// controls.cpp
void BuildControl(int handle, Panel& p, const ControlDef& d);
// A number given to a number box, brought into its range.
long long Clamped(const Control& c, long long v);

// layout.cpp
// The definitions' sizes and places are at 96 dpi: in a window they are
// scaled by its dpi (the font grows with it); Unscaled is the way back.
int Scaled(HWND window, int v);
int Unscaled(HWND window, int v);
// Every control at its definition's place in the window's dpi now (a window
// moved to a screen of another scale).
void PlaceControls(Panel& p);
// A resizable window's controls follow its client size.
void FollowWindowSize(Panel& p);
// A window larger than the screen: its scroll bars for the client size now,
// a move of its content along one bar (SB_HORZ or SB_VERT), the place a
// scroll bar's request asks for, and the window's outer size for its
// definition, *style gaining the bars it needs.
void UpdateScrollBars(Panel& p);
void ScrollTo(Panel& p, int bar, int to);
int ScrollRequest(Panel& p, int bar, WORD request);
SIZE OuterSize(const PanelDef& def, UINT dpi, DWORD* style);

// keyboard.cpp
bool Held(int key);  // the key is down now
// Tab visits the window's controls in the order they stand on screen.
void OrderTabStops(Panel& p);
// The control that takes the focus when the window opens.
HWND FirstFocus(const Panel& p);
// A key press that is one of the window definition's shortcuts acts and gives
// true; the key goes no further then.
bool RunShortcut(int panel, const MSG& msg);

// layout.cpp
// Scrolls a window that the screen cannot hold so that the child shows whole.
void ScrollIntoView(Panel& p, HWND child);

// tooltips.cpp
// The control's tool in its panel's tooltip window, for what it has to tell
// now (a shortened message's whole text, its shortcut keys); none when nothing.
void UpdateTooltip(Panel& p, Control& c);
// A text message shows c.text fitted to its size (the core's rule).
void ShowMessageText(Panel& p, Control& c);

// tables.cpp
bool HasCell(const Control& c, Point cell);
// The table is drawn again once the callback that changed it is done.
void Redraw(Control& c);

// cells.cpp
// Ends a cell's edit as the core's rules say (keep: the typed text may be
// taken; enter: the user pressed Enter); false when the editor stays open.
bool EndEdit(int panel, Control& c, bool keep, bool enter = false);
// Opens the editor on a cell, its text replaced by `typed` where given.
void BeginEdit(int panel, Control& c, int column, int row, const std::wstring* typed);
// The editor's text changed: taken back where the rules refuse it, marked
// where a number is out of the range.
void EditorTextChanged(int panel, Control& c);
// A character typed on a table (not in its cell editor) starts the edit of
// the active cell with that character; false when there is no cell to edit.
bool TypeIntoTable(int panel, Control& c, wchar_t ch);
HWND MakeTable(int panel, Panel& p, const ControlDef& d);
bool TableNotify(int panel, Panel& p, const NMHDR* n, LRESULT* result);
// The text messages that count a table's rows ("12 / 255") show its count now.
void ShowRowCounts(Panel& p, int table);
int SetFirstVisibleRow(Control& c, int row);
int GetFirstVisibleRow(Control& c, int* row);
int GetTableRunState(Control& c, int* state);

}  // namespace win32
