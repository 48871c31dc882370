// Tables as list views in report mode: the platform keeps each cell's text
// and mark, the list view shows them (its own data callback) with marked
// cells coloured; a double click or F2 edits the active cell in an edit box
// laid over it. Rows and columns are counted from 1.

// windows.h first, then the headers that build on it.
#include "platform/win32/win32_internal.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/platform.h"
#include "platform/win32/win32_windows.h"

namespace win32 {
namespace {

constexpr COLORREF kMarked = RGB(0xFF, 0xD8, 0xD8);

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

bool HasCell(const Control& c, Point cell) {
  return cell.y >= 1 && cell.y <= static_cast<int>(c.rows.size()) && cell.x >= 1 &&
         cell.x <= static_cast<int>(c.def->columns.size());
}

void Refresh(Control& c) {
  SendMessageW(c.window, LVM_SETITEMCOUNT, c.rows.size(), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  InvalidateRect(c.window, nullptr, FALSE);
}

std::wstring g_shown;  // the text the list view asked for last

// Ends the edit of a cell: the typed text goes into the cell unless it is
// refused (a number outside the column's range, a character the filter refuses).
void EndEdit(int panel, Control& c, bool keep) {
  if (!c.buddy) return;
  HWND editor = c.buddy;
  c.buddy = nullptr;
  const int row = c.editRow, column = c.editColumn;
  c.editRow = c.editColumn = 0;
  if (keep && row >= 1 && row <= static_cast<int>(c.rows.size())) {
    const int n = GetWindowTextLengthW(editor);
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    GetWindowTextW(editor, text.data(), n + 1);
    text.resize(static_cast<std::size_t>(n));
    const ColumnDef& col = c.def->columns[column - 1];
    bool accepted = true;
    if (c.filter)
      for (wchar_t ch : text) accepted = accepted && c.filter(static_cast<char32_t>(ch));
    if (col.kind == CellKind::Numeric) {
      const long long v = std::wcstoll(text.c_str(), nullptr, 10);
      if (text.empty() || v < col.minimum || v > col.maximum) {
        accepted = false;
        SendCtrlEvent(panel, c.def->id, EVENT_VAL_REFUSED, row, column);
      }
    }
    if (col.maxLength > 0 && static_cast<int>(text.size()) > col.maxLength) accepted = false;
    const std::string value = Utf8(text);
    if (accepted && c.rows[row - 1][column - 1].text != value) {
      c.rows[row - 1][column - 1].text = value;
      SendCtrlEvent(panel, c.def->id, EVENT_VAL_CHANGED, row, column);
    }
  }
  DestroyWindow(editor);
  InvalidateRect(c.window, nullptr, FALSE);
}

LRESULT CALLBACK EditorProc(HWND editor, UINT message, WPARAM wParam, LPARAM lParam,
                            UINT_PTR /*id*/, DWORD_PTR ref) {
  auto* key = reinterpret_cast<std::pair<int, int>*>(ref);
  if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    if (Control* c = FindControl(key->first, key->second))
      EndEdit(key->first, *c, wParam == VK_RETURN);
    return 0;
  }
  if (message == WM_KILLFOCUS) {
    if (Control* c = FindControl(key->first, key->second))
      if (c->buddy == editor) EndEdit(key->first, *c, true);
  }
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(editor, EditorProc, 0);
    delete key;
  }
  return DefSubclassProc(editor, message, wParam, lParam);
}

void BeginEdit(int panel, Control& c, int column, int row, const std::wstring* typed) {
  if (c.dimmed || !HasCell(c, {column, row})) return;
  RECT r{};
  r.top = column - 1;
  r.left = LVIR_BOUNDS;
  if (!SendMessageW(c.window, LVM_GETSUBITEMRECT, row - 1, reinterpret_cast<LPARAM>(&r))) return;
  if (column == 1)
    r.right = r.left + static_cast<int>(SendMessageW(c.window, LVM_GETCOLUMNWIDTH, 0, 0));
  HWND editor = CreateWindowExW(0, L"EDIT", Wide(c.rows[row - 1][column - 1].text).c_str(),
                                WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, c.window, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  SendMessageW(editor, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont()), FALSE);
  // Typing and pasting stop at the column's length, as the cell keeps no more.
  if (const int most = c.def->columns[column - 1].maxLength; most > 0)
    SendMessageW(editor, EM_SETLIMITTEXT, most, 0);
  SetWindowSubclass(editor, EditorProc, 0,
                    reinterpret_cast<DWORD_PTR>(new std::pair<int, int>(panel, c.def->id)));
  c.buddy = editor;
  c.editColumn = column;
  c.editRow = row;
  SetFocus(editor);
  SendMessageW(editor, EM_SETSEL, 0, -1);
  // What was typed replaces the cell's text as an edit of its own, so that
  // the editor's undo brings the text back.
  if (typed) SendMessageW(editor, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(typed->c_str()));
}

}  // namespace

bool TypeIntoTable(int panel, Control& c, wchar_t ch) {
  if (c.buddy || c.dimmed || c.activeRow < 1) return false;
  const std::wstring typed(1, ch);
  BeginEdit(panel, c, std::max(1, c.activeColumn), c.activeRow, &typed);
  return c.buddy != nullptr;
}

HWND MakeTable(int /*panel*/, Panel& p, const ControlDef& d) {
  HWND table = CreateWindowExW(
      WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, d.x, d.y,
      d.width, d.height, p.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(d.id)),
      GetModuleHandleW(nullptr), nullptr);
  SendMessageW(table, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont()), FALSE);
  SendMessageW(table, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP);
  for (std::size_t i = 0; i < d.columns.size(); ++i) {
    const std::wstring heading = Wide(d.columns[i].heading ? d.columns[i].heading : "");
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    col.fmt = d.columns[i].kind == CellKind::Numeric ? LVCFMT_RIGHT : LVCFMT_LEFT;
    if (i == 0) col.fmt = LVCFMT_LEFT;  // the first column of a list view is always left
    col.cx = d.columns[i].width;
    col.pszText = const_cast<wchar_t*>(heading.c_str());
    SendMessageW(table, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&col));
  }
  return table;
}

bool TableNotify(int panel, Panel& p, const NMHDR* n, LRESULT* result) {
  auto it = p.controls.find(static_cast<int>(n->idFrom));
  if (it == p.controls.end() || it->second.def->kind != ControlKind::Table) return false;
  Control& c = it->second;
  switch (n->code) {
    case LVN_GETDISPINFOW: {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(n));
      const int row = info->item.iItem, column = info->item.iSubItem;
      if ((info->item.mask & LVIF_TEXT) && row < static_cast<int>(c.rows.size()) &&
          column < static_cast<int>(c.def->columns.size())) {
        g_shown = Wide(c.rows[row][column].text);
        lstrcpynW(info->item.pszText, g_shown.c_str(), info->item.cchTextMax);
      }
      return true;
    }
    case NM_CUSTOMDRAW: {
      auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(n));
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
        draw->clrTextBk = marked ? kMarked : CLR_DEFAULT;
        *result = CDRF_DODEFAULT;
        return true;
      }
      return false;
    }
    case LVN_GETINFOTIPW: {
      auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(const_cast<NMHDR*>(n));
      const int row = tip->iItem, column = tip->iSubItem;
      if (row >= 0 && row < static_cast<int>(c.rows.size()) &&
          column < static_cast<int>(c.rows[row].size()) && c.rows[row][column].marked)
        lstrcpynW(tip->pszText, Wide(c.rows[row][column].tooltip).c_str(), tip->cchTextMax);
      return true;
    }
    case NM_CLICK:
    case NM_DBLCLK: {
      const auto* item = reinterpret_cast<const NMITEMACTIVATE*>(n);
      if (item->iItem < 0) return false;
      c.activeRow = item->iItem + 1;
      c.activeColumn = std::max(1, item->iSubItem + 1);
      if (n->code == NM_DBLCLK) BeginEdit(panel, c, c.activeColumn, c.activeRow, nullptr);
      return false;
    }
    case LVN_ITEMCHANGED: {
      const auto* change = reinterpret_cast<const NMLISTVIEW*>(n);
      if ((change->uNewState & LVIS_FOCUSED) && change->iItem >= 0) {
        c.activeRow = change->iItem + 1;
        if (c.activeColumn == 0) c.activeColumn = 1;
      }
      return false;
    }
    case LVN_KEYDOWN: {
      const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(n);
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
    if (c.def->countsRowsOf != table || !c.window) continue;
    std::string text = c.def->text ? c.def->text : "%1";
    if (const std::size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, count);
    c.text = text;
    c.settingText = true;
    SetWindowTextW(c.window, Wide(text).c_str());
    c.settingText = false;
  }
}

}  // namespace win32

using namespace win32;

int InsertTableRows(int panel, int control, int position, int count, int /*cellType*/) {
  int status;
  Control* c = TableOf(panel, control, &status);
  if (!c) return status;
  const int rows = static_cast<int>(c->rows.size());
  if (count < 0 || (position != -1 && (position < 1 || position > rows + 1)))
    return PLAT_ERR_FAILED;
  const int at = position == -1 ? rows : position - 1;
  c->rows.insert(c->rows.begin() + at, static_cast<std::size_t>(count),
                 std::vector<TableCell>(c->def->columns.size()));
  Refresh(*c);
  ShowRowCounts(*FindPanel(panel), control);
  return PLAT_OK;
}

int DeleteTableRows(int panel, int control, int firstRow, int count) {
  int status;
  Control* c = TableOf(panel, control, &status);
  if (!c) return status;
  const int rows = static_cast<int>(c->rows.size());
  if (count == -1) count = rows - firstRow + 1;
  if (firstRow < 1 || count < 0 || firstRow + count - 1 > rows) return PLAT_ERR_FAILED;
  EndEdit(panel, *c, false);
  c->rows.erase(c->rows.begin() + (firstRow - 1), c->rows.begin() + (firstRow - 1 + count));
  if (c->activeRow > static_cast<int>(c->rows.size()))
    c->activeRow = static_cast<int>(c->rows.size());
  Refresh(*c);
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
  if (!c || c->def->kind != ControlKind::Table || !HasCell(*c, cell) ||
      c->def->columns[cell.x - 1].kind != CellKind::Numeric)
    return PLAT_ERR_FAILED;
  c->rows[cell.y - 1][cell.x - 1].text = std::to_string(value);
  Refresh(*c);
  return PLAT_OK;
}

int SetTableCellVal(int panel, int control, Point cell, const std::string& text) {
  Control* c = FindControl(panel, control);
  if (!c || c->def->kind != ControlKind::Table || !HasCell(*c, cell) ||
      c->def->columns[cell.x - 1].kind != CellKind::String)
    return PLAT_ERR_FAILED;
  c->rows[cell.y - 1][cell.x - 1].text = text;
  Refresh(*c);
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
  EndEdit(panel, *c, true);
  c->activeColumn = cell.x;
  c->activeRow = cell.y;
  LVITEMW item{};
  item.stateMask = LVIS_FOCUSED;
  item.state = LVIS_FOCUSED;
  SendMessageW(c->window, LVM_SETITEMSTATE, cell.y - 1, reinterpret_cast<LPARAM>(&item));
  SendMessageW(c->window, LVM_ENSUREVISIBLE, cell.y - 1, FALSE);
  return PLAT_OK;
}

int GetTableSelectedRows(int panel, int control, std::vector<int>* rows) {
  int status;
  Control* c = TableOf(panel, control, &status);
  if (!c) return status;
  std::vector<int> selected;
  for (int i = -1;
       (i = static_cast<int>(SendMessageW(c->window, LVM_GETNEXTITEM, i, LVNI_SELECTED))) >= 0;)
    selected.push_back(i + 1);
  *rows = std::move(selected);
  return PLAT_OK;
}

// A list view selects whole rows: the selection spans every column of the
// rows from the first selected to the last.
int GetTableSelection(int panel, int control, Rect* selection) {
  std::vector<int> rows;
  const int r = GetTableSelectedRows(panel, control, &rows);
  if (r != PLAT_OK) return r;
  Control* c = FindControl(panel, control);
  if (rows.empty()) {
    *selection = Rect{0, 0, 0, 0};
    return PLAT_OK;
  }
  *selection = Rect{rows.front(), 1, rows.back() - rows.front() + 1,
                    static_cast<int>(c->def->columns.size())};
  return PLAT_OK;
}

int SetTableCellMark(int panel, int control, Point cell, int marked, const std::string& tooltip) {
  Control* c = FindControl(panel, control);
  if (!c || c->def->kind != ControlKind::Table) return PLAT_ERR_BAD_HANDLE;
  if (!HasCell(*c, cell)) return PLAT_ERR_FAILED;
  TableCell& t = c->rows[cell.y - 1][cell.x - 1];
  t.marked = marked != 0;
  t.tooltip = t.marked ? tooltip : "";
  InvalidateRect(c->window, nullptr, FALSE);
  return PLAT_OK;
}
