// A table's cell editor: an edit box laid over the cell, its text checked as
// it is typed and taken or left at its end by the core's rules (cell_rules.h).

// windows.h first, then the headers that build on it.
#include "platform/win32/win32_internal.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "platform/cell_rules.h"
#include "platform/platform.h"
#include "platform/win32/win32_windows.h"

namespace win32 {
namespace {

LRESULT CALLBACK EditorProc(HWND editor, UINT message, WPARAM wParam, LPARAM lParam,
                            UINT_PTR /*id*/, DWORD_PTR ref) {
  auto* key = reinterpret_cast<std::pair<int, int>*>(ref);
  if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    if (Control* c = FindControl(key->first, key->second))
      EndEdit(key->first, *c, wParam == VK_RETURN, wParam == VK_RETURN);
    return 0;
  }
  if (message == WM_CHAR && (wParam == L'\r' || wParam == 0x1B)) return 0;  // no beep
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

}  // namespace

// Ends the edit of a cell as the core's rules say: the typed text goes into
// the cell, or the cell keeps its value, or (Enter on a refused number) the
// editor stays open for the user to mend. False when it stays.
bool EndEdit(int panel, Control& c, bool keep, bool enter) {
  if (!c.buddy) return true;
  HWND editor = c.buddy;
  const int row = c.editRow, column = c.editColumn;
  cell_rules::EditEnd end = cell_rules::EditEnd::Leave;
  std::string value;
  if (keep && row >= 1 && row <= static_cast<int>(c.rows.size())) {
    value = TextOfWindow(editor);
    const ColumnDef& col = c.def->columns[column - 1];
    end = col.kind == CellKind::Numeric
              ? cell_rules::EndOfNumberEdit(
                    cell_rules::CheckNumber(value, c.editOriginal, col.minimum, col.maximum), enter)
              : cell_rules::EndOfTextEdit(cell_rules::TextTaken(value, c.filter, col.maxLength));
  }
  if (end == cell_rules::EditEnd::KeepOpen) return false;
  c.buddy = nullptr;
  c.editRow = c.editColumn = 0;
  c.editMarked = false;
  if (end == cell_rules::EditEnd::Take && c.rows[row - 1][column - 1].text != value) {
    c.rows[row - 1][column - 1].text = value;
    SendCtrlEvent(panel, c.def->id, EVENT_VAL_CHANGED, row, column);
  }
  DestroyWindow(editor);
  Redraw(c);
  return true;
}

// The cell editor's text changed (typed, pasted, replaced): what the core's
// rules refuse is taken back at once, a number outside the range is marked
// and the table's callback told, once.
void EditorTextChanged(int panel, Control& c) {
  if (!c.buddy || c.editColumn < 1) return;
  const std::string now = TextOfWindow(c.buddy);
  if (now == c.editText) return;
  const ColumnDef& col = c.def->columns[c.editColumn - 1];
  bool taken = true, marked = false;
  if (col.kind == CellKind::Numeric) {
    const cell_rules::NumberEntry entry =
        cell_rules::CheckNumber(now, c.editOriginal, col.minimum, col.maximum);
    taken = cell_rules::NumberTyped(entry);
    marked = cell_rules::NumberMarked(entry);
  } else {
    taken = cell_rules::TextTaken(now, c.filter, 0);
  }
  if (!taken) {
    DWORD caret = 0;
    SendMessageW(c.buddy, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
    const int grown =
        static_cast<int>(Wide(now).size()) - static_cast<int>(Wide(c.editText).size());
    const int back = std::max(0, static_cast<int>(caret) - std::max(0, grown));
    SetWindowTextW(c.buddy, Wide(c.editText).c_str());
    SendMessageW(c.buddy, EM_SETSEL, back, back);
    return;
  }
  c.editText = now;
  if (marked == c.editMarked) return;
  c.editMarked = marked;
  InvalidateRect(c.buddy, nullptr, TRUE);
  if (marked) SendCtrlEvent(panel, c.def->id, EVENT_VAL_REFUSED, c.editRow, c.editColumn);
}

void BeginEdit(int panel, Control& c, int column, int row, const std::wstring* typed) {
  if (c.dimmed || !HasCell(c, {column, row})) return;
  RECT r{};
  r.top = column - 1;
  r.left = LVIR_BOUNDS;
  if (!SendMessageW(c.window, LVM_GETSUBITEMRECT, row - 1, reinterpret_cast<LPARAM>(&r))) return;
  if (column == 1)
    r.right = r.left + static_cast<int>(SendMessageW(c.window, LVM_GETCOLUMNWIDTH, 0, 0));
  c.editOriginal = c.editText = c.rows[row - 1][column - 1].text;
  c.editMarked = false;
  HWND editor = CreateWindowExW(0, L"EDIT", Wide(c.editOriginal).c_str(),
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

bool TypeIntoTable(int panel, Control& c, wchar_t ch) {
  if (c.buddy || c.dimmed || c.activeRow < 1) return false;
  const std::wstring typed(1, ch);
  BeginEdit(panel, c, std::max(1, c.activeColumn), c.activeRow, &typed);
  return c.buddy != nullptr;
}

}  // namespace win32
