// Tables as list views in report mode: the platform keeps each cell's text
// and mark, the list view shows them (its own data callback) with marked
// cells coloured; a double click or F2 edits the active cell in an edit box
// laid over it (cells.cpp). What a click or key selects is the core's rule
// (cell_rules.h). Rows and columns are counted from 1.

// windows.h first, then the headers that build on it.
#include "platform/win32/win32_internal.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "platform/win32/win32_windows.h"

namespace win32 {
namespace {

// The background given to marked cells in the custom draw below; TableCellColour reads it back as
// 0xFFD8D8.
constexpr COLORREF kMarked = RGB(0xFF, 0xD8, 0xD8);

// The list view asks for what it shows: a changed cell only needs drawing
// again, once for all the cells that a callback changed (an open writes
// thousands); the row count is told only when rows come or go.
constexpr UINT kRedraw = WM_APP + 40;

// Looks up a control that must be a table. Status is PLAT_ERR_BAD_HANDLE both when the control is
// missing and when it is another kind, and PLAT_OK otherwise, so callers can return it as it
// stands.
Control* TableOf(int panel, int control, int* status) {
  Control* c = FindControl(panel, control);
  if (!c) {
    *status = PLAT_ERR_BAD_HANDLE;
    return nullptr;
  }
  if (c->def->kind != ControlKind::Table) {
    *status = PLAT_ERR_BAD_HANDLE;
    return nullptr;
  }
  *status = PLAT_OK;
  return c;
}

// The rows that come or go move the selection with them (the core's rules);
// the list view shows it again once the callback is done.
void RowCountChanged(Control& c) {
  // The list view is owner-data, so only its item count changes here. The flags keep the scroll
  // position and skip a full repaint, and Redraw queues the single repaint for the whole callback.
  SendMessageW(c.window, LVM_SETITEMCOUNT, c.rows.size(), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  Redraw(c);
}

// Shows the selection that the core's rules chose, and its active row.
void ShowSelection(Control& c, const cell_rules::RowSelection& next) {
  // Adopting the selection here also clears selectionPending, so a queued kRedraw does not apply
  // it a second time.
  c.selection = next;
  c.selectionPending = false;
  // Item index -1 clears the selected state of every row at once; the rows are then marked again
  // one by one.
  LVITEMW none{};
  none.stateMask = LVIS_SELECTED;
  SendMessageW(c.window, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
               reinterpret_cast<LPARAM>(&none));
  LVITEMW selected{};
  selected.stateMask = selected.state = LVIS_SELECTED;
  // A listed row past the current row count is skipped rather than sent to the list view.
  for (int row : c.selection.rows)
    if (row <= static_cast<int>(c.rows.size()))
      SendMessageW(c.window, LVM_SETITEMSTATE, row - 1, reinterpret_cast<LPARAM>(&selected));
  // The active row only moves the focus state; an active row of 0 means no active cell, so no row
  // gets focus.
  if (c.activeRow > 0) {
    LVITEMW focused{};
    focused.stateMask = focused.state = LVIS_FOCUSED;
    SendMessageW(c.window, LVM_SETITEMSTATE, c.activeRow - 1, reinterpret_cast<LPARAM>(&focused));
  }
}

// Holds the text after the notification returns, because the list view copies it out of the buffer
// once the handler is done.
std::wstring g_shown;  // the text the list view asked for last

// The row a navigation key moves the active cell to; 0 for another key.
int RowOfKey(const Control& c, WPARAM key) {
  // With no rows no key moves anything. Page keys move by the visible row count, which is at least
  // 1. The result is clamped to 1..rows: at row 3 with 10 rows per page, Page Up gives -7 and is
  // clamped to 1, and Down from active row 0 gives row 1.
  const int rows = static_cast<int>(c.rows.size());
  if (rows == 0) return 0;
  const int page = std::max(1, static_cast<int>(SendMessageW(c.window, LVM_GETCOUNTPERPAGE, 0, 0)));
  const int at = c.activeRow;
  int to = 0;
  switch (key) {
    case VK_UP: to = at - 1; break;
    case VK_DOWN: to = at + 1; break;
    case VK_PRIOR: to = at - page; break;
    case VK_NEXT: to = at + page; break;
    case VK_HOME: to = 1; break;
    case VK_END: to = rows; break;
    default: return 0;
  }
  return std::clamp(to, 1, rows);
}

// The list view itself selects nothing: clicks and navigation keys go to the
// core's rules, and the cell editor's changes are checked by them.
LRESULT CALLBACK TableProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/,
                           DWORD_PTR ref) {
  // The pair of panel and control ids that MakeTable gave the subclass. The control is looked up
  // again on each message, so a destroyed control yields null and is left to the default handling.
  auto* key = reinterpret_cast<std::pair<int, int>*>(ref);
  Control* c = FindControl(key->first, key->second);
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!c) break;
      // Focus moves before the hit test so that an open editor closes before the click changes the
      // active cell.
      SetFocus(list);  // an open cell editor ends first
      LVHITTESTINFO hit{};
      hit.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (SendMessageW(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)) < 0 ||
          hit.iItem < 0)
        return 0;
      // The hit test is zero-based and the table is one-based. A subitem of -1 (no column hit)
      // still makes column 1 active.
      c->activeRow = hit.iItem + 1;
      c->activeColumn = std::max(1, hit.iSubItem + 1);
      // A double click ignores Shift and Ctrl: it reaches the core's Click rule as a plain click,
      // and then opens the editor on the cell.
      const bool plain = message == WM_LBUTTONDBLCLK;
      ShowSelection(*c, cell_rules::Click(c->selection, c->activeRow, !plain && (wParam & MK_SHIFT),
                                          !plain && (wParam & MK_CONTROL)));
      if (message == WM_LBUTTONDBLCLK)
        BeginEdit(key->first, *c, c->activeColumn, c->activeRow, nullptr);
      return 0;
    }
    case WM_MOUSEMOVE: {
      // The list view tells only its first column's tips, and wine none: the
      // panel's tooltip window says why the cell under the pointer is marked.
      if (!c) break;
      LVHITTESTINFO hit{};
      hit.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      std::string tip;
      if (SendMessageW(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)) >= 0 &&
          hit.iItem >= 0 && hit.iItem < static_cast<int>(c->rows.size())) {
        const auto& row = c->rows[static_cast<std::size_t>(hit.iItem)];
        if (hit.iSubItem >= 0 && hit.iSubItem < static_cast<int>(row.size()) &&
            row[static_cast<std::size_t>(hit.iSubItem)].marked)
          tip = row[static_cast<std::size_t>(hit.iSubItem)].tooltip;
      }
      // The tooltip window is only updated when the text under the pointer changes, so a move
      // within one cell costs nothing; an unmarked cell gives an empty tip.
      if (tip != c->hoverTip) {
        c->hoverTip = tip;
        if (Panel* p = FindPanel(key->first)) UpdateTooltip(*p, *c);
      }
      break;
    }
    case WM_KEYDOWN: {
      if (!c) break;
      // Swallowed here so that the list view never changes the selection on its own.
      if (wParam == VK_SPACE) return 0;  // selects nothing of itself: the core selects
      const int to = RowOfKey(*c, wParam);
      if (to == 0) break;
      c->activeRow = to;
      // A key move from no active cell starts in column 1.
      if (c->activeColumn == 0) c->activeColumn = 1;
      ShowSelection(*c, cell_rules::Move(c->selection, to, GetKeyState(VK_SHIFT) < 0,
                                         GetKeyState(VK_CONTROL) < 0));
      SendMessageW(list, LVM_ENSUREVISIBLE, to - 1, FALSE);
      return 0;
    }
    case WM_COMMAND:
      // The editor's change notices arrive here; only an EN_CHANGE from this table's own editor is
      // handled.
      if (c && c->buddy && reinterpret_cast<HWND>(lParam) == c->buddy &&
          HIWORD(wParam) == EN_CHANGE) {
        EditorTextChanged(key->first, *c);
        return 0;
      }
      break;
    case WM_CTLCOLOREDIT:
      if (c && c->buddy && reinterpret_cast<HWND>(lParam) == c->buddy) {
        auto* dc = reinterpret_cast<HDC>(wParam);
        // Editor text turns dark red while the cell being edited is marked.
        SetTextColor(dc, c->editMarked ? RGB(0xC0, 0, 0) : GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      }
      break;
    case kRedraw:
      if (c) {
        // Clearing the flag lets the next change queue another repaint. A selection left pending
        // by a row insert or delete is shown now, after the callback has finished changing rows.
        c->redrawPending = false;
        if (c->selectionPending) ShowSelection(*c, c->selection);
      }
      // The whole list is invalidated without erasing, and the owner-data callbacks then supply
      // fresh text and colours.
      InvalidateRect(list, nullptr, FALSE);
      return 0;
    case WM_NCDESTROY:
      // The subclass is removed and the id pair freed together, since that pair was allocated in
      // MakeTable for exactly this subclass.
      RemoveWindowSubclass(list, TableProc, 0);
      delete key;
      break;
    default: break;
  }
  return DefSubclassProc(list, message, wParam, lParam);
}

}  // namespace

// Cells are given as x = column and y = row, each from 1. Row 0, column 0, or anything past the
// row or column count is rejected.
bool HasCell(const Control& c, Point cell) {
  return cell.y >= 1 && cell.y <= static_cast<int>(c.rows.size()) && cell.x >= 1 &&
         cell.x <= static_cast<int>(c.def->columns.size());
}

void Redraw(Control& c) {
  // One kRedraw is posted until it is handled, so thousands of cell changes in one callback cost a
  // single repaint.
  if (c.redrawPending) return;
  c.redrawPending = true;
  PostMessageW(c.window, kRedraw, 0, 0);
}

HWND MakeTable(int panel, Panel& p, const ControlDef& d) {
  // A table whose columns have no headings shows no header, as on Linux.
  const bool headings = std::any_of(d.columns.begin(), d.columns.end(),
                                    [](const ColumnDef& col) { return col.heading != nullptr; });
  // With LVS_OWNERDATA the list view stores no text and asks TableNotify for each visible cell.
  // LVS_SHOWSELALWAYS keeps the selection visible when the table loses focus.
  HWND table = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA |
                                   LVS_SHOWSELALWAYS | (headings ? 0 : LVS_NOCOLUMNHEADER),
                               Scaled(p.window, d.x), Scaled(p.window, d.y),
                               Scaled(p.window, d.width), Scaled(p.window, d.height), p.window,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(d.id)),
                               GetModuleHandleW(nullptr), nullptr);
  SendMessageW(table, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont()), FALSE);
  SendMessageW(table, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER);
  for (std::size_t i = 0; i < d.columns.size(); ++i) {
    const std::wstring heading = Wide(d.columns[i].heading ? d.columns[i].heading : "");
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    // Numeric columns are right aligned, except column 0, which a list view always shows left
    // aligned.
    col.fmt = d.columns[i].kind == CellKind::Numeric ? LVCFMT_RIGHT : LVCFMT_LEFT;
    if (i == 0) col.fmt = LVCFMT_LEFT;  // the first column of a list view is always left
    col.cx = Scaled(p.window, d.columns[i].width);
    col.pszText = const_cast<wchar_t*>(heading.c_str());
    SendMessageW(table, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&col));
  }
  // The pair is freed at WM_NCDESTROY in TableProc.
  SetWindowSubclass(table, TableProc, 0,
                    reinterpret_cast<DWORD_PTR>(new std::pair<int, int>(panel, d.id)));
  return table;
}

bool TableNotify(int panel, Panel& p, const NMHDR* n, LRESULT* result) {
  auto it = p.controls.find(static_cast<int>(n->idFrom));
  // Returns false for notices from other controls so the panel can hand them elsewhere; true means
  // the notice was answered here.
  if (it == p.controls.end() || it->second.def->kind != ControlKind::Table) return false;
  Control& c = it->second;
  switch (n->code) {
    case LVN_GETDISPINFOW: {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(n));
      const int row = info->item.iItem, column = info->item.iSubItem;
      // Requests for rows or columns the table no longer has leave the buffer untouched. Longer
      // text is cut to cchTextMax by lstrcpynW.
      if ((info->item.mask & LVIF_TEXT) && row < static_cast<int>(c.rows.size()) &&
          column < static_cast<int>(c.def->columns.size())) {
        g_shown = Wide(c.rows[row][column].text);
        lstrcpynW(info->item.pszText, g_shown.c_str(), info->item.cchTextMax);
      }
      return true;
    }
    case NM_CUSTOMDRAW: {
      auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(n));
      // Custom draw works in stages: the whole-list stage asks for item notices, the item stage
      // asks for subitem notices, and only the subitem stage picks a colour.
      if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
        *result = CDRF_NOTIFYITEMDRAW;
        return true;
      }
      if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        *result = CDRF_NOTIFYSUBITEMDRAW;
        return true;
      }
      if (draw->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
        const std::size_t row = draw->nmcd.dwItemSpec;
        const int column = draw->iSubItem;
        const bool marked = row < c.rows.size() && column < static_cast<int>(c.rows[row].size()) &&
                            c.rows[row][column].marked;
        // Every subitem is given its colour explicitly; CLR_DEFAULT means the list view's normal
        // background.
        draw->clrTextBk = marked ? kMarked : CLR_DEFAULT;
        *result = CDRF_DODEFAULT;
        return true;
      }
      return false;
    }
    case LVN_KEYDOWN: {
      const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(n);
      // F2 opens the editor only when a row is active. Left and Right only move the active column
      // within 1..column count. The notice is still reported as unhandled.
      if (key->wVKey == VK_F2 && c.activeRow > 0)
        BeginEdit(panel, c, c.activeColumn, c.activeRow, nullptr);
      if (key->wVKey == VK_LEFT && c.activeColumn > 1) --c.activeColumn;
      if (key->wVKey == VK_RIGHT && c.activeColumn < static_cast<int>(c.def->columns.size()))
        ++c.activeColumn;
      return false;
    }
    default: return false;
  }
}

int SetFirstVisibleRow(Control& c, int row) {
  if (c.def->kind != ControlKind::Table) return PLAT_ERR_FAILED;
  if (row < 1 || row > static_cast<int>(c.rows.size())) return PLAT_ERR_FAILED;
  // LVM_SCROLL takes pixels. With the top index at 4 (row 5 shown first) and a row height of 20,
  // asking for row 10 scrolls by (10-1-4)*20 = 100.
  const int top = static_cast<int>(SendMessageW(c.window, LVM_GETTOPINDEX, 0, 0));
  RECT r{};
  r.left = LVIR_BOUNDS;
  SendMessageW(c.window, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
  SendMessageW(c.window, LVM_SCROLL, 0, (row - 1 - top) * (r.bottom - r.top));
  return PLAT_OK;
}

int GetFirstVisibleRow(Control& c, int* row) {
  if (c.def->kind != ControlKind::Table) return PLAT_ERR_FAILED;
  *row = c.rows.empty() ? 0 : static_cast<int>(SendMessageW(c.window, LVM_GETTOPINDEX, 0, 0)) + 1;
  return PLAT_OK;
}

int GetTableRunState(Control& c, int* state) {
  if (c.def->kind != ControlKind::Table) return PLAT_ERR_FAILED;
  *state = c.buddy ? VAL_EDIT_STATE : VAL_SELECT_STATE;
  return PLAT_OK;
}

void ShowRowCounts(Panel& p, int table) {
  auto t = p.controls.find(table);
  if (t == p.controls.end()) return;
  const std::string count = std::to_string(t->second.rows.size());
  for (auto& [id, c] : p.controls) {
    // Updates every control that counts this table's rows. Its text has its first %1 replaced by
    // the count, and a control with no text shows just the count: "Rows: %1" with 12 rows gives
    // "Rows: 12".
    if (c.def->countsRowsOf != table || !c.window) continue;
    std::string text = c.def->text ? c.def->text : "%1";
    if (const std::size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, count);
    c.text = text;
    ShowMessageText(p, c);
  }
}

}  // namespace win32

using namespace win32;

int InsertTableRows(int panel, int control, int position, int count, int /*cellType*/) {
  int status;
  Control* c = TableOf(panel, control, &status);
  if (!c) return status;
  const int rows = static_cast<int>(c->rows.size());
  // Position -1 appends. Otherwise it is 1..rows+1, where rows+1 also appends, and count must not
  // be negative; count 0 inserts nothing.
  if (count < 0 || (position != -1 && (position < 1 || position > rows + 1)))
    return PLAT_ERR_FAILED;
  // The zero-based index of the first new row: with 5 rows, position 3 gives 2, so the new rows
  // become rows 3 onward.
  const int at = position == -1 ? rows : position - 1;
  c->rows.insert(c->rows.begin() + at, static_cast<std::size_t>(count),
                 std::vector<TableCell>(c->def->columns.size()));
  RowCountChanged(*c);
  // An active row below the insert point moves down with its row. With at = 2, active row 4
  // becomes 4+count, while row 2 stays.
  if (c->activeRow > at) c->activeRow += count;
  if (!c->selection.rows.empty()) {
    c->selection = cell_rules::RowsInserted(c->selection, at + 1, count);
    // The shifted selection is shown at the next kRedraw, after the list view knows the new count.
    c->selectionPending = true;
  }
  ShowRowCounts(*FindPanel(panel), control);
  return PLAT_OK;
}

int DeleteTableRows(int panel, int control, int firstRow, int count) {
  int status;
  Control* c = TableOf(panel, control, &status);
  if (!c) return status;
  const int rows = static_cast<int>(c->rows.size());
  // Count -1 deletes through the last row: with 10 rows and firstRow 4 it is 7. A firstRow beyond
  // rows+1 then gives a negative count, which is rejected.
  if (count == -1) count = rows - firstRow + 1;
  if (firstRow < 1 || count < 0 || firstRow + count - 1 > rows) return PLAT_ERR_FAILED;
  // Any open editor ends before its row can disappear.
  EndEdit(panel, *c, false);
  c->rows.erase(c->rows.begin() + (firstRow - 1), c->rows.begin() + (firstRow - 1 + count));
  // An active row past the new end moves to the last row, or to 0 when the table is now empty.
  if (c->activeRow > static_cast<int>(c->rows.size()))
    c->activeRow = static_cast<int>(c->rows.size());
  RowCountChanged(*c);
  // The core's rule is also run when only an anchor remains, so that a later Shift extend starts
  // from a row that still exists.
  if (!c->selection.rows.empty() || c->selection.anchor) {
    c->selection = cell_rules::RowsRemoved(c->selection, firstRow, count);
    c->selectionPending = true;
  }
  ShowRowCounts(*FindPanel(panel), control);
  return PLAT_OK;
}

int GetNumTableRows(int panel, int control, int* rows) {
  int status;
  Control* c = TableOf(panel, control, &status);
  if (!c) return status;
  *rows = static_cast<int>(c->rows.size());
  return PLAT_OK;
}

int SetTableCellVal(int panel, int control, Point cell, long long value) {
  Control* c = FindControl(panel, control);
  // Each overload of the setters and getters only serves columns of its own kind; a numeric value
  // for a string column fails rather than being converted.
  if (!c || c->def->kind != ControlKind::Table || !HasCell(*c, cell) ||
      c->def->columns[cell.x - 1].kind != CellKind::Numeric)
    return PLAT_ERR_FAILED;
  c->rows[cell.y - 1][cell.x - 1].text = std::to_string(value);
  Redraw(*c);
  return PLAT_OK;
}

int SetTableCellVal(int panel, int control, Point cell, const std::string& text) {
  Control* c = FindControl(panel, control);
  if (!c || c->def->kind != ControlKind::Table || !HasCell(*c, cell) ||
      c->def->columns[cell.x - 1].kind != CellKind::String)
    return PLAT_ERR_FAILED;
  c->rows[cell.y - 1][cell.x - 1].text = text;
  Redraw(*c);
  return PLAT_OK;
}

int GetTableCellVal(int panel, int control, Point cell, long long* value) {
  Control* c = FindControl(panel, control);
  if (!c || c->def->kind != ControlKind::Table || !HasCell(*c, cell) ||
      c->def->columns[cell.x - 1].kind != CellKind::Numeric)
    return PLAT_ERR_FAILED;
  *value = std::atoll(c->rows[cell.y - 1][cell.x - 1].text.c_str());
  return PLAT_OK;
}

int GetTableCellVal(int panel, int control, Point cell, std::string* text) {
  Control* c = FindControl(panel, control);
  if (!c || c->def->kind != ControlKind::Table || !HasCell(*c, cell) ||
      c->def->columns[cell.x - 1].kind != CellKind::String)
    return PLAT_ERR_FAILED;
  *text = c->rows[cell.y - 1][cell.x - 1].text;
  return PLAT_OK;
}

int GetActiveTableCell(int panel, int control, Point* cell) {
  int status;
  Control* c = TableOf(panel, control, &status);
  if (!c) return status;
  *cell = c->activeRow > 0 ? Point{c->activeColumn, c->activeRow} : Point{0, 0};
  return PLAT_OK;
}

int SetActiveTableCell(int panel, int control, Point cell) {
  int status;
  Control* c = TableOf(panel, control, &status);
  if (!c) return status;
  if (!HasCell(*c, cell)) return PLAT_ERR_FAILED;
  // Any open editor ends first, passing true where row deletion passes false. The selection then
  // follows the core's MakeActive rule, and the row is scrolled into view.
  EndEdit(panel, *c, true);
  c->activeColumn = cell.x;
  c->activeRow = cell.y;
  ShowSelection(*c, cell_rules::MakeActive(c->selection, cell.y));
  SendMessageW(c->window, LVM_ENSUREVISIBLE, cell.y - 1, FALSE);
  return PLAT_OK;
}

int GetTableSelectedRows(int panel, int control, std::vector<int>* rows) {
  int status;
  Control* c = TableOf(panel, control, &status);
  if (!c) return status;
  *rows = c->selection.rows;
  return PLAT_OK;
}

// The selection spans every column of the rows from the first selected to the last.
int GetTableSelection(int panel, int control, Rect* selection) {
  int status;
  Control* c = TableOf(panel, control, &status);
  if (!c) return status;
  const std::vector<int>& rows = c->selection.rows;
  *selection = rows.empty() ? Rect{0, 0, 0, 0}
                            : Rect{rows.front(), 1, rows.back() - rows.front() + 1,
                                   static_cast<int>(c->def->columns.size())};
  return PLAT_OK;
}

int SetTableCellMark(int panel, int control, Point cell, int marked, const std::string& tooltip) {
  Control* c = FindControl(panel, control);
  if (!c || c->def->kind != ControlKind::Table) return PLAT_ERR_BAD_HANDLE;
  if (!HasCell(*c, cell)) return PLAT_ERR_FAILED;
  TableCell& t = c->rows[cell.y - 1][cell.x - 1];
  // An unmarked cell keeps no tooltip.
  const std::string tip = marked ? tooltip : "";
  if (t.marked == (marked != 0) && t.tooltip == tip)
    return PLAT_OK;  // a table marks every row after each edit
  // Only a real change costs a repaint; an identical mark and tip return before this.
  t.marked = marked != 0;
  t.tooltip = tip;
  Redraw(*c);
  return PLAT_OK;
}

// ---- test seams ----------------------------------------------------------------------

// Read from what the list view painted, once it has painted all it owes.
unsigned TableCellColour(int panel, int control, Point cell) {
  int status;
  Control* c = TableOf(panel, control, &status);
  if (!c || !HasCell(*c, cell)) return 0;
  RECT r{};
  // For LVM_GETSUBITEMRECT, top carries the zero-based column and left the rectangle kind.
  r.top = cell.x - 1;
  r.left = LVIR_BOUNDS;
  SendMessageW(c->window, LVM_GETSUBITEMRECT, cell.y - 1, reinterpret_cast<LPARAM>(&r));
  // RDW_UPDATENOW paints synchronously, so the pixel read afterwards shows the cell's current
  // state.
  RedrawWindow(c->window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  HDC dc = GetDC(c->window);
  // The sample is taken 2 pixels inside the cell's left edge at mid height, clear of the grid
  // lines and most text.
  const COLORREF pixel = GetPixel(dc, r.left + 2, (r.top + r.bottom) / 2);
  ReleaseDC(c->window, dc);
  // Repacked as 0xRRGGBB, so the marked colour reads 0xFFD8D8.
  return (GetRValue(pixel) << 16) | (GetGValue(pixel) << 8) | GetBValue(pixel);
}
