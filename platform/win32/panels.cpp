// Windows and their controls on the Win32 API, built from the program's window
// definitions at the definitions' client sizes and places: buttons, check
// boxes, labels, text and number boxes, frames, pictures, slides, timers and
// tables (tables.cpp). Events reach the program through the gate; key
// presses are taken from the message loop before the control's own handling.

// windows.h first, then the headers that build on it.
#include "platform/win32/win32_internal.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/follow_size.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "platform/program.h"
#include "platform/win32/win32_windows.h"

namespace win32 {
namespace {

std::map<int, Panel> g_panels;
int g_nextPanel = 1;
ProgramInterface g_program;
std::vector<std::string> g_dropped;
HFONT g_font = nullptr;
constexpr UINT_PTR kTimerBase = 0x1000;  // a timer control's id: kTimerBase + control id
constexpr wchar_t kPanelClass[] = L"TalvornPanel";
constexpr int kLabelHeight = 16;

int PanelOf(HWND window) {
  for (auto& [handle, p] : g_panels)
    if (p.window == window) return handle;
  return 0;
}

// The control a child window stands for (the edit inside a number box too).
bool OwnerOfWindow(HWND child, int* panel, int* control) {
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

HFONT Font() {
  if (!g_font) {
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof m;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0);
    g_font = CreateFontIndirectW(&m.lfMessageFont);
  }
  return g_font;
}

HWND Child(const wchar_t* cls, const std::wstring& text, DWORD style, const ControlDef& d,
           HWND parent, int x, int y, int w, int h, DWORD exStyle = 0) {
  HWND window = CreateWindowExW(exStyle, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, w,
                                h, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(d.id)),
                                GetModuleHandleW(nullptr), nullptr);
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  return window;
}

std::wstring W(const char* text) { return Wide(text ? text : ""); }

// The pictures are the program's own resources, named by their files' names
// in upper case (":/images/strip.png" is STRIP).
std::wstring PictureName(const char* path) {
  std::string name = path ? path : "";
  name = name.substr(name.find_last_of('/') + 1);
  name = name.substr(0, name.find('.'));
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return Wide(name);
}

// A box's, a table's or a slide's label: its text measured in the window's
// font, placed by the core's rule (as on Linux); screen readers name the
// control by it.
void MakeLabel(Panel& p, Control& c, const ControlDef& d) {
  const std::wstring text = W(d.text);
  SIZE size{};
  HDC dc = GetDC(p.window);
  HGDIOBJ old = SelectObject(dc, Font());
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(p.window, dc);
  const ControlPlace at = LabelPlace(d, size.cx + 2, std::max<int>(size.cy, kLabelHeight));
  c.labelDx = at.x - d.x;
  c.labelDy = at.y - d.y;
  c.label =
      Child(L"STATIC", text, SS_LEFT | SS_NOPREFIX, d, p.window, at.x, at.y, at.width, at.height);
}

void BuildControl(int handle, Panel& p, const ControlDef& d) {
  Control& c = p.controls[d.id];
  c.def = &d;
  c.callback = d.callback && g_program.resolveCtrlCallback
                   ? g_program.resolveCtrlCallback(d.callback)
                   : nullptr;
  c.dimmed = d.dimmed;
  c.value = d.initial;
  const DWORD tab = d.tabStop ? WS_TABSTOP : 0;
  HWND parent = p.window;
  // The label first: it stands before its control among the window's children.
  const bool labelled = d.kind == ControlKind::String || d.kind == ControlKind::Numeric ||
                        d.kind == ControlKind::Table || d.kind == ControlKind::Slide;
  if (labelled && d.text && *d.text) MakeLabel(p, c, d);
  switch (d.kind) {
    case ControlKind::CommandButton:
      c.window =
          Child(L"BUTTON", W(d.text), BS_PUSHBUTTON | tab, d, parent, d.x, d.y, d.width, d.height);
      break;
    case ControlKind::OptionButton:
      c.window = Child(L"BUTTON", W(d.text), BS_AUTOCHECKBOX | tab, d, parent, d.x, d.y, d.width,
                       d.height);
      break;
    case ControlKind::TextMessage:
      // SS_NOTIFY: the mouse reaches it, so its tooltip can show.
      c.window = Child(L"STATIC", L"", SS_LEFT | SS_NOPREFIX | SS_NOTIFY, d, parent, d.x, d.y,
                       d.width, d.height);
      c.text = d.text ? d.text : "";
      ShowMessageText(p, c);
      break;
    case ControlKind::Frame:
      c.window = Child(L"STATIC", L"", SS_ETCHEDFRAME, d, parent, d.x, d.y, d.width, d.height);
      break;
    case ControlKind::Picture: {
      c.window =
          Child(L"STATIC", L"", SS_BITMAP | SS_CENTERIMAGE, d, parent, d.x, d.y, d.width, d.height);
      HANDLE image = LoadImageW(GetModuleHandleW(nullptr), PictureName(d.image).c_str(),
                                IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR);
      if (image)
        SendMessageW(c.window, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image));
      break;
    }
    case ControlKind::Slide:
      c.window = Child(TRACKBAR_CLASSW, L"", TBS_HORZ | TBS_NOTICKS | (d.displayOnly ? 0 : tab), d,
                       parent, d.x, d.y, d.width, d.height);
      SendMessageW(c.window, TBM_SETRANGEMIN, FALSE, static_cast<LPARAM>(d.minimum));
      SendMessageW(c.window, TBM_SETRANGEMAX, FALSE, static_cast<LPARAM>(d.maximum));
      SendMessageW(c.window, TBM_SETPOS, TRUE, std::lround(d.initial));
      if (d.displayOnly) EnableWindow(c.window, FALSE);
      break;
    case ControlKind::Numeric:
    case ControlKind::String: {
      const bool number = d.kind == ControlKind::Numeric;
      // A text shown only for reading (the loaded file's path) is still
      // visited by Tab, so that it can be read and copied; a number shown
      // only for reading is an indicator, as on Linux.
      const DWORD style = ES_AUTOHSCROLL | (d.displayOnly ? ES_READONLY : 0) |
                          (d.displayOnly && number ? 0 : tab) | (number ? ES_RIGHT : ES_LEFT);
      c.window =
          Child(L"EDIT", L"", style, d, parent, d.x, d.y, d.width, d.height, WS_EX_CLIENTEDGE);
      if (d.maxLength > 0) SendMessageW(c.window, EM_SETLIMITTEXT, d.maxLength, 0);
      if (number) {
        c.text = c.shown = std::to_string(static_cast<long long>(d.initial));
        SetWindowTextW(c.window, Wide(c.text).c_str());
      }
      // A number box has its up and down arrows at its right, inside its
      // width, as a spin box; they step it by its increment within its range.
      if (number && !d.displayOnly) {
        c.spin = CreateWindowExW(0, UPDOWN_CLASSW, L"",
                                 WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_SETBUDDYINT |
                                     UDS_NOTHOUSANDS | UDS_HOTTRACK,
                                 0, 0, 0, 0, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
        SendMessageW(c.spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(c.window), 0);
        SendMessageW(c.spin, UDM_SETRANGE32, static_cast<WPARAM>(std::llround(d.minimum)),
                     static_cast<LPARAM>(std::llround(d.maximum)));
        UDACCEL step{0, static_cast<UINT>(std::max(1LL, std::llround(d.increment)))};
        SendMessageW(c.spin, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&step));
        SendMessageW(c.spin, UDM_SETPOS32, 0, static_cast<LPARAM>(std::llround(d.initial)));
      }
      break;
    }
    case ControlKind::Timer:
      c.interval = d.interval;
      c.timerEnabled = true;
      SetTimer(p.window, kTimerBase + d.id, static_cast<UINT>(std::lround(d.interval * 1000)),
               nullptr);
      break;
    case ControlKind::Table: c.window = MakeTable(handle, p, d); break;
  }
  if (c.window && c.def->shortcut) UpdateTooltip(p, c);
  if (c.window && c.dimmed) EnableWindow(c.window, FALSE);
  if (c.spin && c.dimmed) EnableWindow(c.spin, FALSE);
  if (c.label && c.dimmed) EnableWindow(c.label, FALSE);
}

// A number box takes only whole numbers in its range; what the user typed
// outside it is brought into it when the box is left.
long long Clamped(const Control& c, long long v) {
  if (v < static_cast<long long>(c.def->minimum)) return static_cast<long long>(c.def->minimum);
  if (v > static_cast<long long>(c.def->maximum)) return static_cast<long long>(c.def->maximum);
  return v;
}

std::string WindowText(HWND window) {
  const int n = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  GetWindowTextW(window, text.data(), n + 1);
  text.resize(static_cast<std::size_t>(n));
  return Utf8(text);
}

// ---- a window larger than the screen ----------------------------------------

// Moves the content to offset `to` along one bar (SB_HORZ or SB_VERT), kept
// within what there is to show.
void ScrollTo(Panel& p, int bar, int to) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  if (!GetScrollInfo(p.window, bar, &info)) return;
  const int last = std::max(0, info.nMax - static_cast<int>(info.nPage) + 1);
  to = std::clamp(to, 0, last);
  int& now = bar == SB_VERT ? p.scrollY : p.scrollX;
  if (to == now) return;
  const int by = now - to;
  now = to;
  info.fMask = SIF_POS;
  info.nPos = to;
  SetScrollInfo(p.window, bar, &info, TRUE);
  ScrollWindowEx(p.window, bar == SB_HORZ ? by : 0, bar == SB_VERT ? by : 0, nullptr, nullptr,
                 nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

// In a resizable window the controls follow its size as their definitions
// say (the core's rule, as on Linux); a table that grows wider gives the
// extra width to its last column.
void FollowWindowSize(Panel& p) {
  if (!p.def->resizable) return;
  RECT client{};
  GetClientRect(p.window, &client);
  for (auto& [id, c] : p.controls) {
    const ControlDef& d = *c.def;
    if (!c.window || d.follow == FOLLOW_NONE) continue;
    const ControlPlace at = FollowedPlace(d, *p.def, client.right, client.bottom);
    const int x = at.x - p.scrollX, y = at.y - p.scrollY;
    MoveWindow(c.window, x, y, at.width, at.height, TRUE);
    if (c.spin) SendMessageW(c.spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(c.window), 0);
    if (c.label)
      SetWindowPos(c.label, nullptr, x + c.labelDx, y + c.labelDy, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (d.kind == ControlKind::TextMessage) ShowMessageText(p, c);
    if (d.kind == ControlKind::Table && !d.columns.empty())
      SendMessageW(c.window, LVM_SETCOLUMNWIDTH, d.columns.size() - 1,
                   FollowedLastColumnWidth(d, *p.def, client.right));
  }
}

// The bars' ranges for the window's client size now; a bar that is not
// needed is gone and its content back at 0.
void UpdateScrollBars(Panel& p) {
  const LONG style = GetWindowLongW(p.window, GWL_STYLE);
  if (!(style & (WS_VSCROLL | WS_HSCROLL))) return;
  RECT client{};
  GetClientRect(p.window, &client);
  for (int bar : {SB_HORZ, SB_VERT}) {
    if (!(style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL))) continue;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = (bar == SB_VERT ? p.def->height : p.def->width) - 1;
    info.nPage = static_cast<UINT>(bar == SB_VERT ? client.bottom : client.right);
    SetScrollInfo(p.window, bar, &info, TRUE);
    ScrollTo(p, bar, bar == SB_VERT ? p.scrollY : p.scrollX);
  }
}

int ScrollRequest(Panel& p, int bar, WORD request) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(p.window, bar, &info);
  const int line = 20, page = std::max(line, static_cast<int>(info.nPage) - line);
  switch (request) {
    case SB_TOP: return 0;
    case SB_BOTTOM: return info.nMax;
    case SB_LINEUP: return info.nPos - line;
    case SB_LINEDOWN: return info.nPos + line;
    case SB_PAGEUP: return info.nPos - page;
    case SB_PAGEDOWN: return info.nPos + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return info.nTrackPos;
    default: return info.nPos;
  }
}

LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const int handle = PanelOf(window);
  Panel* p = handle ? &g_panels[handle] : nullptr;
  switch (message) {
    case WM_COMMAND: {
      if (!p) break;
      const int id = LOWORD(wParam);
      auto it = p->controls.find(id);
      if (it == p->controls.end()) break;
      Control& c = it->second;
      const int code = HIWORD(wParam);
      if ((c.def->kind == ControlKind::CommandButton || c.def->kind == ControlKind::OptionButton) &&
          code == BN_CLICKED) {
        SendCtrlEvent(handle, id, EVENT_COMMIT, 0, 0);
        return 0;
      }
      if (c.def->kind == ControlKind::Numeric && code == EN_CHANGE && !c.settingText) {
        const std::string typed = WindowText(c.window);
        const auto entry = cell_rules::CheckBoxNumber(typed, std::llround(c.def->minimum),
                                                      std::llround(c.def->maximum));
        if (entry == cell_rules::BoxEntry::Refused) {
          // The key is taken back: the caret stays where it was before it.
          DWORD caret = 0;
          SendMessageW(c.window, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&caret));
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
        if (entry == cell_rules::BoxEntry::Taken && typed != c.text) {
          c.text = typed;
          SendCtrlEvent(handle, id, EVENT_VAL_CHANGED, 0, 0);
        }
        return 0;
      }
      if (c.def->kind == ControlKind::String && code == EN_CHANGE && !c.settingText) {
        if (c.filter) {
          if (!cell_rules::TextTaken(WindowText(c.window), c.filter, 0)) {
            c.settingText = true;
            SetWindowTextW(c.window, Wide(c.text).c_str());
            c.settingText = false;
            return 0;
          }
        }
        c.text = WindowText(c.window);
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
        if (TableNotify(handle, *p, n, &result)) return result;
      }
      break;
    case WM_TIMER:
      if (p && wParam >= kTimerBase) {
        const int id = static_cast<int>(wParam - kTimerBase);
        TimerTick(handle, id);
        return 0;
      }
      break;
    case WM_CLOSE:
      if (p) SendPanelEvent(handle, EVENT_CLOSE, 0, 0);
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      if (p && !lParam) {
        const int bar = message == WM_VSCROLL ? SB_VERT : SB_HORZ;
        ScrollTo(*p, bar, ScrollRequest(*p, bar, LOWORD(wParam)));
        return 0;
      }
      break;
    case WM_MOUSEWHEEL:
      if (p && (GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL)) {
        ScrollTo(*p, SB_VERT, p->scrollY - GET_WHEEL_DELTA_WPARAM(wParam) * 60 / WHEEL_DELTA);
        return 0;
      }
      break;
    case WM_SIZE:
      if (p) {
        UpdateScrollBars(*p);
        FollowWindowSize(*p);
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
        if (focus && IsChild(window, focus)) p->focus = focus;
      } else if (!HIWORD(wParam)) {
        to =
            p->focus && IsWindow(p->focus) && IsWindowEnabled(p->focus) ? p->focus : FirstFocus(*p);
      }
      if (to) SetFocus(to);
      SendPanelEvent(handle, active ? EVENT_GOT_FOCUS : EVENT_LOST_FOCUS, 0, 0);
      if (to) return 0;
      break;
    }
    case WM_DROPFILES: {
      HDROP drop = reinterpret_cast<HDROP>(wParam);
      std::vector<std::string> files;
      const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        const UINT n = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring name(n + 1, L'\0');
        DragQueryFileW(drop, i, name.data(), n + 1);
        name.resize(n);
        files.push_back(Utf8(name));
      }
      DragFinish(drop);
      if (p && p->dropCallback && !files.empty()) DropFiles(handle, std::move(files));
      return 0;
    }
    case WM_CTLCOLORSTATIC:
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterPanelClass() {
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

// The window's outer size for the definition's client size, or for as much
// of it as the screen's work area holds; then *style gains the scroll bars
// that the rest needs. A bar one way takes room the other way: the window
// grows by it where the screen allows, so that it scrolls in one direction
// only.
SIZE OuterSize(const PanelDef& def, DWORD* style) {
  RECT r{0, 0, def.width, def.height};
  AdjustWindowRectEx(&r, *style, FALSE, WS_EX_CONTROLPARENT);
  const int frameWidth = (r.right - r.left) - def.width;
  const int frameHeight = (r.bottom - r.top) - def.height;
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int roomWidth = work.right - work.left - frameWidth;
  const int roomHeight = work.bottom - work.top - frameHeight;
  int width = def.width, height = def.height;
  if (roomWidth > 0 && roomHeight > 0) {
    width = std::min(width, roomWidth);
    height = std::min(height, roomHeight);
    if (height < def.height) {
      *style |= WS_VSCROLL;
      width = std::min(def.width + GetSystemMetrics(SM_CXVSCROLL), roomWidth);
    }
    if (width < def.width) {
      *style |= WS_HSCROLL;
      height = std::min(def.height + GetSystemMetrics(SM_CYHSCROLL), roomHeight);
    }
  }
  return SIZE{width + frameWidth, height + frameHeight};
}

constexpr int kCharacterKey = 0x40000000;
constexpr int kChordShift = 16;

bool Held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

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
  if (!OwnerOfWindow(target, &panel, &control)) return false;
  if (control > 0) {
    if (SendCtrlEvent(panel, control, EVENT_KEYPRESS, data, data) != 0) return true;
    Control* c = FindControl(panel, control);
    if (c && c->def->kind == ControlKind::CommandButton && !c->dimmed && data == VKEY_ENTER) {
      SendCtrlEvent(panel, control, EVENT_COMMIT, 0, 0);
      return true;
    }
  }
  return SendPanelEvent(panel, EVENT_KEYPRESS, data, data) != 0;
}

}  // namespace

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
HFONT ControlFont() { return Font(); }

int SendCtrlEvent(int panel, int control, int event, int data1, int data2) {
  Control* c = FindControl(panel, control);
  if (!c || !c->callback || c->dimmed || QuitRequested()) return 0;
  if (GateClosed()) {
    Defer([=] { SendCtrlEvent(panel, control, event, data1, data2); });
    return 0;
  }
  const CtrlCallbackPtr cb = c->callback;
  void* data = c->callbackData;
  return RunCallback([=] { return cb(panel, control, event, data, data1, data2); });
}

int SendPanelEvent(int panel, int event, int data1, int data2) {
  Panel* p = FindPanel(panel);
  if (!p || !p->callback || QuitRequested()) return 0;
  if (GateClosed()) {
    Defer([=] { SendPanelEvent(panel, event, data1, data2); });
    return 0;
  }
  const PanelCallbackPtr cb = p->callback;
  void* data = p->callbackData;
  return RunCallback([=] { return cb(panel, event, data, data1, data2); });
}

// One tick is owed however many fell due while the gate was closed.
void TimerTick(int panel, int control) {
  Control* c = FindControl(panel, control);
  if (!c || QuitRequested()) return;
  if (GateClosed()) {
    if (!c->tickDeferred) {
      c->tickDeferred = true;
      Defer([=] {
        if (Control* owed = FindControl(panel, control)) owed->tickDeferred = false;
        TimerTick(panel, control);
      });
    }
    return;
  }
  c->tickDeferred = false;
  SendCtrlEvent(panel, control, EVENT_TIMER_TICK, 0, 0);
}

void DropFiles(int panel, std::vector<std::string> files) {
  PostToGate([panel, files = std::move(files)] {
    Panel* p = FindPanel(panel);
    if (!p || !p->dropCallback) return 0;
    g_dropped = files;
    const int r = p->dropCallback(panel, EVENT_FILES_DROPPED, p->callbackData, 0, 0);
    g_dropped.clear();
    return r;
  });
}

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
    if (DispatchKey(msg.hwnd, kCharacterKey | ch)) return true;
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
      data |= (static_cast<int>(msg.wParam) | (Held(VK_SHIFT) ? KEY_CHORD_SHIFT : 0))
              << kChordShift;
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
      const long long now = Clamped(*c, std::atoll(WindowText(c->window).c_str()));
      const long long next = Clamped(*c, now + by);
      // The box's change notice tells the program, as typing does.
      if (next != now || WindowText(c->window) != std::to_string(now))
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

void ScrollIntoView(Panel& p, HWND child) {
  if (!child || !(GetWindowLongW(p.window, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL))) return;
  while (child && GetParent(child) != p.window) child = GetParent(child);
  if (!child) return;
  RECT place{}, client{};
  GetWindowRect(child, &place);
  MapWindowPoints(nullptr, p.window, reinterpret_cast<POINT*>(&place), 2);
  GetClientRect(p.window, &client);
  if (place.bottom > client.bottom) ScrollTo(p, SB_VERT, p.scrollY + place.bottom - client.bottom);
  if (place.top < 0) ScrollTo(p, SB_VERT, p.scrollY + place.top);
  if (place.right > client.right) ScrollTo(p, SB_HORZ, p.scrollX + place.right - client.right);
  if (place.left < 0) ScrollTo(p, SB_HORZ, p.scrollX + place.left);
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
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // the shell's file dialogs
  RegisterPanelClass();
  MessageWindow();
  return 1;
}

void ClosePlatform() {
  StopHandOver();
  DiscardAllPanels();
  CloseAllComPorts();
  ForgetPendingEvents();
}

int LoadPanelFromDefinition(const PanelDef& def) {
  RegisterPanelClass();
  const int handle = g_nextPanel++;
  Panel& p = g_panels[handle];
  p.def = &def;
  p.callback = def.callback && g_program.resolvePanelCallback
                   ? g_program.resolvePanelCallback(def.callback)
                   : nullptr;
  p.dropCallback = def.dropCallback && g_program.resolvePanelCallback
                       ? g_program.resolvePanelCallback(def.dropCallback)
                       : nullptr;
  DWORD style = def.resizable ? WS_OVERLAPPEDWINDOW
                              : (WS_OVERLAPPEDWINDOW & ~WS_THICKFRAME & ~WS_MAXIMIZEBOX);
  const SIZE size = OuterSize(def, &style);
  // Not WS_CLIPCHILDREN: a frame is a child that draws only its edge, and
  // the window's own background must fill the inside of it.
  p.window =
      CreateWindowExW(WS_EX_CONTROLPARENT | (p.dropCallback ? WS_EX_ACCEPTFILES : 0), kPanelClass,
                      W(def.title).c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, size.cx, size.cy,
                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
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
  HWND window = p->window;
  g_panels.erase(panel);  // no more events from here on
  DestroyWindow(window);
  return PLAT_OK;
}

int GetPanelAttribute(int panel, int attribute, int* value) {
  Panel* p = FindPanel(panel);
  if (!p) return PLAT_ERR_BAD_HANDLE;
  if (attribute != ATTR_VISIBLE) return PLAT_ERR_FAILED;
  *value = IsWindowVisible(p->window) ? 1 : 0;
  return PLAT_OK;
}

int GetPanelAttribute(int panel, int attribute, std::string* value) {
  Panel* p = FindPanel(panel);
  if (!p) return PLAT_ERR_BAD_HANDLE;
  if (attribute != ATTR_TITLE) return PLAT_ERR_FAILED;
  *value = WindowText(p->window);
  return PLAT_OK;
}

int SetPanelAttribute(int panel, int attribute, const std::string& value) {
  Panel* p = FindPanel(panel);
  if (!p) return PLAT_ERR_BAD_HANDLE;
  if (attribute != ATTR_TITLE) return PLAT_ERR_FAILED;
  SetWindowTextW(p->window, Wide(value).c_str());
  return PLAT_OK;
}

std::vector<std::string> DroppedFiles() { return g_dropped; }

// ---- values -------------------------------------------------------------------

namespace {

int SetNumber(Control& c, double value) {
  switch (c.def->kind) {
    case ControlKind::Slide:
      c.value = value;
      SendMessageW(c.window, TBM_SETPOS, TRUE, std::lround(value));
      return PLAT_OK;
    case ControlKind::Numeric: {
      const long long v = Clamped(c, std::llround(value));
      c.text = c.shown = std::to_string(v);
      c.settingText = true;
      SetWindowTextW(c.window, Wide(c.text).c_str());
      c.settingText = false;
      return PLAT_OK;
    }
    case ControlKind::OptionButton:
      SendMessageW(c.window, BM_SETCHECK, value != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
      return PLAT_OK;
    default: return PLAT_ERR_FAILED;
  }
}

int GetNumber(Control& c, double* value) {
  switch (c.def->kind) {
    case ControlKind::Slide: *value = c.value; return PLAT_OK;
    case ControlKind::Numeric:
      *value = static_cast<double>(Clamped(c, std::atoll(c.text.c_str())));
      return PLAT_OK;
    case ControlKind::OptionButton:
      *value = SendMessageW(c.window, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
      return PLAT_OK;
    default: return PLAT_ERR_FAILED;
  }
}

Control* Find(int panel, int control, int* status) {
  Control* c = FindControl(panel, control);
  *status = c ? PLAT_OK : PLAT_ERR_BAD_HANDLE;
  return c;
}

}  // namespace

int SetCtrlVal(int panel, int control, int value) {
  return SetCtrlVal(panel, control, static_cast<double>(value));
}

int SetCtrlVal(int panel, int control, double value) {
  int status;
  Control* c = Find(panel, control, &status);
  return c ? SetNumber(*c, value) : status;
}

int SetCtrlVal(int panel, int control, const std::string& text) {
  int status;
  Control* c = Find(panel, control, &status);
  if (!c) return status;
  switch (c->def->kind) {
    case ControlKind::TextMessage:
      c->text = text;
      ShowMessageText(*FindPanel(panel), *c);
      return PLAT_OK;
    case ControlKind::String:
    case ControlKind::CommandButton:
    case ControlKind::OptionButton:
      c->text = text;
      c->settingText = true;
      SetWindowTextW(c->window, Wide(text).c_str());
      c->settingText = false;
      return PLAT_OK;
    default: return PLAT_ERR_FAILED;
  }
}

int GetCtrlVal(int panel, int control, int* value) {
  double v = 0;
  const int r = GetCtrlVal(panel, control, &v);
  if (r == PLAT_OK) *value = static_cast<int>(std::lround(v));
  return r;
}

int GetCtrlVal(int panel, int control, unsigned* value) {
  double v = 0;
  const int r = GetCtrlVal(panel, control, &v);
  if (r == PLAT_OK) *value = static_cast<unsigned>(std::llround(v));
  return r;
}

int GetCtrlVal(int panel, int control, double* value) {
  int status;
  Control* c = Find(panel, control, &status);
  return c ? GetNumber(*c, value) : status;
}

int GetCtrlVal(int panel, int control, std::string* text) {
  int status;
  Control* c = Find(panel, control, &status);
  if (!c) return status;
  switch (c->def->kind) {
    case ControlKind::TextMessage: *text = c->text; return PLAT_OK;
    case ControlKind::String:
    case ControlKind::CommandButton:
    case ControlKind::OptionButton: *text = WindowText(c->window); return PLAT_OK;
    default: return PLAT_ERR_FAILED;
  }
}

int SetCtrlAttribute(int panel, int control, int attribute, int value) {
  int status;
  Control* c = Find(panel, control, &status);
  if (!c) return status;
  switch (attribute) {
    case ATTR_DIMMED: {
      c->dimmed = value != 0;
      HWND focus = GetFocus();
      const bool focused = c->window && focus && (focus == c->window || IsChild(c->window, focus));
      if (c->window)
        EnableWindow(c->window,
                     !c->dimmed && !(c->def->kind == ControlKind::Slide && c->def->displayOnly));
      if (c->label) EnableWindow(c->label, !c->dimmed);
      if (c->spin) EnableWindow(c->spin, !c->dimmed);
      // A dimmed control takes no keys: the focus goes on to the next control
      // in the Tab order, as it does on Linux, so the keyboard keeps working.
      if (c->dimmed && focused) {
        HWND top = FindPanel(panel)->window;
        if (HWND next = GetNextDlgTabItem(top, c->window, FALSE); next && next != c->window)
          SetFocus(next);
      }
      for (const auto& [id, other] : FindPanel(panel)->controls)
        if (other.def->dimmedWith == control && id != control)
          SetCtrlAttribute(panel, id, ATTR_DIMMED, value);
      return PLAT_OK;
    }
    case ATTR_ENABLED: {
      if (c->def->kind != ControlKind::Timer) return PLAT_ERR_FAILED;
      HWND window = FindPanel(panel)->window;
      c->timerEnabled = value != 0;
      if (c->timerEnabled)
        SetTimer(window, kTimerBase + control, static_cast<UINT>(std::lround(c->interval * 1000)),
                 nullptr);
      else
        KillTimer(window, kTimerBase + control);
      return PLAT_OK;
    }
    case ATTR_CTRL_VAL: return SetNumber(*c, value);
    case ATTR_FIRST_VISIBLE_ROW: return SetFirstVisibleRow(*c, value);
    case ATTR_INTERVAL: return SetCtrlAttribute(panel, control, attribute, double(value));
    default: return PLAT_ERR_FAILED;
  }
}

int SetCtrlAttribute(int panel, int control, int attribute, double value) {
  int status;
  Control* c = Find(panel, control, &status);
  if (!c) return status;
  if (attribute == ATTR_INTERVAL) {
    if (c->def->kind != ControlKind::Timer || value <= 0) return PLAT_ERR_FAILED;
    c->interval = value;
    if (c->timerEnabled) SetCtrlAttribute(panel, control, ATTR_ENABLED, 1);
    return PLAT_OK;
  }
  if (attribute == ATTR_CTRL_VAL) return SetNumber(*c, value);
  return SetCtrlAttribute(panel, control, attribute, static_cast<int>(value));
}

int GetCtrlAttribute(int panel, int control, int attribute, int* value) {
  int status;
  Control* c = Find(panel, control, &status);
  if (!c) return status;
  switch (attribute) {
    case ATTR_DIMMED: *value = c->dimmed ? 1 : 0; return PLAT_OK;
    case ATTR_ENABLED:
      if (c->def->kind != ControlKind::Timer) return PLAT_ERR_FAILED;
      *value = c->timerEnabled ? 1 : 0;
      return PLAT_OK;
    case ATTR_CTRL_VAL: {
      double v = 0;
      if (GetNumber(*c, &v) != PLAT_OK) return PLAT_ERR_FAILED;
      *value = static_cast<int>(std::lround(v));
      return PLAT_OK;
    }
    case ATTR_FIRST_VISIBLE_ROW: return GetFirstVisibleRow(*c, value);
    case ATTR_TABLE_RUN_STATE: return GetTableRunState(*c, value);
    default: return PLAT_ERR_FAILED;
  }
}

int GetCtrlAttribute(int panel, int control, int attribute, double* value) {
  int status;
  Control* c = Find(panel, control, &status);
  if (!c) return status;
  if (attribute == ATTR_INTERVAL) {
    if (c->def->kind != ControlKind::Timer) return PLAT_ERR_FAILED;
    *value = c->interval;
    return PLAT_OK;
  }
  if (attribute == ATTR_CTRL_VAL) return GetNumber(*c, value);
  int v = 0;
  const int r = GetCtrlAttribute(panel, control, attribute, &v);
  if (r == PLAT_OK) *value = v;
  return r;
}

int SetActiveCtrl(int panel, int control) {
  Control* c = FindControl(panel, control);
  if (!c || !c->window) return PLAT_ERR_BAD_HANDLE;
  SetFocus(c->window);
  ScrollIntoView(*FindPanel(panel), c->window);
  return PLAT_OK;
}

int GetActiveCtrl(int panel, int* control) {
  if (!FindPanel(panel)) return PLAT_ERR_BAD_HANDLE;
  int owner = 0, id = 0;
  HWND focus = GetFocus();
  *control = focus && OwnerOfWindow(focus, &owner, &id) && owner == panel ? id : 0;
  return PLAT_OK;
}

int SetCharacterFilter(int panel, int control, bool (*accepts)(char32_t)) {
  Control* c = FindControl(panel, control);
  if (!c) return PLAT_ERR_BAD_HANDLE;
  if (c->def->kind != ControlKind::String && c->def->kind != ControlKind::Table)
    return PLAT_ERR_FAILED;
  c->filter = accepts;
  return PLAT_OK;
}

int InstallCtrlCallback(int panel, int control, CtrlCallbackPtr callback, void* callbackData) {
  Control* c = FindControl(panel, control);
  if (!c) return PLAT_ERR_BAD_HANDLE;
  c->callback = callback;
  c->callbackData = callbackData;
  return PLAT_OK;
}

int InstallPanelCallback(int panel, PanelCallbackPtr callback, void* callbackData) {
  Panel* p = FindPanel(panel);
  if (!p) return PLAT_ERR_BAD_HANDLE;
  p->callback = callback;
  p->callbackData = callbackData;
  return PLAT_OK;
}

// ---- key data and the clipboard -------------------------------------------------

int GetKeyPressEventVirtualKey(int eventData2) {
  return (eventData2 & kCharacterKey) ? 0 : (eventData2 & 0xFF00);
}

int GetKeyPressEventCharacter(int eventData2) {
  return (eventData2 & kCharacterKey) ? (eventData2 & 0x1FFFFF) : 0;
}

int KeyPressEventIsLeadByte(int /*eventData2*/) { return 0; }

int GetKeyPressEventChord(int eventData2) {
  return (eventData2 & kCharacterKey) ? 0 : (eventData2 >> kChordShift) & 0x1FF;
}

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

// ---- test seams --------------------------------------------------------------------

void FireTimerTick(int panel, int control) { TimerTick(panel, control); }

int DispatchCtrlEvent(int panel, int control, int event, int eventData1, int eventData2) {
  return SendCtrlEvent(panel, control, event, eventData1, eventData2);
}

int DispatchPanelEvent(int panel, int event, int eventData1, int eventData2) {
  return SendPanelEvent(panel, event, eventData1, eventData2);
}

void ResetPlatformForTesting() {
  StopHandOver();
  DiscardAllPanels();
  CloseAllComPorts();
  ForgetPendingEvents();
  SetDialogResponder({});
  ResetFilesForTesting();
}
