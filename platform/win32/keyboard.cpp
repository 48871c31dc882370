// The keyboard beyond typing: Tab visits the controls in the order they stand
// on screen, and the window definitions' shortcut keys act (a button's keys
// press it, another control's keys move the focus to it, a window's keys run a
// command or act as its close box), as on the Qt platform.

// windows.h first, then the headers that build on it.
#include "platform/win32/win32_internal.h"

#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/screen_order.h"
#include "platform/win32/win32_windows.h"

namespace win32 {
namespace {

struct Keys {
  UINT key = 0;
  bool ctrl = false, shift = false, alt = false;
};

UINT NamedKey(const std::string& name) {
  if (name.size() == 1) {
    const char ch = name[0];
    if (ch >= 'a' && ch <= 'z') return static_cast<UINT>(ch - 'a' + 'A');
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return static_cast<UINT>(ch);
    return 0;
  }
  if ((name[0] == 'F' || name[0] == 'f') && name.size() <= 3) {
    const int n = std::atoi(name.c_str() + 1);
    if (n >= 1 && n <= 24) return static_cast<UINT>(VK_F1 + n - 1);
  }
  static const struct {
    const char* name;
    UINT key;
  } kNames[] = {
      {"Esc", VK_ESCAPE}, {"Escape", VK_ESCAPE},  {"Del", VK_DELETE},    {"Delete", VK_DELETE},
      {"Ins", VK_INSERT}, {"Insert", VK_INSERT},  {"Return", VK_RETURN}, {"Enter", VK_RETURN},
      {"Tab", VK_TAB},    {"Backspace", VK_BACK}, {"Space", VK_SPACE},   {"Home", VK_HOME},
      {"End", VK_END},    {"PgUp", VK_PRIOR},     {"PgDown", VK_NEXT},   {"Up", VK_UP},
      {"Down", VK_DOWN},  {"Left", VK_LEFT},      {"Right", VK_RIGHT}};
  for (const auto& n : kNames)
    if (_stricmp(n.name, name.c_str()) == 0) return n.key;
  return 0;
}

// "Ctrl+Shift+F3" as Qt's portable text writes it; an empty key for a text
// that names none.
Keys Parse(const char* text) {
  Keys keys;
  std::string rest = text ? text : "";
  for (;;) {
    const std::size_t plus = rest.find('+', 1);
    const std::string part = rest.substr(0, plus);
    if (plus == std::string::npos) {
      keys.key = NamedKey(part);
      return keys;
    }
    if (_stricmp(part.c_str(), "Ctrl") == 0)
      keys.ctrl = true;
    else if (_stricmp(part.c_str(), "Shift") == 0)
      keys.shift = true;
    else if (_stricmp(part.c_str(), "Alt") == 0)
      keys.alt = true;
    else
      return Keys{};
    rest = rest.substr(plus + 1);
  }
}

bool Pressed(const char* text, const MSG& msg) {
  const Keys keys = Parse(text);
  return keys.key != 0 && keys.key == msg.wParam && keys.ctrl == Held(VK_CONTROL) &&
         keys.shift == Held(VK_SHIFT) && keys.alt == Held(VK_MENU);
}

// A cell being edited keeps what was typed before a shortcut acts, as it does
// when a click moves the focus away.
void EndCellEditing(Panel& p) {
  HWND focus = GetFocus();
  for (auto& [id, c] : p.controls)
    if (c.buddy && c.buddy == focus) SetFocus(c.window);
}

// The control's own keys: a button is pressed (a dimmed one ignores them), any
// other control takes the focus, a text box with its text selected.
void OnControlKeys(int panel, int control) {
  Control* c = FindControl(panel, control);
  if (!c || c->dimmed || !c->window) return;
  if (c->def->kind == ControlKind::CommandButton) {
    SendCtrlEvent(panel, control, EVENT_COMMIT, 0, 0);
    return;
  }
  SetFocus(c->window);
  if (c->def->kind == ControlKind::String || c->def->kind == ControlKind::Numeric)
    SendMessageW(c->window, EM_SETSEL, 0, -1);
}

}  // namespace

bool Held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

void OrderTabStops(Panel& p) {
  std::vector<HWND> stops;
  std::vector<ScreenPlace> places;
  for (auto& [id, c] : p.controls) {
    if (!c.window || !(GetWindowLongW(c.window, GWL_STYLE) & WS_TABSTOP)) continue;
    stops.push_back(c.window);
    places.push_back({c.def->x, c.def->x + c.def->width, c.def->y});
  }
  // The dialog manager's Tab follows the order of the children: each stop
  // goes right after the one before it.
  HWND previous = nullptr;
  p.firstStop = nullptr;
  for (std::size_t i : ScreenOrder(places)) {
    if (previous)
      SetWindowPos(stops[i], previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    else
      p.firstStop = stops[i];
    previous = stops[i];
  }
}

HWND FirstFocus(const Panel& p) {
  if (p.firstStop && IsWindowEnabled(p.firstStop)) return p.firstStop;
  return p.firstStop ? GetNextDlgTabItem(p.window, p.firstStop, FALSE) : nullptr;
}

bool RunShortcut(int panel, const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  Panel* p = FindPanel(panel);
  if (!p) return false;
  for (auto& [id, c] : p->controls) {
    if (!c.def->shortcut || !Pressed(c.def->shortcut, msg)) continue;
    EndCellEditing(*p);
    OnControlKeys(panel, id);
    return true;
  }
  if (p->def->closeKeys && Pressed(p->def->closeKeys, msg)) {
    EndCellEditing(*p);
    SendPanelEvent(panel, EVENT_CLOSE, 0, 0);
    return true;
  }
  for (const ShortcutDef& s : p->def->shortcuts) {
    if (!Pressed(s.keys, msg)) continue;
    const CtrlCallbackPtr callback =
        Program().resolveCtrlCallback ? Program().resolveCtrlCallback(s.callback) : nullptr;
    if (!callback) continue;
    EndCellEditing(*p);
    platform_core::SendShortcut(panel, callback);
    return true;
  }
  return false;
}

}  // namespace win32
