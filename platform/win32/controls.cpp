// The controls of a window built from their definitions at the definitions'
// client sizes and places: buttons, check boxes, labels, text and number
// boxes, frames, pictures, slides, timers and tables (tables.cpp); their
// values and attributes.

// windows.h first, then the headers that build on it.
#include "platform/win32/win32_internal.h"

#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/cell_rules.h"
#include "platform/follow_size.h"
#include "platform/platform.h"
#include "platform/program.h"
#include "platform/win32/win32_windows.h"

namespace win32 {
namespace {

// A window keeps its own focused control while another stands in front, as on
// Linux: the system's focus is the front window's alone, so a window behind
// has the control that its activation gives the focus back to.
bool InFront(const Panel& p) { return GetActiveWindow() == p.window; }

// Finds the control that holds this panel's focus. The system's focus counts only if it lies
// inside this window. Otherwise the remembered p.focus counts, but only while the window is not in
// front and that control is still a child. If the window is in front and the focus is elsewhere,
// the result is null.
HWND FocusOf(const Panel& p) {
  HWND focus = GetFocus();
  if (focus && IsChild(p.window, focus)) return focus;
  return !InFront(p) && p.focus && IsChild(p.window, p.focus) ? p.focus : nullptr;
}

// When this window is active, or no window is active, the system focus moves at once. When another
// window is in front, the control is only recorded in p.focus, and FocusOf reports it until then.
void GiveFocus(Panel& p, HWND to) {
  if (InFront(p) || !GetActiveWindow())
    SetFocus(to);
  else
    p.focus = to;
}

// One font is created on first use and shared by every control and label built here. kLabelHeight
// is the least height of a label, in the definitions' 96-dpi units.
HFONT g_font = nullptr;
constexpr int kLabelHeight = 16;

// Takes the system's message font from the non-client metrics, so controls match the system's
// dialogs. Later calls return the same handle.
HFONT Font() {
  if (!g_font) {
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof m;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0);
    g_font = CreateFontIndirectW(&m.lfMessageFont);
  }
  return g_font;
}

// The control's id is d.id, so the window's WM_COMMAND and notifications name the control by its
// definition's id. Its text is set without a redraw because the window was only just created.
HWND Child(const wchar_t* cls, const std::wstring& text, DWORD style, const ControlDef& d,
           HWND parent, int x, int y, int w, int h, DWORD exStyle = 0) {
  // The definitions' places are at 96 dpi: scaled as the font is.
  HWND window = CreateWindowExW(
      exStyle, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, Scaled(parent, x),
      Scaled(parent, y), Scaled(parent, w), Scaled(parent, h), parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(d.id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  return window;
}

// A null text becomes an empty wide string.
std::wstring W(const char* text) { return Wide(text ? text : ""); }

// The pictures are the program's own resources, named by their files' names
// in upper case (":/images/strip.png" is STRIP).
std::wstring PictureName(const char* path) {
  // With no '/' in the path, find_last_of gives npos and npos + 1 wraps to 0, so the whole path is
  // kept; with no '.', the whole name is kept. For example "a/b.c.png" gives "B", because
  // everything from the first dot is cut.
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
  // The text is measured with the controls' own font selected into the window's DC. The old object
  // is put back before the DC is released.
  SIZE size{};
  HDC dc = GetDC(p.window);
  HGDIOBJ old = SelectObject(dc, Font());
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(p.window, dc);
  // The measured size is turned back into 96-dpi units for LabelPlace. The width gets 2 units
  // more, and the height is never below kLabelHeight.
  const ControlPlace at = LabelPlace(d, Unscaled(p.window, size.cx + 2),
                                     std::max<int>(Unscaled(p.window, size.cy), kLabelHeight));
  // The offsets are differences of the two scaled positions, not a scaled difference. They
  // therefore equal the real pixel distance between the label and its control as Child placed
  // them, whatever rounding Scaled does.
  c.labelDx = Scaled(p.window, at.x) - Scaled(p.window, d.x);
  c.labelDy = Scaled(p.window, at.y) - Scaled(p.window, d.y);
  c.label =
      Child(L"STATIC", text, SS_LEFT | SS_NOPREFIX, d, p.window, at.x, at.y, at.width, at.height);
}

}  // namespace

// The Control entry is keyed by d.id, and c.def points at d, so the definition must outlive the
// panel. A named callback is resolved only when the definition has one and the program supplies a
// resolver; otherwise it stays null until InstallCtrlCallback.
void BuildControl(int handle, Panel& p, const ControlDef& d) {
  Control& c = p.controls[d.id];
  c.def = &d;
  c.callback = d.callback && Program().resolveCtrlCallback
                   ? Program().resolveCtrlCallback(d.callback)
                   : nullptr;
  c.dimmed = d.dimmed;
  c.value = d.initial;
  const DWORD tab = d.tabStop ? WS_TABSTOP : 0;
  HWND parent = p.window;
  // The label first: it stands before its control among the window's children.
  const bool labelled = d.kind == ControlKind::String || d.kind == ControlKind::Numeric ||
                        d.kind == ControlKind::Table || d.kind == ControlKind::Slide;
  // Only box, table and slide kinds get a label, and only when their text is non-empty.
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
      // Below every other control and clipped by them: a title over its top
      // line stands in a gap of the line instead of being crossed by it.
      c.window = Child(L"STATIC", L"", SS_ETCHEDFRAME | WS_CLIPSIBLINGS, d, parent, d.x, d.y,
                       d.width, d.height);
      // Moving the frame to the bottom of the z-order is what lets WS_CLIPSIBLINGS leave the other
      // controls drawn over it.
      SetWindowPos(c.window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      break;
    case ControlKind::Picture: {
      c.window =
          Child(L"STATIC", L"", SS_BITMAP | SS_CENTERIMAGE, d, parent, d.x, d.y, d.width, d.height);
      // The picture is looked up by PictureName among the module's bitmap resources. If none is
      // found, the static stays blank.
      HANDLE image = LoadImageW(GetModuleHandleW(nullptr), PictureName(d.image).c_str(),
                                IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR);
      if (image)
        SendMessageW(c.window, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image));
      break;
    }
    case ControlKind::Slide:
      // A display-only slide gets no tab stop and is disabled, so neither keys nor the mouse move
      // it.
      c.window = Child(TRACKBAR_CLASSW, L"", TBS_HORZ | TBS_NOTICKS | (d.displayOnly ? 0 : tab), d,
                       parent, d.x, d.y, d.width, d.height);
      // The range is set without a redraw; only the final TBM_SETPOS redraws the thumb.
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
        // c.text and c.shown both start as the initial value's text, so GetNumber reads it before
        // any typing.
        c.text = c.shown = std::to_string(static_cast<long long>(d.initial));
        SetWindowTextW(c.window, Wide(c.text).c_str());
      }
      // A number box has its up and down arrows at its right, inside its
      // width, as a spin box; they step it by its increment within its range.
      if (number && !d.displayOnly) {
        // The up-down control is created with no size. UDS_ALIGNRIGHT then fits it to its buddy
        // once UDM_SETBUDDY names the edit box. UDS_SETBUDDYINT writes each position into the box
        // as text. UDS_NOTHOUSANDS keeps separators out of it, so that text parses as one whole
        // number.
        c.spin = CreateWindowExW(0, UPDOWN_CLASSW, L"",
                                 WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_SETBUDDYINT |
                                     UDS_NOTHOUSANDS | UDS_HOTTRACK,
                                 0, 0, 0, 0, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
        SendMessageW(c.spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(c.window), 0);
        SendMessageW(c.spin, UDM_SETRANGE32, static_cast<WPARAM>(std::llround(d.minimum)),
                     static_cast<LPARAM>(std::llround(d.maximum)));
        // One acceleration entry from the start: each arrow press steps by the rounded increment,
        // at least 1. An increment of 0.4 rounds to 0, so it steps by 1.
        UDACCEL step{0, static_cast<UINT>(std::max(1LL, std::llround(d.increment)))};
        SendMessageW(c.spin, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&step));
        SendMessageW(c.spin, UDM_SETPOS32, 0, static_cast<LPARAM>(std::llround(d.initial)));
      }
      break;
    }
    case ControlKind::Timer:
      c.interval = d.interval;
      c.timerEnabled = true;
      // The timer's id is kTimerBase plus the control id, on the panel's window, and the interval
      // goes from seconds to rounded milliseconds: 0.25 becomes 250. The same id is used when
      // ATTR_ENABLED restarts or kills it.
      SetTimer(p.window, kTimerBase + d.id, static_cast<UINT>(std::lround(d.interval * 1000)),
               nullptr);
      break;
    case ControlKind::Table: c.window = MakeTable(handle, p, d); break;
  }
  // These steps run only for controls that have a window, which excludes timers. The dimmed state
  // is applied after creation to the control, its spin arrows and its label alike.
  if (c.window && c.def->shortcut) UpdateTooltip(p, c);
  if (c.window && c.dimmed) EnableWindow(c.window, FALSE);
  if (c.spin && c.dimmed) EnableWindow(c.spin, FALSE);
  if (c.label && c.dimmed) EnableWindow(c.label, FALSE);
}

// A number given to a number box is brought into its range.
long long Clamped(const Control& c, long long v) {
  // The range bounds are truncated toward zero as long long before comparing. With range 1..10, 12
  // gives 10 and -3 gives 1.
  if (v < static_cast<long long>(c.def->minimum)) return static_cast<long long>(c.def->minimum);
  if (v > static_cast<long long>(c.def->maximum)) return static_cast<long long>(c.def->maximum);
  return v;
}
HFONT ControlFont() { return Font(); }

}  // namespace win32

using namespace win32;

// ---- values -------------------------------------------------------------------

namespace {

// A slide keeps the exact value while its thumb shows the rounded one: 3.6 is stored as 3.6 and
// drawn at 4. A number box rounds first and then clamps.
int SetNumber(Control& c, double value) {
  switch (c.def->kind) {
    case ControlKind::Slide:
      c.value = value;
      SendMessageW(c.window, TBM_SETPOS, TRUE, std::lround(value));
      return PLAT_OK;
    case ControlKind::Numeric: {
      const long long v = Clamped(c, std::llround(value));
      c.text = c.shown = std::to_string(v);
      // The edit sends its change notification during SetWindowTextW. The flag is up for that
      // moment, so the handler can tell the program's own change from typing.
      c.settingText = true;
      SetWindowTextW(c.window, Wide(c.text).c_str());
      c.settingText = false;
      return PLAT_OK;
    }
    case ControlKind::OptionButton:
      // Any non-zero value checks the box.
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

// A missing panel or control yields PLAT_ERR_BAD_HANDLE through status, and a null pointer.
Control* Find(int panel, int control, int* status) {
  Control* c = FindControl(panel, control);
  *status = c ? PLAT_OK : PLAT_ERR_BAD_HANDLE;
  return c;
}

}  // namespace

int SetCtrlVal(int panel, int control, int value) {
  return SetCtrlVal(panel, control, static_cast<double>(value));
}

// Only slides, number boxes and check boxes take a number; other kinds fail in SetNumber.
int SetCtrlVal(int panel, int control, double value) {
  int status;
  Control* c = Find(panel, control, &status);
  return c ? SetNumber(*c, value) : status;
}

// A message goes through ShowMessageText, so c->text keeps the program's text. Boxes and buttons
// set their window text under the settingText guard. A number box, slide or other kind fails here.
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

// The double value is rounded half away from zero: a slide at 2.5 reads as 3.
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

// A message returns its stored text. Edits and buttons return what their window currently shows,
// including typing.
int GetCtrlVal(int panel, int control, std::string* text) {
  int status;
  Control* c = Find(panel, control, &status);
  if (!c) return status;
  switch (c->def->kind) {
    case ControlKind::TextMessage: *text = c->text; return PLAT_OK;
    case ControlKind::String:
    case ControlKind::CommandButton:
    case ControlKind::OptionButton: *text = TextOfWindow(c->window); return PLAT_OK;
    default: return PLAT_ERR_FAILED;
  }
}

int SetCtrlAttribute(int panel, int control, int attribute, int value) {
  int status;
  Control* c = Find(panel, control, &status);
  if (!c) return status;
  switch (attribute) {
    // Whether the focus lies in this control is measured before the control is disabled.
    case ATTR_DIMMED: {
      c->dimmed = value != 0;
      Panel& p = *FindPanel(panel);
      HWND focus = FocusOf(p);
      const bool focused = c->window && focus && (focus == c->window || IsChild(c->window, focus));
      // A display-only slide stays disabled even when it is undimmed.
      if (c->window)
        EnableWindow(c->window,
                     !c->dimmed && !(c->def->kind == ControlKind::Slide && c->def->displayOnly));
      if (c->label) EnableWindow(c->label, !c->dimmed);
      if (c->spin) EnableWindow(c->spin, !c->dimmed);
      // A dimmed control takes no keys: the focus goes on to the next control
      // in the Tab order, as it does on Linux, so the keyboard keeps working.
      if (c->dimmed && focused) {
        // The search runs forward in the Tab order. When no other control can take the focus, the
        // search returns the same window, and nothing moves.
        if (HWND next = GetNextDlgTabItem(p.window, c->window, FALSE); next && next != c->window)
          GiveFocus(p, next);
      }
      // Every control whose definition names this one in dimmedWith is dimmed or undimmed with it.
      // Each such control in turn carries the change on to its own followers.
      for (const auto& [id, other] : p.controls)
        if (other.def->dimmedWith == control && id != control)
          SetCtrlAttribute(panel, id, ATTR_DIMMED, value);
      return PLAT_OK;
    }
    // Only timers have this attribute. SetTimer with an id already in use replaces that timer, so
    // enabling an enabled timer restarts its interval.
    case ATTR_ENABLED: {
      if (c->def->kind != ControlKind::Timer) return PLAT_ERR_FAILED;
      HWND window = FindPanel(panel)->window;
      c->timerEnabled = value != 0;
      if (c->timerEnabled)
        SetTimer(window, kTimerBase + control, static_cast<UINT>(std::lround(c->interval * 1000)),
                 nullptr);
      else
        KillTimer(window, kTimerBase + control);
      // Disabling also drops any tick the core still owes this timer, so no tick arrives after the
      // timer is off.
      if (!c->timerEnabled) platform_core::ForgetOwedTick(panel, control);
      return PLAT_OK;
    }
    case ATTR_CTRL_VAL: return SetNumber(*c, value);
    case ATTR_FIRST_VISIBLE_ROW: return SetFirstVisibleRow(*c, value);
    // An integer interval is passed to the double overload, where timers keep their interval in
    // seconds.
    case ATTR_INTERVAL: return SetCtrlAttribute(panel, control, attribute, double(value));
    default: return PLAT_ERR_FAILED;
  }
}

// The interval must be positive. A running timer is restarted at once with the new interval; a
// stopped one only stores it for its next enabling.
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
  // Other attributes truncate to int: 1.9 for ATTR_DIMMED becomes 1.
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
    // Reading the value as an int rounds the control's number. Kinds that hold no number fail.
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

// Apart from the interval and the value, the int overload answers and its result is widened to
// double.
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

// A timer has no window, so asking to focus one gives PLAT_ERR_BAD_HANDLE. The focus follows
// GiveFocus's rule, and the window scrolls to show the control.
int SetActiveCtrl(int panel, int control) {
  Control* c = FindControl(panel, control);
  if (!c || !c->window) return PLAT_ERR_BAD_HANDLE;
  Panel& p = *FindPanel(panel);
  GiveFocus(p, c->window);
  ScrollIntoView(p, c->window);
  return PLAT_OK;
}

// The answer is 0 when nothing holds the focus, or when the focused window belongs to no control
// of this panel.
int GetActiveCtrl(int panel, int* control) {
  Panel* p = FindPanel(panel);
  if (!p) return PLAT_ERR_BAD_HANDLE;
  int owner = 0, id = 0;
  HWND focus = FocusOf(*p);
  *control = focus && OwnerOfWindow(focus, &owner, &id) && owner == panel ? id : 0;
  return PLAT_OK;
}

// Only text boxes and tables accept a character filter. A null filter is stored as given.
int SetCharacterFilter(int panel, int control, bool (*accepts)(char32_t)) {
  Control* c = FindControl(panel, control);
  if (!c) return PLAT_ERR_BAD_HANDLE;
  if (c->def->kind != ControlKind::String && c->def->kind != ControlKind::Table)
    return PLAT_ERR_FAILED;
  c->filter = accepts;
  return PLAT_OK;
}

// This replaces the callback resolved from the definition when the control was built.
int InstallCtrlCallback(int panel, int control, CtrlCallbackPtr callback, void* callbackData) {
  Control* c = FindControl(panel, control);
  if (!c) return PLAT_ERR_BAD_HANDLE;
  c->callback = callback;
  c->callbackData = callbackData;
  return PLAT_OK;
}
