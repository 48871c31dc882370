// Windows on the Win32 API: the loaded panels and their controls (the model
// that the other files share), the windows' own messages, loading, showing
// and discarding a window, and where the core's events find the program's
// callbacks. The controls themselves are built in controls.cpp, tables in
// tables.cpp; key presses are taken from the message loop in keys.cpp.

// windows.h first, then the headers that build on it.
#include "platform/win32/win32_internal.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/cell_rules.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "platform/program.h"
#include "platform/win32/win32_windows.h"

namespace win32 {
namespace {

// Panels by handle; handles come from g_nextPanel starting at 1 and are never reused, so 0 can
// mean no panel, and a Panel pointer stays valid until its own entry is erased.
std::map<int, Panel> g_panels;
int g_nextPanel = 1;
ProgramInterface g_program;
std::vector<std::string> g_dropped;
constexpr wchar_t kPanelClass[] = L"TalvornPanel";

LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const int handle = PanelOf(window);
  // PanelOf returns 0 for a window not in the map, e.g. during CreateWindowExW before p.window is
  // set or after DiscardPanel has erased it, so operator[] only ever finds an existing entry here.
  Panel* p = handle ? &g_panels[handle] : nullptr;
  switch (message) {
    case WM_COMMAND: {
      if (!p) break;
      const int id = LOWORD(wParam);
      auto it = p->controls.find(id);
      if (it == p->controls.end()) break;
      Control& c = it->second;
      const int code = HIWORD(wParam);
      // A click on a command or option button becomes EVENT_COMMIT for that control.
      if ((c.def->kind == ControlKind::CommandButton || c.def->kind == ControlKind::OptionButton) &&
          code == BN_CLICKED) {
        SendCtrlEvent(handle, id, EVENT_COMMIT, 0, 0);
        return 0;
      }
      // settingText is raised around each SetWindowTextW below, because the edit reports EN_CHANGE
      // for the platform's own text too, and that must not be checked as typing; c.shown is what
      // the box shows, c.text the last number it took.
      if (c.def->kind == ControlKind::Numeric && code == EN_CHANGE && !c.settingText) {
        const std::string typed = TextOfWindow(c.window);
        const auto entry = cell_rules::CheckBoxNumber(typed, std::llround(c.def->minimum),
                                                      std::llround(c.def->maximum));
        if (entry == cell_rules::BoxEntry::Refused) {
          // The key is taken back: the caret stays where it was before it.
          DWORD caret = 0;
          SendMessageW(c.window, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&caret));
          // How many characters the refused text is longer than the shown one; the caret moves
          // back by that, never below 0. Example: shown "12", typed "12a" with the caret at 3
          // gives back 1 and the caret at 2.
          const int back =
              static_cast<int>(Wide(typed).size()) - static_cast<int>(Wide(c.shown).size());
          c.settingText = true;
          SetWindowTextW(c.window, Wide(c.shown).c_str());
          c.settingText = false;
          const int at = std::max(0, static_cast<int>(caret) - std::max(0, back));
          SendMessageW(c.window, EM_SETSEL, at, at);
          return 0;
        }
        c.shown = typed;
        // Text that is neither refused nor taken stays shown without changing c.text; EN_KILLFOCUS
        // below puts c.text back. The event is sent only when the taken text differs.
        if (entry == cell_rules::BoxEntry::Taken && typed != c.text) {
          c.text = typed;
          SendCtrlEvent(handle, id, EVENT_VAL_CHANGED, 0, 0);
        }
        return 0;
      }
      if (c.def->kind == ControlKind::String && code == EN_CHANGE && !c.settingText) {
        if (c.filter) {
          // Text the filter refuses is replaced whole by the last taken text, and no event is
          // sent.
          if (!cell_rules::TextTaken(TextOfWindow(c.window), c.filter, 0)) {
            c.settingText = true;
            SetWindowTextW(c.window, Wide(c.text).c_str());
            c.settingText = false;
            return 0;
          }
        }
        c.text = TextOfWindow(c.window);
        SendCtrlEvent(handle, id, EVENT_VAL_CHANGED, 0, 0);
        return 0;
      }
      // Left with a text it did not take, the box shows its number again.
      if (c.def->kind == ControlKind::Numeric && code == EN_KILLFOCUS && c.shown != c.text) {
        c.shown = c.text;
        c.settingText = true;
        SetWindowTextW(c.window, Wide(c.text).c_str());
        c.settingText = false;
      }
      break;
    }
    case WM_NOTIFY:
      if (p) {
        const NMHDR* n = reinterpret_cast<const NMHDR*>(lParam);
        LRESULT result = 0;
        // TableNotify says whether it handled the notification; only then is its result returned.
        if (TableNotify(handle, *p, n, &result)) return result;
      }
      break;
    case WM_TIMER:
      // Timer ids from kTimerBase up belong to the core's timers, which are told the id less
      // kTimerBase; lower ids go to DefWindowProcW.
      if (p && wParam >= kTimerBase) {
        const int id = static_cast<int>(wParam - kTimerBase);
        platform_core::TimerTick(handle, id);
        return 0;
      }
      break;
    case WM_CLOSE:
      if (p) SendPanelEvent(handle, EVENT_CLOSE, 0, 0);
      // Always 0, never DefWindowProcW, so the close box does not destroy the window; what closing
      // does is left to EVENT_CLOSE.
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      // A zero lParam means the window's own scroll bars, not a scroll bar control.
      if (p && !lParam) {
        const int bar = message == WM_VSCROLL ? SB_VERT : SB_HORZ;
        ScrollTo(*p, bar, ScrollRequest(*p, bar, LOWORD(wParam)));
        return 0;
      }
      break;
    case WM_MOUSEWHEEL:
      if (p && (GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL)) {
        // One notch (WHEEL_DELTA) scrolls 60 pixels, a positive delta upward; ScrollTo keeps the
        // result in range.
        ScrollTo(*p, SB_VERT, p->scrollY - GET_WHEEL_DELTA_WPARAM(wParam) * 60 / WHEEL_DELTA);
        return 0;
      }
      break;
    case WM_SIZE:
      if (p) {
        // The scroll offsets are settled first, because placing the controls subtracts them from
        // each place.
        UpdateScrollBars(*p);
        FollowWindowSize(*p);
      }
      break;
    case WM_DPICHANGED:
      // Moved to a screen of another scale: the size the system suggests,
      // the controls at their definitions' places in the new dpi.
      if (p) {
        const RECT* r = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        // The new size first, then every control from its definition's place and column widths in
        // the new dpi.
        PlaceControls(*p);
        return 0;
      }
      break;
    case WM_ACTIVATE: {
      if (!p) break;
      // The window gives the focus back to the control that had it, or on its
      // first showing to the first control on screen.
      const bool active = LOWORD(wParam) != WA_INACTIVE;
      HWND to = nullptr;
      if (!active) {
        HWND focus = GetFocus();
        // On losing activation the focused child is remembered; a nonzero HIWORD on activation
        // means minimized, and then focus is left alone.
        if (focus && IsChild(window, focus)) p->focus = focus;
      } else if (!HIWORD(wParam)) {
        to =
            p->focus && IsWindow(p->focus) && IsWindowEnabled(p->focus) ? p->focus : FirstFocus(*p);
      }
      if (to) SetFocus(to);
      SendPanelEvent(handle, active ? EVENT_GOT_FOCUS : EVENT_LOST_FOCUS, 0, 0);
      // Returning 0 keeps DefWindowProcW from moving the focus to the window itself.
      if (to) return 0;
      break;
    }
    case WM_DROPFILES: {
      HDROP drop = reinterpret_cast<HDROP>(wParam);
      std::vector<std::string> files;
      // 0xFFFFFFFF asks for the count; each name's length excludes the terminator, hence the n + 1
      // buffer, then resize to n.
      const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        const UINT n = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring name(n + 1, L'\0');
        DragQueryFileW(drop, i, name.data(), n + 1);
        name.resize(n);
        files.push_back(Utf8(name));
      }
      // The drop is released even when no panel or drop callback takes the files.
      DragFinish(drop);
      if (p && p->dropCallback && !files.empty()) DropFiles(handle, std::move(files));
      return 0;
    }
    case WM_CTLCOLORSTATIC:
      // Static controls draw their text over the window's button-face background.
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterPanelClass() {
  // Registered once per process; InitPlatform and LoadPanelFromDefinition both call it. The flag
  // is set whether or not RegisterClassExW succeeds.
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PanelProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = kPanelClass;
  wc.hIcon = LoadIconW(wc.hInstance, L"TALVORN");
  RegisterClassExW(&wc);
  registered = true;
}

}  // namespace

int PanelOf(HWND window) {
  for (auto& [handle, p] : g_panels)
    if (p.window == window) return handle;
  return 0;
}

// The control a child window stands for (the edit inside a number box too).
bool OwnerOfWindow(HWND child, int* panel, int* control) {
  // Walks from the child up through its parents; the nearest one that is a panel window (control
  // 0) or a control's window or buddy wins.
  for (HWND w = child; w; w = GetParent(w)) {
    for (auto& [handle, p] : g_panels) {
      if (p.window == w) {
        *panel = handle;
        *control = 0;
        return true;
      }
      for (auto& [id, c] : p.controls)
        if (c.window == w || c.buddy == w) {
          *panel = handle;
          *control = id;
          return true;
        }
    }
  }
  return false;
}
std::string TextOfWindow(HWND window) {
  const int n = GetWindowTextLengthW(window);
  // Room for the terminator GetWindowTextW writes, trimmed off afterwards.
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  GetWindowTextW(window, text.data(), n + 1);
  text.resize(static_cast<std::size_t>(n));
  return Utf8(text);
}

std::map<int, Panel>& Panels() { return g_panels; }

Panel* FindPanel(int handle) {
  auto it = g_panels.find(handle);
  return it == g_panels.end() ? nullptr : &it->second;
}

Control* FindControl(int panel, int control) {
  Panel* p = FindPanel(panel);
  if (!p) return nullptr;
  auto it = p->controls.find(control);
  return it == p->controls.end() ? nullptr : &it->second;
}

const ProgramInterface& Program() { return g_program; }

namespace {

// The core's events find the program's callbacks in the model.
[[maybe_unused]] const bool g_eventTargetsSet = [] {
  // Runs at static initialisation, before any panel exists, so the core's events always look
  // panels and controls up through this model.
  platform_core::SetEventTargets(platform_core::ModelTargets<FindPanel, FindControl>());
  return true;
}();

}  // namespace

void DropFiles(int panel, std::vector<std::string> files) {
  // The callback runs later through the gate, so the panel is looked up again: it may have been
  // discarded or lost its drop callback meanwhile.
  platform_core::PostToGate([panel, files = std::move(files)] {
    Panel* p = FindPanel(panel);
    if (!p || !p->dropCallback) return 0;
    // DroppedFiles gives these names only while the drop callback runs; they are cleared once it
    // returns.
    g_dropped = files;
    const int r = p->dropCallback(panel, EVENT_FILES_DROPPED, p->callbackData, 0, 0);
    g_dropped.clear();
    return r;
  });
}

void DiscardAllPanels() {
  while (!g_panels.empty()) DiscardPanel(g_panels.begin()->first);
}

}  // namespace win32

using namespace win32;

void InstallProgram(const ProgramInterface& program) { g_program = program; }

int InitPlatform(int /*argc*/, char** /*argv*/) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES |
                                           ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES |
                                           ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&icc);
  // Single-threaded apartment on the loop's thread.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // the shell's file dialogs
  RegisterPanelClass();
  MessageWindow();
  return 1;
}

void ClosePlatform() {
  // Teardown as in ResetPlatformForTesting, without its test-only resets.
  StopHandOver();
  DiscardAllPanels();
  CloseAllComPorts();
  platform_core::ForgetPendingEvents();
  platform_core::ForgetOwedTicks();
}

int LoadPanelFromDefinition(const PanelDef& def) {
  RegisterPanelClass();
  const int handle = g_nextPanel++;
  Panel& p = g_panels[handle];
  p.def = &def;
  // A callback is resolved only when the definition names one and the program has installed a
  // resolver; otherwise nullptr.
  p.callback = def.callback && g_program.resolvePanelCallback
                   ? g_program.resolvePanelCallback(def.callback)
                   : nullptr;
  p.dropCallback = def.dropCallback && g_program.resolvePanelCallback
                       ? g_program.resolvePanelCallback(def.dropCallback)
                       : nullptr;
  // A fixed-size window loses its sizing border and maximize box.
  DWORD style = def.resizable ? WS_OVERLAPPEDWINDOW
                              : (WS_OVERLAPPEDWINDOW & ~WS_THICKFRAME & ~WS_MAXIMIZEBOX);
  // Measured at the system dpi; OuterSize may add WS_VSCROLL or WS_HSCROLL to style when the
  // screen cannot hold the client size.
  const SIZE size = OuterSize(def, GetDpiForSystem(), &style);
  // Not WS_CLIPCHILDREN: a frame is a child that draws only its edge, and
  // the window's own background must fill the inside of it.
  p.window =
      CreateWindowExW(WS_EX_CONTROLPARENT | (p.dropCallback ? WS_EX_ACCEPTFILES : 0), kPanelClass,
                      Wide(def.title ? def.title : "").c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                      size.cx, size.cy, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  // The window is created without WS_VISIBLE; controls, tab order, scroll ranges and table row
  // counts are set before DisplayPanel shows it.
  for (const ControlDef& d : def.controls) BuildControl(handle, p, d);
  OrderTabStops(p);
  UpdateScrollBars(p);
  for (const ControlDef& d : def.controls)
    if (d.kind == ControlKind::Table) ShowRowCounts(p, d.id);
  return handle;
}

int LoadPanel(int /*parentPanel*/, const char* resource, int panelNumber) {
  const PanelDef* def =
      g_program.findPanelDef ? g_program.findPanelDef(resource, panelNumber) : nullptr;
  // No lookup installed and an unknown definition both give PLAT_ERR_NO_DEFINITION.
  if (!def) return PLAT_ERR_NO_DEFINITION;
  return LoadPanelFromDefinition(*def);
}

int DisplayPanel(int panel) {
  Panel* p = FindPanel(panel);
  if (!p) return PLAT_ERR_BAD_HANDLE;
  ShowWindow(p->window, SW_SHOW);
  SetForegroundWindow(p->window);
  return PLAT_OK;
}

int HidePanel(int panel) {
  Panel* p = FindPanel(panel);
  if (!p) return PLAT_ERR_BAD_HANDLE;
  ShowWindow(p->window, SW_HIDE);
  return PLAT_OK;
}

int DiscardPanel(int panel) {
  Panel* p = FindPanel(panel);
  if (!p) return PLAT_ERR_BAD_HANDLE;
  // Copied first, because erasing the entry destroys the Panel that holds it.
  HWND window = p->window;
  g_panels.erase(panel);  // no more events from here on
  DestroyWindow(window);
  return PLAT_OK;
}

int GetPanelAttribute(int panel, int attribute, int* value) {
  Panel* p = FindPanel(panel);
  if (!p) return PLAT_ERR_BAD_HANDLE;
  // Only ATTR_VISIBLE is read as a number; any other attribute fails.
  if (attribute != ATTR_VISIBLE) return PLAT_ERR_FAILED;
  *value = IsWindowVisible(p->window) ? 1 : 0;
  return PLAT_OK;
}

int GetPanelAttribute(int panel, int attribute, std::string* value) {
  Panel* p = FindPanel(panel);
  if (!p) return PLAT_ERR_BAD_HANDLE;
  if (attribute != ATTR_TITLE) return PLAT_ERR_FAILED;
  *value = TextOfWindow(p->window);
  return PLAT_OK;
}

int SetPanelAttribute(int panel, int attribute, const std::string& value) {
  Panel* p = FindPanel(panel);
  if (!p) return PLAT_ERR_BAD_HANDLE;
  // Only the title is settable as text.
  if (attribute != ATTR_TITLE) return PLAT_ERR_FAILED;
  SetWindowTextW(p->window, Wide(value).c_str());
  return PLAT_OK;
}

std::vector<std::string> DroppedFiles() { return g_dropped; }
int InstallPanelCallback(int panel, PanelCallbackPtr callback, void* callbackData) {
  Panel* p = FindPanel(panel);
  if (!p) return PLAT_ERR_BAD_HANDLE;
  // Replaces the callback resolved at load and its data.
  p->callback = callback;
  p->callbackData = callbackData;
  return PLAT_OK;
}
// ---- test seams --------------------------------------------------------------------

void ResetPlatformForTesting() {
  StopHandOver();
  DiscardAllPanels();
  CloseAllComPorts();
  platform_core::ForgetPendingEvents();
  platform_core::ForgetOwedTicks();
  // Beyond ClosePlatform's teardown, tests also clear the dialog responder and the files state.
  SetDialogResponder({});
  ResetFilesForTesting();
}
