// The test seams that drive the windows as a user does, on the Win32 API:
// keys and clicks posted as the system posts them and pumped through the
// platform's own message handling (the program's key callbacks first, then the
// controls'), drops handed to the window's drop handling, and what the windows
// show read back in the platform's terms.

// windows.h first, then the headers that build on it.
#include "platform/win32/win32_internal.h"

#include <commctrl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "platform/win32/testing_internal.h"
#include "platform/win32/win32_windows.h"

using namespace win32;

namespace {

std::wstring g_dataFolder;

}  // namespace

namespace win32_testing {

Control* ControlOf(int panel, int control) {
  Control* c = FindControl(panel, control);
  return c && c->window ? c : nullptr;
}

HWND WindowOf(int panel) {
  Panel* p = FindPanel(panel);
  return p ? p->window : nullptr;
}

bool IsTable(const Control* c) { return c && c->def->kind == ControlKind::Table; }

// Handles what the queue holds, as the platform's loop does, without waiting.
void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (PreTranslateKey(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The keyboard's state as the key's modifiers say, for GetKeyState while the
// key is handled.
void HoldModifiers(int modifiers) {
  BYTE state[256];
  GetKeyboardState(state);
  const auto set = [&](int vk, bool down) { state[vk] = down ? 0x80 : 0; };
  set(VK_SHIFT, modifiers & KEYMOD_SHIFT);
  set(VK_LSHIFT, modifiers & KEYMOD_SHIFT);
  set(VK_CONTROL, modifiers & KEYMOD_CTRL);
  set(VK_LCONTROL, modifiers & KEYMOD_CTRL);
  set(VK_MENU, modifiers & KEYMOD_ALT);
  set(VK_LMENU, modifiers & KEYMOD_ALT);
  SetKeyboardState(state);
}

// A key or a click is handled with what it sets off, as Qt's seams deliver
// input without running the loop: what the COM ports receive meanwhile waits
// for the test's next settle (taken in with it, a send started by a click
// had run to its 123rd line when the click returned).
void PumpInput() {
  HoldComInput(true);
  Pump();
  HoldModifiers(0);
  Pump();
  HoldComInput(false);
}

UINT VirtualKeyOf(int key) {
  switch (key) {
    case VKEY_DELETE: return VK_DELETE;
    case VKEY_BACKSPACE: return VK_BACK;
    case VKEY_ESCAPE: return VK_ESCAPE;
    case VKEY_TAB: return VK_TAB;
    case VKEY_ENTER: return VK_RETURN;
    case VKEY_UP: return VK_UP;
    case VKEY_DOWN: return VK_DOWN;
    case VKEY_LEFT: return VK_LEFT;
    case VKEY_RIGHT: return VK_RIGHT;
    case VKEY_PAGE_UP: return VK_PRIOR;
    case VKEY_PAGE_DOWN: return VK_NEXT;
    case VKEY_HOME: return VK_HOME;
    case VKEY_END: return VK_END;
    case VKEY_INSERT: return VK_INSERT;
    default: break;
  }
  if (key > 0x10000 && key <= 0x10000 + 24) return VK_F1 + (key - 0x10001);
  return 0;
}

void KeyTo(HWND target, int key, int modifiers) {
  if (!target) return;
  HoldModifiers(modifiers);
  const UINT down = (modifiers & KEYMOD_ALT) ? WM_SYSKEYDOWN : WM_KEYDOWN;
  const UINT up = (modifiers & KEYMOD_ALT) ? WM_SYSKEYUP : WM_KEYUP;
  if (const UINT vk = VirtualKeyOf(key)) {
    PostMessageW(target, down, vk, 1);
    PostMessageW(target, up, vk, 0xC0000001);
  } else if (key > 0) {
    // A letter with Ctrl is a chord: its key, which the translation turns
    // into the control character that controls expect.
    const bool chord = (modifiers & (KEYMOD_CTRL | KEYMOD_ALT)) && key < 0x80;
    if (chord) {
      const SHORT scan = VkKeyScanW(static_cast<wchar_t>(key));
      const UINT vk = scan == -1 ? 0 : (scan & 0xFF);
      PostMessageW(target, down, vk, 1);
      PostMessageW(target, up, vk, 0xC0000001);
    } else {
      std::wstring units;
      if (key > 0xFFFF) {
        const int v = key - 0x10000;
        units = {static_cast<wchar_t>(0xD800 + (v >> 10)),
                 static_cast<wchar_t>(0xDC00 + (v & 0x3FF))};
      } else {
        units = {static_cast<wchar_t>(key)};
      }
      // Space is a key of its own, as on a keyboard: buttons and check boxes
      // are pressed by the key, and the loop's translation makes its
      // character, once (posting the character too typed two spaces).
      if (key == ' ') {
        PostMessageW(target, WM_KEYDOWN, VK_SPACE, 0x00390001);
        PostMessageW(target, WM_KEYUP, VK_SPACE, 0xC0390001);
      } else {
        for (wchar_t unit : units) PostMessageW(target, WM_CHAR, unit, 1);
      }
    }
  }
  PumpInput();
}

void ClickAt(HWND target, int x, int y, int modifiers) {
  if (!target) return;
  HoldModifiers(modifiers);
  WPARAM keys = MK_LBUTTON;
  if (modifiers & KEYMOD_SHIFT) keys |= MK_SHIFT;
  if (modifiers & KEYMOD_CTRL) keys |= MK_CONTROL;
  SetFocus(target);
  PostMessageW(target, WM_LBUTTONDOWN, keys, MAKELPARAM(x, y));
  PostMessageW(target, WM_LBUTTONUP, keys & ~MK_LBUTTON, MAKELPARAM(x, y));
  PumpInput();
}

Rect RectOf(const RECT& r) { return Rect{r.top, r.left, r.bottom - r.top, r.right - r.left}; }

RECT CellRect(HWND list, Point cell) {
  RECT r{};
  r.top = cell.x - 1;
  r.left = LVIR_LABEL;
  if (!SendMessageW(list, LVM_GETSUBITEMRECT, cell.y - 1, reinterpret_cast<LPARAM>(&r)))
    return RECT{};
  return r;
}

std::string WindowText(HWND w) {
  const int length = GetWindowTextLengthW(w);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(w, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return Utf8(text);
}

}  // namespace win32_testing

using namespace win32_testing;

// ---- start and stop -------------------------------------------------------------------

bool StartTestPlatform(int& argc, char** argv) {
  // The program's data (backups) in a private folder, not the user's.
  std::error_code error;
  const auto folder = std::filesystem::temp_directory_path(error) /
                      ("talvorn-test-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(folder, error);
  g_dataFolder = folder.wstring();
  SetEnvironmentVariableW(L"LOCALAPPDATA", g_dataFolder.c_str());
  return InitPlatform(argc, argv) == 1;
}

void EndTestPlatform() {
  ResetPlatformForTesting();
  std::error_code error;
  if (!g_dataFolder.empty()) std::filesystem::remove_all(g_dataFolder, error);
}

// ---- driving the windows -------------------------------------------------------------

void PressKey(int panel, int control, int key, int modifiers) {
  HWND window = WindowOf(panel);
  if (!window) return;
  HWND focus = GetFocus();
  if (control == 0) {
    KeyTo(focus && (focus == window || IsChild(window, focus)) ? focus : window, key, modifiers);
    return;
  }
  Control* c = ControlOf(panel, control);
  if (!c) return;
  if (!(focus == c->window || (focus && IsChild(c->window, focus)) ||
        (c->buddy && focus == c->buddy))) {
    SetFocus(c->window);
    focus = GetFocus();
  }
  KeyTo(focus ? focus : c->window, key, modifiers);
}

void TypeText(int panel, int control, const std::string& utf8) {
  const std::wstring text = Wide(utf8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    int key = text[i];
    if (key >= 0xD800 && key < 0xDC00 && i + 1 < text.size())
      key = 0x10000 + ((key - 0xD800) << 10) + (text[++i] - 0xDC00);
    PressKey(panel, control, key);
  }
}

void Click(int panel, int control) {
  Control* c = ControlOf(panel, control);
  if (!c) return;
  RECT r{};
  GetClientRect(c->window, &r);
  ClickAt(c->window, (r.right - r.left) / 2, (r.bottom - r.top) / 2, KEYMOD_NONE);
}

void ClickCell(int panel, int control, Point cell, int modifiers) {
  Control* c = ControlOf(panel, control);
  if (!IsTable(c)) return;
  SendMessageW(c->window, LVM_ENSUREVISIBLE, cell.y - 1, FALSE);
  const RECT r = CellRect(c->window, cell);
  ClickAt(c->window, (r.left + r.right) / 2, (r.top + r.bottom) / 2, modifiers);
}

void SelectCells(int panel, int control, Point from, Point to) {
  ClickCell(panel, control, from);
  ClickCell(panel, control, to, KEYMOD_SHIFT);
}

void ClearActiveCell(int panel, int control) {
  Control* c = ControlOf(panel, control);
  if (!IsTable(c)) return;
  LVITEMW none{};
  none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(c->window, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
               reinterpret_cast<LPARAM>(&none));
  c->activeColumn = c->activeRow = 0;
  c->selection = {};
}

bool EditCell(int panel, int control, Point cell, const std::string& utf8) {
  Control* c = ControlOf(panel, control);
  const std::wstring text = Wide(utf8);
  if (!IsTable(c) || text.empty()) return false;
  ClickCell(panel, control, cell);
  TypeText(panel, control, utf8);
  if (!CellEditorOpen(panel, control)) return false;
  PressKey(panel, control, VKEY_ENTER);
  return SettleUntil([&] { return !CellEditorOpen(panel, control); }, 5000);
}

bool CellEditorOpen(int panel, int control) {
  Control* c = ControlOf(panel, control);
  return c && c->buddy;
}

std::string CellEditorText(int panel, int control) {
  Control* c = ControlOf(panel, control);
  return c && c->buddy ? WindowText(c->buddy) : std::string();
}

bool DropFiles(int panel, int /*control*/, const std::vector<std::string>& paths,
               bool /*alsoAsText*/) {
  Panel* p = FindPanel(panel);
  if (!p || !p->dropCallback || paths.empty()) return false;
  DropFiles(panel, paths);
  return true;
}

void CloseWindowByUser(int panel) {
  if (HWND w = WindowOf(panel)) SendMessageW(w, WM_CLOSE, 0, 0);
  Pump();
}

void ActivateWindow(int panel) {
  if (HWND w = WindowOf(panel)) SetForegroundWindow(w), SetActiveWindow(w);
  Pump();
}

bool WindowActive(int panel) {
  HWND w = WindowOf(panel);
  return w && GetActiveWindow() == w;
}

void ResizeWindow(int panel, int width, int height) {
  HWND w = WindowOf(panel);
  if (!w) return;
  RECT r{0, 0, width, height};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(w, GWL_EXSTYLE)));
  SetWindowPos(w, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Pump();
}

void SetClipboardText(const std::string& utf8) {
  const std::wstring text = Wide(utf8);
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  if (HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t))) {
    if (auto* wide = static_cast<wchar_t*>(GlobalLock(data))) {
      memcpy(wide, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
      GlobalUnlock(data);
      SetClipboardData(CF_UNICODETEXT, data);
    }
  }
  CloseClipboard();
}

// ---- real modal dialogs ------------------------------------------------------------------

namespace {

// The modal box or dialog this thread shows now (the dialog class), or null.
HWND ShownDialogBox() {
  HWND box = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM found) -> BOOL {
        wchar_t cls[16] = {};
        GetClassNameW(w, cls, 16);
        if (IsWindowVisible(w) && wcscmp(cls, L"#32770") == 0) {
          *reinterpret_cast<HWND*>(found) = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&box));
  return box;
}

}  // namespace

void DismissNextMessageBox(BoxDismissal how, std::string* text) {
  // Polled from the modal box's own loop: a thread timer reaches it there.
  static BoxDismissal s_how;
  static std::string* s_text;
  s_how = how;
  s_text = text;
  SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
    // A task dialog is the platform's own: it knows the window and the text
    // (wine's has no message control to read). A message box is looked for.
    const win32::ShownTask& task = win32::ShownTaskDialog();
    HWND box = task.window ? task.window : ShownDialogBox();
    if (!box) return;
    KillTimer(nullptr, id);
    if (s_text && task.window) {
      *s_text = task.text;
    } else if (s_text) {
      // The message's text is the box's static control 0xFFFF.
      if (HWND message = GetDlgItem(box, 0xFFFF)) *s_text = WindowText(message);
    }
    if (s_how == BoxDismissal::Escape) {
      // The key itself, to the box's focused button, as the user gives it.
      HWND focus = GetFocus();
      PostMessageW(focus && IsChild(box, focus) ? focus : box, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    } else
      PostMessageW(box, WM_CLOSE, 0, 0);
  });
}

void AnswerNextFileDialog(const std::string& path, std::string* shownFolder) {
  static std::string s_path;
  static std::string* s_folder;
  s_path = path;
  s_folder = shownFolder;
  SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = ShownDialogBox();
    if (!dialog) return;
    KillTimer(nullptr, id);
    if (s_folder) {
      wchar_t folder[MAX_PATH] = {};
      GetCurrentDirectoryW(MAX_PATH, folder);
      *s_folder = Utf8(folder);
    }
    if (s_path.empty()) {
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    // The file name box of the common dialog (edt1, or the combo box's edit).
    HWND name = GetDlgItem(dialog, 0x480);
    if (!name) name = FindWindowExW(GetDlgItem(dialog, 0x47C), nullptr, L"Edit", nullptr);
    if (name) SetWindowTextW(name, Wide(s_path).c_str());
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
}

// ---- the event loop ------------------------------------------------------------------------

void Settle() {
  for (int i = 0; i < 3; ++i) Pump();
}

bool SettleUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return done();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    Pump();
  }
  return true;
}

void SettleFor(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    Pump();
  }
}
