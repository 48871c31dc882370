// The Win32 test seams that read back what the windows show (texts, places,
// the tables' cells and marks, what accessibility sees) and the screen, in
// the platform's terms.

// windows.h first, then the headers that build on it.
#include "platform/win32/win32_internal.h"

#include <commctrl.h>

#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "platform/win32/testing_internal.h"
#include "platform/win32/win32_windows.h"

using namespace win32;
using namespace win32_testing;

// ---- what the windows show -------------------------------------------------------------

int FocusedControl(int panel) {
  // The focused window may be the control's own, a child inside it or its buddy window; any of
  // these counts as the control, and 0 means no panel, no focus or no control of this panel
  // holding it.
  Panel* p = FindPanel(panel);
  HWND focus = GetFocus();
  if (!p || !focus) return 0;
  for (const auto& [id, c] : p->controls)
    if (c.window && (c.window == focus || IsChild(c.window, focus) || c.buddy == focus)) return id;
  return 0;
}

Rect ControlRect(int panel, int control) {
  Control* c = ControlOf(panel, control);
  if (!c) return {};
  RECT r{};
  GetWindowRect(c->window, &r);
  // The two corners of the screen rectangle are mapped as two points into the panel's client
  // coordinates, so the result is relative to the panel's client area, not the screen.
  MapWindowPoints(HWND_DESKTOP, WindowOf(panel), reinterpret_cast<POINT*>(&r), 2);
  return RectOf(r);
}

Rect WindowRect(int panel) {
  HWND w = WindowOf(panel);
  if (!w) return {};
  RECT r{};
  GetClientRect(w, &r);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  // GetClientRect always starts at 0,0, so its bottom and right are the client area's height and
  // width; only the origin needs converting to the screen.
  return Rect{origin.y, origin.x, r.bottom, r.right};
}

Rect WindowMinimumSize(int panel) {
  Panel* p = FindPanel(panel);
  if (!p) return {};
  // Only a resizable panel has a minimum size, which is its defined height and width; a fixed one
  // gives an empty Rect.
  return p->def->resizable ? Rect{0, 0, p->def->height, p->def->width} : Rect{};
}

bool ControlVisible(int panel, int control) {
  Control* c = ControlOf(panel, control);
  return c && IsWindowVisible(c->window);
}

bool ControlInsideWindow(int panel, int control) {
  HWND w = WindowOf(panel);
  Control* c = ControlOf(panel, control);
  if (!w || !c) return false;
  RECT client{}, r{};
  GetClientRect(w, &client);
  GetWindowRect(c->window, &r);
  // Both rectangles are compared in the panel's client coordinates; a control partly outside on
  // any side gives false.
  MapWindowPoints(HWND_DESKTOP, w, reinterpret_cast<POINT*>(&r), 2);
  return r.left >= client.left && r.top >= client.top && r.right <= client.right &&
         r.bottom <= client.bottom;
}

std::string TableCellText(int panel, int control, Point cell) {
  Control* c = ControlOf(panel, control);
  // Cells are 1-based with x the column and y the row, so cell (2,3) reads subitem 1 of item 2.
  if (!IsTable(c) || cell.x < 1 || cell.y < 1) return {};
  wchar_t text[512] = {};
  LVITEMW item{};
  item.iSubItem = cell.x - 1;
  item.pszText = text;
  // One wide character less than the buffer leaves room for the terminating zero.
  item.cchTextMax = 511;
  SendMessageW(c->window, LVM_GETITEMTEXTW, cell.y - 1, reinterpret_cast<LPARAM>(&item));
  return Utf8(text);
}

std::string TableColumnTitle(int panel, int control, int column) {
  Control* c = ControlOf(panel, control);
  if (!IsTable(c)) return {};
  wchar_t text[256] = {};
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT;
  col.pszText = text;
  col.cchTextMax = 255;
  // A column number outside the table makes LVM_GETCOLUMNW fail, which gives an empty title.
  if (!SendMessageW(c->window, LVM_GETCOLUMNW, column - 1, reinterpret_cast<LPARAM>(&col)))
    return {};
  return Utf8(text);
}

int TableColumnWidth(int panel, int control, int column) {
  Control* c = ControlOf(panel, control);
  return IsTable(c) ? static_cast<int>(SendMessageW(c->window, LVM_GETCOLUMNWIDTH, column - 1, 0))
                    : 0;
}

bool TableCellShown(int panel, int control, Point cell) {
  Control* c = ControlOf(panel, control);
  if (!IsTable(c)) return false;
  const RECT r = CellRect(c->window, cell);
  RECT client{};
  GetClientRect(c->window, &client);
  // Only the vertical extent is checked: a cell scrolled out sideways still counts as shown, and
  // an absent cell's empty rectangle never does.
  return r.bottom > r.top && r.top >= client.top && r.bottom <= client.bottom;
}

bool TableCellMarked(int panel, int control, Point cell, std::string* tooltip) {
  Control* c = ControlOf(panel, control);
  // Marks come from the model's rows, not from the list view; any row or column outside them is
  // unmarked.
  if (!IsTable(c) || cell.y < 1 || cell.y > static_cast<int>(c->rows.size())) return false;
  const auto& row = c->rows[static_cast<std::size_t>(cell.y - 1)];
  if (cell.x < 1 || cell.x > static_cast<int>(row.size())) return false;
  const TableCell& t = row[static_cast<std::size_t>(cell.x - 1)];
  if (!t.marked) return false;
  // The tooltip is written only for a marked cell; otherwise the caller's string is left as it
  // was.
  if (tooltip) *tooltip = t.tooltip;
  return true;
}

std::string TableCellTooltipShown(int panel, int control, Point cell) {
  Control* c = ControlOf(panel, control);
  Panel* p = FindPanel(panel);
  if (!IsTable(c) || !p) return "";
  const RECT r = CellRect(c->window, cell);
  if (r.bottom <= r.top) return "";
  // A mouse move at the cell's centre lets the table's own hover handling pick the tip; a cell
  // spanning 10 to 50 gets x 30.
  SendMessageW(c->window, WM_MOUSEMOVE, 0,
               MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  if (!p->tooltips) return "";
  // The tooltip window's own text for the table's tool: what it brings up.
  wchar_t text[1024] = {};
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = p->window;
  // The tool is keyed by the table's window under the panel's window, matching how tooltips.cpp
  // registers it with TTF_IDISHWND.
  tool.uId = reinterpret_cast<UINT_PTR>(c->window);
  tool.lpszText = text;
  SendMessageW(p->tooltips, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
  return Utf8(text);
}

int TableRowsShown(int panel, int control) {
  Control* c = ControlOf(panel, control);
  // LVM_GETCOUNTPERPAGE counts the rows that fit fully in the visible area, whether or not that
  // many rows exist.
  return IsTable(c) ? static_cast<int>(SendMessageW(c->window, LVM_GETCOUNTPERPAGE, 0, 0)) : 0;
}

int TableRowHeight(int panel, int control) {
  Control* c = ControlOf(panel, control);
  if (!IsTable(c)) return 0;
  RECT r{};
  // LVM_GETITEMRECT reads which part to measure from the rectangle's left field before filling it
  // in.
  r.left = LVIR_BOUNDS;
  // Row 0 is measured, so a table without rows gives 0.
  if (!SendMessageW(c->window, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r))) return 0;
  return r.bottom - r.top;
}

std::vector<std::string> ShownWindowTitles() {
  std::vector<std::string> titles;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM data) -> BOOL {
        // Only top-level windows of this thread count, so controls and child windows are left out;
        // returning TRUE keeps the enumeration going.
        if (IsWindowVisible(w) && !GetParent(w))
          reinterpret_cast<std::vector<std::string>*>(data)->push_back(WindowText(w));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&titles));
  return titles;
}

AccessibleInfo AccessibleOf(int panel, int control) {
  AccessibleInfo info;
  Control* c = ControlOf(panel, control);
  if (!c) return info;
  info.disabled = !IsWindowEnabled(c->window);
  switch (c->def->kind) {
    case ControlKind::CommandButton:
      info.role = AccessibleInfo::Button;
      // A disabled button's default action cannot be done.
      info.pressable = !info.disabled;
      // An enabled button or option button reports one action; a disabled one reports none.
      info.actions = info.pressable ? 1 : 0;
      break;
    case ControlKind::OptionButton:
      info.role = AccessibleInfo::CheckBox;
      info.pressable = !info.disabled;
      info.actions = info.pressable ? 1 : 0;
      break;
    case ControlKind::String:
      info.role = AccessibleInfo::EditableText;
      info.readOnly =
          c->def->displayOnly || (GetWindowLongW(c->window, GWL_STYLE) & ES_READONLY) != 0;
      break;
    case ControlKind::TextMessage: info.role = AccessibleInfo::StaticText; break;
    case ControlKind::Slide:
    case ControlKind::Numeric: {
      info.role =
          c->def->kind == ControlKind::Slide ? AccessibleInfo::Slider : AccessibleInfo::SpinBox;
      double value = 0;
      // The value is present only when GetCtrlVal succeeds; otherwise it stays 0 with hasValue
      // false.
      info.hasValue = GetCtrlVal(panel, control, &value) == PLAT_OK;
      info.value = value;
      break;
    }
    case ControlKind::Table: info.role = AccessibleInfo::Table; break;
    default: break;
  }
  // Without a name of its own a box is named by its label, as the system's
  // accessibility takes the text that stands before it.
  info.name = c->def->accessibleName ? c->def->accessibleName
              : c->label             ? WindowText(c->label)
                                     : WindowText(c->window);
  return info;
}

void SetValueAccessibly(int panel, int control, double value) {
  // The system's accessibility offers no value to set for a progress bar or a
  // number shown only; a number box takes it as typed text does.
  Control* c = ControlOf(panel, control);
  // Only an enabled, editable numeric box accepts a value; every other case returns without
  // pumping.
  if (!c || c->def->kind != ControlKind::Numeric || c->def->displayOnly ||
      !IsWindowEnabled(c->window))
    return;
  SetCtrlVal(panel, control, static_cast<int>(value));
  // The queue is pumped so the events the new value causes are handled before the test looks.
  Pump();
}

void PressAccessibly(int panel, int control) {
  Control* c = ControlOf(panel, control);
  // BM_CLICK goes only to command buttons, but the queue is pumped in every case.
  if (c && c->def->kind == ControlKind::CommandButton) SendMessageW(c->window, BM_CLICK, 0, 0);
  Pump();
}

std::vector<std::string> AccessibleTexts(int panel) {
  std::vector<std::string> texts;
  Panel* p = FindPanel(panel);
  if (!p) return texts;
  // The panel's title comes first, then one pair of entries for each control that has a window:
  // its accessible name and an empty string.
  texts.push_back(WindowText(p->window));
  for (const auto& [id, c] : p->controls) {
    if (!c.window) continue;
    texts.push_back(AccessibleOf(panel, id).name);
    texts.push_back("");
  }
  return texts;
}

// ---- the screen --------------------------------------------------------------------------

Rect ScreenWorkArea() {
  RECT work{};
  // The work area is the primary screen without the taskbar, in screen coordinates.
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return RectOf(work);
}

double ScreenScale() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  // 96 DPI is scale 1.0, so 144 DPI gives 1.5.
  return dpi / 96.0;
}

Rect WindowFrameRect(int panel) {
  HWND w = WindowOf(panel);
  RECT r{};
  // The frame includes borders and title bar, in screen coordinates; a missing panel or a failed
  // call gives an empty Rect.
  if (!w || !GetWindowRect(w, &r)) return {};
  return RectOf(r);
}

Rect WindowViewRect(int panel) {
  HWND w = WindowOf(panel);
  RECT r{};
  if (!w || !GetClientRect(w, &r)) return {};
  // The client area is mapped to the screen, unlike WindowRect, which builds the same place from
  // the origin and size.
  MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return RectOf(r);
}

void ScrollControlIntoView(int panel, int control) {
  Panel* p = FindPanel(panel);
  Control* c = ControlOf(panel, control);
  // The queue is pumped even when the panel or control is not found.
  if (p && c) ScrollIntoView(*p, c->window);
  Pump();
}

Rect ControlScreenRect(int panel, int control) {
  Control* c = ControlOf(panel, control);
  RECT r{};
  // Unlike ControlRect, this stays in screen coordinates.
  if (!c || !GetWindowRect(c->window, &r)) return {};
  return RectOf(r);
}
