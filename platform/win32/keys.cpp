// Key presses, taken from the message loop before the control's own
// handling: the definitions' shortcuts, then the program's callbacks (the
// control's, then the window's), then a text box's chords and a number box's
// steps, then Tab between the controls; the key data in the core's form.

// windows.h first, then the headers that build on it.
#include "platform/win32/win32_internal.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "platform/win32/win32_windows.h"

namespace win32 {
namespace {

int SpecialKey(WPARAM key) {
  switch (key) {
    case VK_DELETE: return VKEY_DELETE;
    case VK_BACK: return VKEY_BACKSPACE;
    case VK_ESCAPE: return VKEY_ESCAPE;
    case VK_TAB: return VKEY_TAB;
    case VK_RETURN: return VKEY_ENTER;
    case VK_UP: return VKEY_UP;
    case VK_DOWN: return VKEY_DOWN;
    case VK_LEFT: return VKEY_LEFT;
    case VK_RIGHT: return VKEY_RIGHT;
    case VK_PRIOR: return VKEY_PAGE_UP;
    case VK_NEXT: return VKEY_PAGE_DOWN;
    case VK_HOME: return VKEY_HOME;
    case VK_END: return VKEY_END;
    case VK_INSERT: return VKEY_INSERT;
    default: return 0;
  }
}

// A text box's Ctrl+A, undo and redo, as a line edit has them: the system's edit keeps
// one step, which a second undo takes back; the box undone last is the one
// that a redo may bring forward again, until something is typed there.
HWND g_undoneEdit = nullptr;

bool IsTextBox(HWND window) {
  wchar_t name[8] = {};
  GetClassNameW(window, name, 8);
  return _wcsicmp(name, L"Edit") == 0 && !(GetWindowLongW(window, GWL_STYLE) & ES_READONLY);
}

bool TextBoxChord(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || !Held(VK_CONTROL) || Held(VK_MENU) || !IsTextBox(msg.hwnd))
    return false;
  if (msg.wParam == 'A' && !Held(VK_SHIFT)) {  // all of the text selected
    SendMessageW(msg.hwnd, EM_SETSEL, 0, -1);
    return true;
  }
  const bool undo = msg.wParam == 'Z' && !Held(VK_SHIFT);
  const bool redo = msg.wParam == 'Y' || (msg.wParam == 'Z' && Held(VK_SHIFT));
  if (!undo && !redo) return false;
  const bool undone = g_undoneEdit == msg.hwnd;
  if (undo != undone && SendMessageW(msg.hwnd, EM_CANUNDO, 0, 0)) {
    SendMessageW(msg.hwnd, EM_UNDO, 0, 0);
    g_undoneEdit = undo ? msg.hwnd : nullptr;
  }
  return true;
}

// First the callback of the control that has the key, then the panel's; a
// nonzero answer swallows the key. Enter on a command button presses it.
bool DispatchKey(HWND target, int data) {
  int panel = 0, control = 0;
  return OwnerOfWindow(target, &panel, &control) &&
         platform_core::SendKeyPress(panel, control, data);
}
}  // namespace

bool PreTranslateKey(MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_CHAR && msg.message != WM_SYSKEYDOWN)
    return false;
  int panel = 0, control = 0;
  if (!OwnerOfWindow(msg.hwnd, &panel, &control)) return false;
  if (RunShortcut(panel, msg)) return true;
  if (msg.message == WM_CHAR) {
    const wchar_t ch = static_cast<wchar_t>(msg.wParam);
    if (ch < 0x20 || ch == 0x7F) return false;  // the key itself was dispatched at WM_KEYDOWN
    if (msg.hwnd == g_undoneEdit) g_undoneEdit = nullptr;
    if (DispatchKey(msg.hwnd, platform_core::CharacterKeyData(ch))) return true;
    // Typing on a table edits its active cell, starting with what was typed.
    Control* c = FindControl(panel, control);
    return c && c->def->kind == ControlKind::Table && msg.hwnd == c->window &&
           TypeIntoTable(panel, *c, ch);
  }
  if (const int special = SpecialKey(msg.wParam)) {
    if (msg.hwnd == g_undoneEdit && (msg.wParam == VK_DELETE || msg.wParam == VK_BACK))
      g_undoneEdit = nullptr;
    if (DispatchKey(msg.hwnd, special)) return true;
  } else if (Held(VK_CONTROL) || msg.message == WM_SYSKEYDOWN) {
    int data = VKEY_OTHER;
    if (msg.wParam >= 'A' && msg.wParam <= 'Z' && Held(VK_CONTROL) && !Held(VK_MENU))
      data = platform_core::ChordKeyData(static_cast<int>(msg.wParam), Held(VK_SHIFT));
    if (DispatchKey(msg.hwnd, data)) return true;
    if (TextBoxChord(msg)) return true;
  } else if (msg.wParam >= VK_F1 && msg.wParam <= VK_F24) {
    if (DispatchKey(msg.hwnd, VKEY_OTHER)) return true;
  } else {
    return false;
  }
  // Up and Down step a number box by its increment, Page Up and Page Down by
  // ten of them, within its range, as a spin box does.
  if (Control* c = FindControl(panel, control); c && c->def->kind == ControlKind::Numeric &&
                                                msg.hwnd == c->window && !c->def->displayOnly &&
                                                !c->dimmed && !Held(VK_CONTROL) && !Held(VK_MENU)) {
    const long long step = std::max(1LL, std::llround(c->def->increment));
    long long by = 0;
    if (msg.wParam == VK_UP) by = step;
    if (msg.wParam == VK_DOWN) by = -step;
    if (msg.wParam == VK_PRIOR) by = 10 * step;
    if (msg.wParam == VK_NEXT) by = -10 * step;
    if (by != 0) {
      const long long now = Clamped(*c, std::atoll(TextOfWindow(c->window).c_str()));
      const long long next = Clamped(*c, now + by);
      // The box's change notice tells the program, as typing does.
      if (next != now || TextOfWindow(c->window) != std::to_string(now))
        SetWindowTextW(c->window, Wide(std::to_string(next)).c_str());
      SendMessageW(c->window, EM_SETSEL, 0, -1);
      return true;
    }
  }
  // Enter and Escape end a cell's edit (its editor's own handling).
  if (Control* c = FindControl(panel, control);
      c && c->buddy == msg.hwnd && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE))
    return false;
  // Tab moves between the window's controls, Enter and Escape go to the window.
  HWND top = GetAncestor(msg.hwnd, GA_ROOT);
  if (!top || !IsDialogMessageW(top, &msg)) return false;
  if (Panel* p = FindPanel(PanelOf(top))) ScrollIntoView(*p, GetFocus());
  return true;
}
}  // namespace win32

using namespace win32;

// ---- the clipboard ---------------------------------------------------------------

std::string GetClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = Utf8(wide);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}
