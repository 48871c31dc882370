// The Win32 platform's windows on a display, where Windows needs code of its
// own to behave as the Qt platform does: Tab visits the controls in the order
// they stand on screen, the window definitions' keys act, typing on a table
// edits its active cell, the program's key callbacks see Delete and the Ctrl
// chords, and a window larger than the screen scrolls. Real windows under
// wine; keys are posted to the focused window as the keyboard would send them.
// A later start of the real talvorn.exe hands its file to this program.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "platform/program.h"

namespace {

std::vector<std::string> g_events;

int RecordControl(int /*panel*/, int control, int event, void*, int /*data1*/, int data2) {
  std::string e = std::to_string(control) + ":" + std::to_string(event);
  if (event == EVENT_KEYPRESS) {
    e += " key " + std::to_string(GetKeyPressEventVirtualKey(data2)) + " chord " +
         std::to_string(GetKeyPressEventChord(data2)) + " char " +
         std::to_string(GetKeyPressEventCharacter(data2));
  }
  if (event != EVENT_GOT_FOCUS && event != EVENT_LOST_FOCUS) g_events.push_back(e);
  return 0;
}

int RecordPanel(int /*panel*/, int event, void*, int /*data1*/, int /*data2*/) {
  if (event == EVENT_CLOSE) g_events.push_back("close");
  return 0;
}

CtrlCallbackPtr ResolveCtrl(const char* name) {
  return std::string(name) == "record" ? RecordControl : nullptr;
}
PanelCallbackPtr ResolvePanel(const char* name) {
  return std::string(name) == "recordPanel" ? RecordPanel : nullptr;
}

// Controls defined in another order than they stand: two columns, a table
// under the first, a button that Tab passes over.
const PanelDef kKeys{
    .number = 1,
    .constant = "KEYS",
    .title = "Taste",
    .width = 420,
    .height = 300,
    .callback = "recordPanel",
    .controls =
        {
            {.id = 1,
             .constant = "JOS",
             .kind = ControlKind::CommandButton,
             .text = "Jos",
             .x = 10,
             .y = 100,
             .width = 100,
             .height = 25,
             .callback = "record"},
            {.id = 2,
             .constant = "SUS",
             .kind = ControlKind::CommandButton,
             .text = "Sus",
             .x = 10,
             .y = 10,
             .width = 100,
             .height = 25,
             .callback = "record"},
            {.id = 3,
             .constant = "NUME",
             .kind = ControlKind::String,
             .text = "Nume",
             .x = 200,
             .y = 30,
             .width = 150,
             .height = 22,
             .callback = "record",
             .shortcut = "Ctrl+L"},
            {.id = 4,
             .constant = "CAUTA",
             .kind = ControlKind::CommandButton,
             .text = "Cauta",
             .x = 200,
             .y = 100,
             .width = 100,
             .height = 25,
             .callback = "record",
             .shortcut = "F3"},
            {.id = 5,
             .constant = "TABEL",
             .kind = ControlKind::Table,
             .x = 10,
             .y = 150,
             .width = 170,
             .height = 120,
             .callback = "record",
             .columns = {{"Nr", CellKind::Numeric, 1, 255, 40},
                         {"Nume", CellKind::String, 0, 0, 100}}},
            {.id = 6,
             .constant = "OCOLIT",
             .kind = ControlKind::CommandButton,
             .text = "Ocolit",
             .x = 10,
             .y = 50,
             .width = 100,
             .height = 25,
             .callback = "record",
             .tabStop = false},
        },
    .closeKeys = "Ctrl+W",
    .shortcuts = {{"F1", "record"}, {"Ctrl+S", "record"}},
};

// Taller and wider than any screen of the tests.
const PanelDef kLarge{
    .number = 2,
    .constant = "LARGE",
    .title = "Mare",
    .width = 900,
    .height = 3000,
    .callback = "recordPanel",
    .controls = {{.id = 1,
                  .constant = "SUS",
                  .kind = ControlKind::CommandButton,
                  .text = "Sus",
                  .x = 10,
                  .y = 10,
                  .width = 100,
                  .height = 25},
                 {.id = 2,
                  .constant = "JOS",
                  .kind = ControlKind::CommandButton,
                  .text = "Jos",
                  .x = 780,
                  .y = 2960,
                  .width = 100,
                  .height = 25}},
};

const PanelDef* FindDef(const char*, int number) {
  return number == 1 ? &kKeys : number == 2 ? &kLarge : nullptr;
}

void Quit(void*) { QuitUserInterface(0); }

// Runs the event loop until what was posted before has been handled.
void Pump() {
  PostDeferredCall(Quit, nullptr);
  RunUserInterface();
}

void SetHeld(std::initializer_list<int> keys) {
  BYTE state[256] = {};
  for (int k : keys) state[k] = 0x80;
  SetKeyboardState(state);
}

// A key pressed and released on the window with the focus, with the
// modifiers held meanwhile.
void Press(UINT key, std::initializer_list<int> held = {}) {
  SetHeld(held);
  HWND focus = GetFocus();
  const bool alt = std::find(held.begin(), held.end(), VK_MENU) != held.end();
  PostMessageW(focus, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, 1);
  Pump();
  SetHeld({});
}

void Type(wchar_t ch) {
  PostMessageW(GetFocus(), WM_CHAR, ch, 1);
  Pump();
}

int Focused(int panel) {
  int control = -1;
  EXPECT_EQ(GetActiveCtrl(panel, &control), PLAT_OK);
  return control;
}

class Win32Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool initialised = false;
    if (!initialised) InitPlatform(0, nullptr);
    initialised = true;
    InstallProgram({FindDef, ResolveCtrl, ResolvePanel});
    g_events.clear();
  }
  void TearDown() override { ResetPlatformForTesting(); }

  int Show(int number) {
    const int panel = LoadPanel(0, "test.uir", number);
    EXPECT_GT(panel, 0);
    DisplayPanel(panel);
    Pump();
    return panel;
  }
};

// On a scaled screen (the prefix's LogPixels: 144 is 150 %) the definitions'
// sizes and places, at 96 dpi, grow with the font; at 100 % they are the
// definitions' own. TALVORN_EXPECT_SCALE names the scale the run is for, so
// a prefix that lost its setting fails instead of passing at 100 %.
TEST_F(Win32Windows, TheDefinitionsPlacesAreScaledByTheScreensDpi) {
  const double scale = ScreenScale();
  if (const char* expected = std::getenv("TALVORN_EXPECT_SCALE"))
    ASSERT_EQ(scale, std::atof(expected));
  const int panel = Show(1);
  auto scaled = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
  for (int id : {1, 3, 4, 5}) {
    const ControlDef& d = kKeys.controls[static_cast<std::size_t>(id - 1)];
    const Rect r = ControlRect(panel, id);
    EXPECT_EQ(r.left, scaled(d.x)) << d.constant;
    EXPECT_EQ(r.top, scaled(d.y)) << d.constant;
    EXPECT_EQ(r.width, scaled(d.width)) << d.constant;
    EXPECT_EQ(r.height, scaled(d.height)) << d.constant;
  }
  EXPECT_EQ(TableColumnWidth(panel, 5, 1), scaled(40));
  const Rect view = WindowViewRect(panel);
  EXPECT_EQ(view.width, scaled(kKeys.width));
  EXPECT_EQ(view.height, scaled(kKeys.height));
}

TEST_F(Win32Windows, TabVisitsTheControlsInTheOrderTheyStandOnScreen) {
  const int panel = Show(1);
  EXPECT_EQ(Focused(panel), 2) << "the window opens on its first control on screen";
  std::vector<int> visited;
  for (int i = 0; i < 5; ++i) {
    Press(VK_TAB);
    visited.push_back(Focused(panel));
  }
  // The first column top to bottom (the button without a stop passed over),
  // then the second; then round again.
  EXPECT_EQ(visited, (std::vector<int>{1, 5, 3, 4, 2}));
  Press(VK_TAB, {VK_SHIFT});
  EXPECT_EQ(Focused(panel), 4);
}

TEST_F(Win32Windows, TheDefinitionsKeysPressButtonsMoveTheFocusAndRunCommands) {
  const int panel = Show(1);
  Press(VK_F3);
  Press('L', {VK_CONTROL});
  EXPECT_EQ(Focused(panel), 3);
  Press(VK_F1);
  Press('S', {VK_CONTROL});
  Press('W', {VK_CONTROL});
  EXPECT_EQ(g_events, (std::vector<std::string>{"4:1", "0:1", "0:1", "close"}));

  // A dimmed button ignores its keys; keys with other modifiers are not its.
  g_events.clear();
  SetCtrlAttribute(panel, 4, ATTR_DIMMED, 1);
  Press(VK_F3);
  Press('S', {VK_CONTROL, VK_SHIFT});
  Press(VK_F1, {VK_CONTROL});
  for (const std::string& e : g_events) EXPECT_NE(e.rfind("4:1", 0), 0u) << e;
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "0:1"), 0);
}

TEST_F(Win32Windows, TypingOnATableEditsItsActiveCellAndKeysReachItsCallback) {
  const int panel = Show(1);
  InsertTableRows(panel, 5, -1, 2, -1);
  SetTableCellVal(panel, 5, MakePoint(2, 2), std::string("Ionescu"));
  SetActiveCtrl(panel, 5);
  SetActiveTableCell(panel, 5, MakePoint(2, 2));
  g_events.clear();

  Type(L'Ş');
  int state = -1;
  GetCtrlAttribute(panel, 5, ATTR_TABLE_RUN_STATE, &state);
  EXPECT_EQ(state, VAL_EDIT_STATE);
  Type(L'a');
  Press(VK_RETURN);
  std::string text;
  GetTableCellVal(panel, 5, MakePoint(2, 2), &text);
  EXPECT_EQ(text, "Şa") << "what was typed replaces the cell";
  GetCtrlAttribute(panel, 5, ATTR_TABLE_RUN_STATE, &state);
  EXPECT_EQ(state, VAL_SELECT_STATE);
  EXPECT_EQ(Focused(panel), 5);

  // Delete and the Ctrl chords reach the table's callback as key presses.
  g_events.clear();
  Press(VK_DELETE);
  Press('Z', {VK_CONTROL});
  Press('Z', {VK_CONTROL, VK_SHIFT});
  Press('C', {VK_CONTROL});
  Press('V', {VK_CONTROL});
  const std::string other = " key " + std::to_string(VKEY_OTHER) + " chord ";
  EXPECT_EQ(g_events, (std::vector<std::string>{
                          "5:7 key " + std::to_string(VKEY_DELETE) + " chord 0 char 0",
                          "5:7" + other + std::to_string('Z') + " char 0",
                          "5:7" + other + std::to_string('Z' | KEY_CHORD_SHIFT) + " char 0",
                          "5:7" + other + std::to_string('C') + " char 0",
                          "5:7" + other + std::to_string('V') + " char 0",
                      }));
}

TEST_F(Win32Windows, AShortcutKeepsWhatWasTypedInACell) {
  const int panel = Show(1);
  InsertTableRows(panel, 5, -1, 1, -1);
  SetActiveCtrl(panel, 5);
  SetActiveTableCell(panel, 5, MakePoint(2, 1));
  Type(L'X');
  Press('L', {VK_CONTROL});
  std::string text;
  GetTableCellVal(panel, 5, MakePoint(2, 1), &text);
  EXPECT_EQ(text, "X");
  EXPECT_EQ(Focused(panel), 3);
}

TEST_F(Win32Windows, AWindowLargerThanTheScreenScrollsToEveryControl) {
  const int panel = Show(2);
  HWND window = FindWindowW(L"TalvornPanel", L"Mare");
  ASSERT_TRUE(window);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT outer{};
  GetWindowRect(window, &outer);
  EXPECT_LE(outer.bottom - outer.top, work.bottom - work.top);
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  EXPECT_TRUE(style & WS_VSCROLL);

  // Scrolled to the end, the last control stands inside the client area.
  SendMessageW(window, WM_VSCROLL, SB_BOTTOM, 0);
  SendMessageW(window, WM_HSCROLL, SB_RIGHT, 0);
  RECT client{}, button{};
  GetClientRect(window, &client);
  GetWindowRect(GetDlgItem(window, 2), &button);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&button), 2);
  EXPECT_GE(button.top, 0);
  EXPECT_LE(button.bottom, client.bottom);
  EXPECT_GE(button.left, 0);
  EXPECT_LE(button.right, client.right);

  // Tab to a control out of sight brings it into sight.
  SendMessageW(window, WM_VSCROLL, SB_TOP, 0);
  SetActiveCtrl(panel, 1);
  Press(VK_TAB);
  ASSERT_EQ(Focused(panel), 2);
  GetWindowRect(GetDlgItem(window, 2), &button);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&button), 2);
  EXPECT_GE(button.top, 0);
  EXPECT_LE(button.bottom, client.bottom);
}

std::vector<std::string> g_handed;
void Handed(const char* argument, void*) { g_handed.push_back(argument); }

std::wstring WideOf(const std::string& s) {
  std::wstring w(s.size() + 1, L'\0');
  w.resize(MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), static_cast<int>(w.size())) -
           1);
  return w;
}

// `talvorn.exe ARGUMENT` started in `folder` beside this program: its exit
// status, or -1 when it kept running (it is ended then). This program's
// messages are handled meanwhile, as the running program's would be.
int SecondStart(const std::wstring& argument, const std::wstring& folder) {
  std::string exe = std::getenv("TALVORN_EXE") ? std::getenv("TALVORN_EXE") : "";
  if (!exe.empty() && exe[0] == '/') {  // a Linux path: the prefix's drive Z: is the root
    std::replace(exe.begin(), exe.end(), '/', '\\');
    exe = "Z:" + exe;
  }
  std::wstring command = L"\"" + WideOf(exe) + L"\"";
  if (!argument.empty()) command += L" \"" + argument + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                      &startup, &process)) {
    ADD_FAILURE() << "talvorn.exe did not start: " << exe;
    return -2;
  }
  const DWORD deadline = GetTickCount() + 30000;
  while (MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 100, QS_ALLINPUT) !=
             WAIT_OBJECT_0 &&
         GetTickCount() < deadline) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  DWORD status = 0;
  if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    status = static_cast<DWORD>(-1);
  } else {
    GetExitCodeProcess(process.hProcess, &status);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

TEST_F(Win32Windows, ALaterStartHandsItsFileToTheRunningProgramAndEnds) {
  g_handed.clear();
  ASSERT_EQ(HandOverToRunningProgram("", Handed, nullptr), 0) << "this program runs first";
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + L"talvorn_handover_\u015etefan";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::string folderUtf8 = [&] {
    std::string s(4 * folder.size() + 1, '\0');
    s.resize(WideCharToMultiByte(CP_UTF8, 0, folder.c_str(), -1, s.data(),
                                 static_cast<int>(s.size()), nullptr, nullptr) -
             1);
    return s;
  }();

  EXPECT_EQ(SecondStart(L"C:\\Baze\\Stefanescu-\u015etefan.mss", folder), 0);
  EXPECT_EQ(SecondStart(L"Bloc 3.mss", folder), 0);  // taken from its own folder
  EXPECT_EQ(SecondStart(L"", folder), 0);
  Pump();
  EXPECT_EQ(g_handed, (std::vector<std::string>{"C:\\Baze\\Stefanescu-Ştefan.mss",
                                                folderUtf8 + "\\Bloc 3.mss", ""}));
  RemoveDirectoryW(folder.c_str());
}

}  // namespace
