#include "editor/tables.h"

#include <algorithm>
#include <string>

#include "db/charset.h"
#include "db/panel_image.h"
#include "editor/editor_image.h"
#include "editor/editor_state.h"
#include "platform/platform.h"
#include "ui/talvorn_ui.h"

using namespace ui::baza_date;

long long NewApartment(int rows, long long last_apartment) {
  return rows == 0 ? 1 : last_apartment + 1;
}

RowRange CodeRowsToDelete(int active_row, int selection_height, int rows) {
  if (active_row < 1 || active_row > rows || selection_height <= 0) return {active_row, 0};
  return {active_row, std::min(selection_height, rows - active_row + 1)};
}

int btNewInh(int panel, int, int event, void*, int, int) {
  if (event != EVENT_COMMIT) return 0;
  int rows = 0;
  GetNumTableRows(panel, TABLE, &rows);
  if (rows >= static_cast<int>(kMaxResidents)) {
    MessagePopup(kResidentLimitTitle, kResidentLimitText);
  } else {
    long long last = 0;
    if (rows > 0) GetTableCellVal(panel, TABLE, MakePoint(1, rows), &last);
    InsertTableRows(panel, TABLE, -1, 1, -1);
    SetTableCellVal(panel, TABLE, MakePoint(1, rows + 1), NewApartment(rows, last));
    SetCtrlAttribute(panel, TABLE, ATTR_FIRST_VISIBLE_ROW, rows + 1);
    SetActiveTableCell(panel, TABLE, MakePoint(2, rows + 1));
    SetActiveCtrl(panel, TABLE);
  }
  SetModified(1);  // also when the row was refused
  return 0;
}

namespace {

// A name keeps only characters that the panel can store: the others are taken
// out of the cell as soon as it is edited.
void KeepStorableName(int panel, int row) {
  std::string name;
  GetTableCellVal(panel, TABLE, MakePoint(2, row), &name);
  const std::string storable = BytesToUtf8(NameBytesOfText(name));
  if (storable != name) SetTableCellVal(panel, TABLE, MakePoint(2, row), storable);
}

}  // namespace

int tableCB(int panel, int control, int event, void*, int eventData1, int eventData2) {
  if (event == EVENT_VAL_CHANGED) {
    SetModified(1);
    if (eventData2 == 2) KeepStorableName(panel, eventData1);
    return 0;
  }
  if (event != EVENT_KEYPRESS || GetKeyPressEventVirtualKey(eventData2) != VKEY_DELETE) return 0;
  Point active{};
  int state = VAL_EDIT_STATE;
  GetActiveTableCell(panel, control, &active);
  GetCtrlAttribute(panel, control, ATTR_TABLE_RUN_STATE, &state);
  // While a name is being typed, Delete edits the text.
  if (active.y != 0 && state == VAL_SELECT_STATE && DeleteTableRows(panel, control, active.y, 1) == PLAT_OK)
    SetModified(1);
  return 0;
}

int deleteCodeCB(int panel, int control, int event, void*, int, int eventData2) {
  if (event == EVENT_VAL_CHANGED) {
    SetModified(1);
    return 0;
  }
  if (event != EVENT_KEYPRESS || GetKeyPressEventVirtualKey(eventData2) != VKEY_DELETE) return 0;
  Point active{};
  Rect selection{};
  int rows = 0;
  GetActiveTableCell(panel, control, &active);
  GetTableSelection(panel, control, &selection);
  GetNumTableRows(panel, control, &rows);
  const RowRange range = CodeRowsToDelete(active.y, selection.height, rows);
  if (range.count > 0 && DeleteTableRows(panel, control, range.first, range.count) == PLAT_OK)
    SetModified(1);
  return 0;
}
