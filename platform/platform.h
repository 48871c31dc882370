#pragma once
// The run-time platform: windows, dialogs, the timer, serial ports, files and
// the settings store, as the rest of TALVORN uses them; this is its one public
// header (platform_testing.h adds the test seams, program.h what it asks of
// the program). Behind it, a toolkit-free core in platform/ holds what is the
// same on every system (the one-at-a-time gate, the COM input queue, the
// dialogs' test answers, the cells' rules, the Tab order, the controls'
// following of a window's size), and two backends beside each other only
// draw, run the message loop and call the system: platform/qt/ on Linux
// (qt/qt_internal.h) and platform/win32/ on Windows (win32/win32_internal.h).
// Everything runs on the one UI thread.
//
// Start and stop
//   InitPlatform          bring the platform up (creates the application object)
//   ClosePlatform         take it down again
//   RunUserInterface      dispatch callbacks, one at a time, until QuitUserInterface
//   QuitUserInterface     make RunUserInterface return the given value
// Without windows (a command-line program)
//   InitPlatformWithoutWindows   bring up serial ports, tickers and files, no display needed
//   StartTicker / StopTicker     a timer of no window
//   InstallInterruptCallback     Ctrl+C or SIGTERM runs a callback instead of ending the process
// Windows (panels) and controls
//   LoadPanel             create a window from the program's window definitions
//   DisplayPanel / HidePanel / DiscardPanel / GetPanelAttribute
//   SetCtrlVal / GetCtrlVal             a control's value in its own type
//   SetCtrlAttribute / GetCtrlAttribute dimmed, timer enabled, value, table state
//   SetActiveCtrl         move the keyboard focus to a control
//   GetActiveCtrl         the control that has the keyboard focus
//   SetCharacterFilter    the characters that the user may put into a control's text
//   InstallCtrlCallback   replace the callback that a control's definition names
//   InstallPanelCallback  replace the callback that a window's definition names
//   SetPanelAttribute     a window's title
//   DroppedFiles          the files of the EVENT_FILES_DROPPED being handled
//   PostDeferredCall      run a routine once the event loop has handled what is pending
// One program per user
//   HandOverToRunningProgram  a later start gives its argument to the program running already
// Tables (cells are (column, row), both from 1)
//   InsertTableRows / DeleteTableRows / GetNumTableRows
//   SetTableCellVal / GetTableCellVal / Get/SetActiveTableCell / GetTableSelection
//   GetTableSelectedRows  the rows that hold a selected cell
//   SetTableCellMark      a cell shown as marked (a background colour) with a tooltip
// Key-press event data
//   GetKeyPressEventVirtualKey / GetKeyPressEventCharacter / KeyPressEventIsLeadByte
//   GetKeyPressEventChord  Ctrl with a letter (Ctrl+Z, Ctrl+Shift+Z, ...)
// Clipboard
//   GetClipboardText      the text on the clipboard
// Dialogs (modal)
//   MessagePopup / ConfirmPopup / FileSelectPopup
//   DismissibleConfirmPopup  a yes/no question that Escape leaves unanswered
//   CautiousConfirmPopup     a yes/no question whose default button is "Nu"
//   GenericMessagePopup   a question with three buttons of the program's words
//   ListSelectPopup       a list of lines, one of which the user may choose
// Serial ports (numbered from 1; a number maps to a device path)
//   SetComPortDevice      register the device path of a port number
//   OpenCom / OpenComConfig / CloseCom   a port held for this process alone (the device locked)
//   LastComErrorText      the system's reason why the last open failed
//   InstallComCallback    run a routine when the event character has arrived
//   ComWrt / ComRd / GetInQLen / FlushInQ / FlushOutQ
//   ComRdWaiting          everything received and not yet read, as one chunk
// Files and settings
//   GetProjectDir / GetDocumentsDir / FileExists / OpenDocument
//   ReadFileBytes         a regular file into memory, up to a limit
//   WriteFileAtomically   a whole file, replacing the target only once all of it is on disk
//   LastFileErrorText     the system's reason for the last failed file operation
//   AppDataFolder / MakeFolder   the program's own data folder; a folder made with its parents
//   WritePrivateFileAtomically / MakePrivateFolder   the same, for its owner's eyes only
//   WritePrivateFileNew   a whole new file for its owner's eyes only, never over another
//   RegReadString / RegWriteString
//
// One at a time: no timer tick and no serial notification is dispatched while
// another callback (or a modal dialog it opened) is still running. Such
// notifications are deferred and delivered once the running callback has
// returned; received bytes are kept in the port's input queue meanwhile.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// ---- results ---------------------------------------------------------------

// What the operations below return when they fail. Success is PLAT_OK (0) or a
// count, as each operation says.
enum PlatformResult : int {
  PLAT_OK = 0,
  PLAT_ERR_FAILED = -1,         // does not apply: wrong kind of control or attribute, a
                                // cell or row that does not exist, a value refused
  PLAT_ERR_NO_DEFINITION = -2,  // no window definition for that resource and number
  PLAT_ERR_PORT_NOT_OPEN = -3,  // no open port with that number
  PLAT_ERR_WRITE_FAILED = -4,   // the port's device is gone
  PLAT_ERR_OPEN_FAILED = -6,    // the port could not be opened or configured
  PLAT_ERR_PORT_DENIED = -7,    // this user may not open the port's device
  PLAT_ERR_PORT_BUSY = -8,      // another program holds the port
  PLAT_ERR_FILE = -10,          // a file could not be opened, read or written:
                                // LastFileErrorText() says why
  PLAT_ERR_FILE_EXISTS = -11,   // a new file's name is taken: nothing was written
  PLAT_ERR_BAD_HANDLE = -42,    // no such panel or control
};

// ---- callbacks -------------------------------------------------------------

using CtrlCallbackPtr = int (*)(int panel, int control, int event, void* callbackData,
                                int eventData1, int eventData2);
using PanelCallbackPtr = int (*)(int panel, int event, void* callbackData, int eventData1,
                                 int eventData2);
using ComCallbackPtr = void (*)(int portNumber, int eventMask, void* callbackData);

enum Event : int {
  EVENT_COMMIT = 1,
  EVENT_VAL_CHANGED = 2,
  EVENT_KEYPRESS = 7,
  EVENT_GOT_FOCUS = 8,
  EVENT_LOST_FOCUS = 9,
  EVENT_CLOSE = 11,
  EVENT_TIMER_TICK = 20,
  EVENT_FILES_DROPPED = 21,  // to a window's drop callback (PanelDef::dropCallback)
  // To a table's callback, at the key that takes the number typed in a numeric
  // cell (row eventData1, column eventData2) outside its column's range: the
  // typed text stays for the user to mend, and the cell keeps its value unless
  // the text comes back into the range before the edit ends.
  EVENT_VAL_REFUSED = 22,
};

// Virtual keys, as GetKeyPressEventVirtualKey gives them; 0 is a character key.
enum VirtualKey : int {
  VKEY_DELETE = 0x100,
  VKEY_BACKSPACE = 0x200,
  VKEY_ESCAPE = 0x300,
  VKEY_TAB = 0x400,
  VKEY_ENTER = 0x500,
  VKEY_UP = 0x600,
  VKEY_DOWN = 0x700,
  VKEY_LEFT = 0x800,
  VKEY_RIGHT = 0x900,
  VKEY_PAGE_UP = 0xA00,
  VKEY_PAGE_DOWN = 0xB00,
  VKEY_HOME = 0xC00,
  VKEY_END = 0xD00,
  VKEY_INSERT = 0xE00,
  VKEY_OTHER = 0xF00,  // any other key without a character (function keys, ...)
};

// ---- start and stop --------------------------------------------------------

// Returns 1 on success, 0 when there is no window system to show windows on
// (nothing is created then). Reuses an application object that already exists
// (tests create their own). What Qt draws itself in the dialogs (the file
// dialog's labels, the standard buttons) is in Romanian from then on.
int InitPlatform(int argc, char** argv);
// Discards every window, closes every port and forgets deferred events; the
// application object stays.
void ClosePlatform();
// Dispatches callbacks until QuitUserInterface; returns the value given to it.
int RunUserInterface();
void QuitUserInterface(int value);

// ---- without windows ---------------------------------------------------------

// For a program that shows no window: the application object is a plain
// QCoreApplication, so no display is needed; windows and dialogs must not be
// used. Serial ports, files, RunUserInterface and the gate work as with
// windows. Returns 1. Reuses an application object that already exists.
int InitPlatformWithoutWindows(int argc, char** argv);

using TickCallbackPtr = void (*)(void* callbackData);
// Calls the callback every interval through the gate (a tick that falls due
// while a callback runs is skipped). Returns the ticker's handle (> 0), or
// PLAT_ERR_FAILED without an application object or with a bad interval.
int StartTicker(double intervalSeconds, TickCallbackPtr callback, void* callbackData);
// PLAT_OK; PLAT_ERR_FAILED for an unknown handle. No tick comes after it.
int StopTicker(int ticker);

using InterruptCallbackPtr = void (*)(void* callbackData);
// From now on Ctrl+C (SIGINT), SIGTERM and SIGHUP do not end the process: the event
// loop runs the callback instead, through the gate. PLAT_OK, or
// PLAT_ERR_FAILED where the signals cannot be caught (they keep their usual effect).
int InstallInterruptCallback(InterruptCallbackPtr callback, void* callbackData);

// ---- windows and controls --------------------------------------------------

// The program's window definitions (platform/program.h) are named by a resource
// ("TALVORN.uir") and a panel number. Returns a handle (> 0), or
// PLAT_ERR_NO_DEFINITION when the resource or the number is unknown (nothing
// is created then).
int LoadPanel(int parentPanel, const char* resource, int panelNumber);
// Each gives PLAT_OK, or PLAT_ERR_BAD_HANDLE for an unknown panel (nothing
// changes). A discarded panel's handle is unknown from then on and its window
// gets no more events.
int DisplayPanel(int panel);
int HidePanel(int panel);
int DiscardPanel(int panel);
// ATTR_TITLE or ATTR_VISIBLE of a panel: PLAT_OK; PLAT_ERR_BAD_HANDLE for an
// unknown panel, PLAT_ERR_FAILED for another attribute (*value untouched then).
int GetPanelAttribute(int panel, int attribute, int* value);
int GetPanelAttribute(int panel, int attribute, std::string* value);
// ATTR_TITLE: PLAT_OK; PLAT_ERR_BAD_HANDLE for an unknown panel, PLAT_ERR_FAILED
// for another attribute (nothing changes then).
int SetPanelAttribute(int panel, int attribute, const std::string& value);
// During a drop callback: the local files dropped, in the order the desktop
// gave them (at least one); empty at any other time.
std::vector<std::string> DroppedFiles();
// Runs callback(callbackData) from the event loop, through the one-at-a-time
// gate like every callback: after the running callback (if any) has returned.
using DeferredCallPtr = void (*)(void* callbackData);
void PostDeferredCall(DeferredCallPtr callback, void* callbackData);

// With another copy of the program running for this user, gives it `argument`
// (a file's path, "" for none) and returns 1: this copy should end. Otherwise
// returns 0, and from then on the arguments that later starts give arrive
// here: callback(argument, callbackData), through the gate, once the windows
// shown have come to the front. Where the user has no private runtime folder
// ($XDG_RUNTIME_DIR unset) it returns 0 and takes nothing: every start runs
// alone. ClosePlatform stops taking them.
using HandOverCallbackPtr = void (*)(const char* argument, void* callbackData);
int HandOverToRunningProgram(const std::string& argument, HandOverCallbackPtr callback,
                             void* callbackData);

enum Attribute : int {
  ATTR_DIMMED = 1,             // int: 1 = unavailable (greyed, no events at all)
  ATTR_ENABLED = 2,            // int: timer running
  ATTR_CTRL_VAL = 3,           // the value, as with SetCtrlVal
  ATTR_FIRST_VISIBLE_ROW = 4,  // int: table row shown at the top
  ATTR_TABLE_RUN_STATE = 5,    // int: 0 selecting cells, 1 editing a cell's text
  ATTR_INTERVAL = 6,           // double: timer interval in seconds
  ATTR_TITLE = 7,              // panels, string: the window's title
  ATTR_VISIBLE = 8,            // panels, int: 1 = shown on screen
};
enum TableRunState : int { VAL_SELECT_STATE = 0, VAL_EDIT_STATE = 1 };

// Values and attributes give PLAT_OK; PLAT_ERR_BAD_HANDLE for an unknown panel
// or control; PLAT_ERR_FAILED when the control has no value or attribute of that
// type (a number asked of a label, a timer interval of a button, a row that the
// table does not have). On failure the control and the out-argument are left
// as they were. A number set into a numeric control is brought into its range.
int SetCtrlVal(int panel, int control, int value);
int SetCtrlVal(int panel, int control, double value);
int SetCtrlVal(int panel, int control, const std::string& text);  // UTF-8
inline int SetCtrlVal(int panel, int control, const char* text) {
  return SetCtrlVal(panel, control, std::string(text));
}
int GetCtrlVal(int panel, int control, int* value);
int GetCtrlVal(int panel, int control, unsigned* value);
int GetCtrlVal(int panel, int control, double* value);
int GetCtrlVal(int panel, int control, std::string* text);

int SetCtrlAttribute(int panel, int control, int attribute, int value);
int SetCtrlAttribute(int panel, int control, int attribute, double value);
int GetCtrlAttribute(int panel, int control, int attribute, int* value);
int GetCtrlAttribute(int panel, int control, int attribute, double* value);
// PLAT_OK, or PLAT_ERR_BAD_HANDLE for an unknown panel or control (or a timer,
// which takes no focus); nothing changes then. A window behind another is not
// brought forward: the control has the focus when the window comes back.
int SetActiveCtrl(int panel, int control);
// The control that has the window's keyboard focus (a table also while one of
// its cells is edited; for a window behind another, the one it will give the
// focus to) into *control, 0 when none has it. PLAT_OK, or
// PLAT_ERR_BAD_HANDLE for an unknown panel (*control untouched then).
int GetActiveCtrl(int panel, int* control);
// From then on the user's editing of a text box, or of a table's text cells,
// is refused whole, typed or pasted, when it would put in a character for which
// accepts gives false (a code point); the text stays as it was. The program's
// own SetCtrlVal and SetTableCellVal are not filtered; nullptr accepts every
// character again. PLAT_OK; PLAT_ERR_BAD_HANDLE for an unknown panel or
// control, PLAT_ERR_FAILED for a control without text (nothing changes then).
int SetCharacterFilter(int panel, int control, bool (*accepts)(char32_t));
int InstallCtrlCallback(int panel, int control, CtrlCallbackPtr callback, void* callbackData);
int InstallPanelCallback(int panel, PanelCallbackPtr callback, void* callbackData);

// ---- tables ----------------------------------------------------------------

struct Point {
  int x;  // column, from 1
  int y;  // row, from 1
};
inline Point MakePoint(int column, int row) { return Point{column, row}; }
struct Rect {
  int top, left, height, width;
};

// Each gives PLAT_OK; PLAT_ERR_BAD_HANDLE when the control is not a table (the
// cell operations give PLAT_ERR_FAILED then); PLAT_ERR_FAILED for a cell, row
// or count that the table does not have. On failure the table and the
// out-argument are left as they were: rows that do not exist are never touched.
// position -1 appends after the last row; cellType -1 uses each column's type.
int InsertTableRows(int panel, int control, int position, int count, int cellType);
int DeleteTableRows(int panel, int control, int firstRow, int count);
int GetNumTableRows(int panel, int control, int* rows);
// A numeric column holds whole numbers. Its definition's range limits what the
// user types (a number outside it is refused as it is typed); a value that the
// program puts there is kept and shown as given, also outside the range.
int SetTableCellVal(int panel, int control, Point cell, long long value);
int SetTableCellVal(int panel, int control, Point cell, const std::string& text);
int GetTableCellVal(int panel, int control, Point cell, long long* value);
int GetTableCellVal(int panel, int control, Point cell, std::string* text);
int GetActiveTableCell(int panel, int control, Point* cell);  // {0,0} when none
int SetActiveTableCell(int panel, int control, Point cell);
// Height 0: nothing selected. A plain click (or arrow key) only makes a cell
// active; a selection is what the user drags over, Shift- or Ctrl-clicks, or
// extends with Shift and the arrows.
int GetTableSelection(int panel, int control, Rect* selection);
// The rows that hold at least one selected cell, from 1 in increasing order;
// empty when nothing is selected (a cell that is only active is not selected).
// The selection need not be one block: Ctrl-clicks select rows apart.
int GetTableSelectedRows(int panel, int control, std::vector<int>* rows);
// Marked: the cell's background is coloured and tooltip is shown over it;
// unmarked: the plain cell without a tooltip. The value stays as it was and
// no event is sent.
int SetTableCellMark(int panel, int control, Point cell, int marked, const std::string& tooltip);

// ---- key-press event data (the eventData2 of EVENT_KEYPRESS) ---------------

int GetKeyPressEventVirtualKey(int eventData2);
// The typed character as a Unicode code point (0 for special keys).
int GetKeyPressEventCharacter(int eventData2);
// Always 0: characters reach the program whole, never as double-byte halves.
int KeyPressEventIsLeadByte(int eventData2);
// For Ctrl (or Ctrl and Shift) with a letter: the upper-case letter, plus
// KEY_CHORD_SHIFT when Shift was held; 0 for every other key. The virtual key
// of such a press is VKEY_OTHER.
enum KeyChord : int { KEY_CHORD_SHIFT = 0x100 };
int GetKeyPressEventChord(int eventData2);

// ---- clipboard -------------------------------------------------------------

// The clipboard's plain text as UTF-8 ("" when it holds none).
std::string GetClipboardText();

// ---- dialogs ---------------------------------------------------------------

// Modal: each returns once the user has answered; no other callback runs meanwhile.
int MessagePopup(const char* title, const char* message);  // 0
int ConfirmPopup(const char* title, const char* message);  // nonzero = yes, 0 = no
// The same question with the same two buttons, "Da" and "Nu"; Escape and the
// box's close button leave it unanswered instead of answering "Nu".
enum ConfirmAnswer : int { CONFIRM_DISMISSED = -1, CONFIRM_NO = 0, CONFIRM_YES = 1 };
int DismissibleConfirmPopup(const char* title, const char* message);
// As ConfirmPopup, with "Nu" as the default button: Enter answers "Nu". For
// the questions whose "Da" stops or destroys something.
int CautiousConfirmPopup(const char* title, const char* message);
// Asks with three buttons, labelled by the program, left to right; returns
// the number of the button pressed (1, 2 or 3). Escape and the box's close
// button answer 3, the way out.
int GenericMessagePopup(const char* title, const char* message, const char* button1,
                        const char* button2, const char* button3);
// Shows the lines under the message, the first one selected; the user chooses
// one with chooseButton (the default button), Enter or a double click. Returns
// the chosen line's index from 0, or -1 when the box was closed without a
// choice ("Inchide", Escape, the close button) or there are no lines.
int ListSelectPopup(const char* title, const char* message, const std::vector<std::string>& lines,
                    const char* chooseButton);
// Returns 0 when nothing was chosen (*chosenPath is untouched then), 1 for an
// existing file, 2 for a new one.
int FileSelectPopup(const char* startLocation, const char* defaultPattern, const char* typeList,
                    const char* title, int buttonCode, int restrictDirectory, int restrictExtension,
                    int allowCancel, int allowMakeDirectory, std::string* chosenPath);

// ---- serial ports ----------------------------------------------------------

void SetComPortDevice(int port, const std::string& devicePath);
std::string ComPortDevice(int port);

// Every operation on a port number that is not open gives PLAT_ERR_PORT_NOT_OPEN
// and changes nothing.
// PLAT_OK, or why the port could not be opened (it is not open then):
// PLAT_ERR_PORT_DENIED, PLAT_ERR_PORT_BUSY (another program holds the device,
// whatever path it took and whoever runs it: the lock is the device's and holds
// against root too), or PLAT_ERR_OPEN_FAILED for any other reason, a device that
// takes no such settings included. An empty deviceName uses the path registered
// with SetComPortDevice; a relative path is taken from the current folder.
int OpenCom(int port, const char* deviceName);
int OpenComConfig(int port, const char* deviceName, long baudRate, int parity, int dataBits,
                  int stopBits, int inputQueueSize, int outputQueueSize);
// The system's reason why the last OpenCom or OpenComConfig failed ("No such
// file or directory", "Device or resource busy", ...); empty after a success.
std::string LastComErrorText();
int CloseCom(int port);                   // PLAT_OK; the port's queued bytes are dropped
enum ComEvent : int { LWRS_RXFLAG = 2 };  // the event character has arrived
int InstallComCallback(int port, int eventMask, int notifyCount, int eventCharacter,
                       ComCallbackPtr callback, void* callbackData);
// The count written, or PLAT_ERR_WRITE_FAILED once the device is gone (an
// unplugged adapter): the port then stays useless until it is closed.
int ComWrt(int port, const char* buffer, int count);
// The count read (0 when nothing is queued); never waits.
int ComRd(int port, char* buffer, int count);
int GetInQLen(int port);  // the count of received bytes not yet read
// Every byte received and not yet read (GetInQLen's count, read with ComRd);
// empty when nothing is queued or the port is not open. Never waits.
std::vector<unsigned char> ComRdWaiting(int port);
int FlushInQ(int port);   // PLAT_OK; received bytes not yet read are dropped
int FlushOutQ(int port);  // PLAT_OK

// ---- files, settings, help -------------------------------------------------

std::string GetProjectDir();
// The user's documents folder ($XDG_DOCUMENTS_DIR, by default ~/Documents), or
// the home folder when that folder does not exist.
std::string GetDocumentsDir();
// 1 when path names a file (its size into *size, when size is given), 0 when it
// names nothing or a folder; *size is untouched then.
int FileExists(const std::string& path, long long* size);
// PLAT_OK with the size and the time of the last change to the content
// (milliseconds since 1970), or PLAT_ERR_FILE (LastFileErrorText says why)
// with both untouched.
int GetFileStamp(const std::string& path, long long* size, long long* modifiedMs);
// Reads the file into *bytes, at most `limit` bytes of it (give one byte more
// than the largest file the caller takes, to see a larger one). PLAT_OK, or
// PLAT_ERR_FILE when it cannot be opened or read, or is no regular file (a
// folder, a device, a FIFO: never waited on) (LastFileErrorText says why);
// *bytes is untouched then.
int ReadFileBytes(const std::string& path, std::vector<unsigned char>* bytes, std::size_t limit);
// Writes count bytes as the whole content of path: into a temporary file beside
// it, renamed over the target only after every byte is known to be on disk. A
// new file is readable and writable by its owner alone (0600); a file that is
// there keeps its mode. PLAT_OK, or PLAT_ERR_FILE (LastFileErrorText says why)
// with the target as it was.
int WriteFileAtomically(const std::string& path, const unsigned char* data, std::size_t count);
// As WriteFileAtomically, the file readable and writable by its owner alone
// (0600) from its first byte even where it replaces one that was not: for the
// program's own files (backups).
int WritePrivateFileAtomically(const std::string& path, const unsigned char* data,
                               std::size_t count);
// As WritePrivateFileAtomically, but the name is only claimed, never taken
// over: the whole content goes to disk under a temporary name, which then
// takes `path` in one step that fails when a file of that name is there
// (another program may have claimed it a moment before). PLAT_OK;
// PLAT_ERR_FILE_EXISTS when the name is taken (nothing is left behind);
// PLAT_ERR_FILE (LastFileErrorText says why).
int WritePrivateFileNew(const std::string& path, const unsigned char* data, std::size_t count);
// The system's reason for the last file operation that gave PLAT_ERR_FILE: in
// Romanian for the common ones ("Nu exista un astfel de fisier sau folder",
// "Permisiune refuzata", "Nu mai este spatiu liber pe disc", ...), otherwise
// in the system's words.
std::string LastFileErrorText();
// Shows a document with the desktop's viewer (xdg-open on Linux); does not
// wait for it. PLAT_OK once the viewer has started, PLAT_ERR_FAILED when there
// is none or it could not be started.
int OpenDocument(const std::string& path);
// The folder where the program keeps its own data ($XDG_DATA_HOME/talvorn on
// Linux, by default ~/.local/share/talvorn); it may not exist yet.
std::string AppDataFolder();
// Makes the folder and its missing parents. PLAT_OK (also when it is there
// already), or PLAT_ERR_FILE (LastFileErrorText says why).
int MakeFolder(const std::string& path);
// As MakeFolder, and the folder (also one that was there) kept to its owner
// alone (0700). PLAT_ERR_FILE when it cannot be made or restricted.
int MakePrivateFolder(const std::string& path);

enum RegistryRoot : int { REGKEY_HKLM = 2 };
// Reads a string value into buffer (at most bufferSize bytes with its terminating
// null). *realSize receives the stored size with the null. PLAT_OK, or
// PLAT_ERR_FAILED for a missing value or one longer than the buffer, which
// leaves the buffer as it was.
int RegReadString(int root, const char* key, const char* valueName, char* buffer, int bufferSize,
                  int* realSize);
// PLAT_OK, or PLAT_ERR_FAILED when the store cannot be written.
int RegWriteString(int root, const char* key, const char* valueName, const char* text);
