#include "editor/tables.h"

#include <algorithm>
#include <bitset>
#include <string>

#include "db/charset.h"
#include "db/panel_image.h"
#include "editor/csv_io.h"
#include "editor/editor_image.h"
#include "editor/editor_state.h"
#include "editor/undo.h"
#include "platform/cell_rules.h"
#include "platform/platform.h"
#include "ui/talvorn_ui.h"

using namespace ui::baza_date;

long long NewApartment(std::span<const long long> apartments) {
  std::bitset<kMaxTypedApartment + 1> taken;
  for (long long a : apartments)
    if (a >= 0 && a <= kMaxTypedApartment) taken.set(static_cast<std::size_t>(a));
  if (!apartments.empty()) {
    const long long next = apartments.back() + 1;
    if (next >= 1 && next <= kMaxTypedApartment && !taken.test(static_cast<std::size_t>(next)))
      return next;
  }
  for (long long a = 1; a <= kMaxTypedApartment; ++a)
    if (!taken.test(static_cast<std::size_t>(a))) return a;
  return kMaxTypedApartment;  // 255 numbers in fewer than 255 rows cannot all be taken
}

int btNewInh(int panel, int, int event, void*, int, int) {
  if (event != EVENT_COMMIT) return 0;
  EditorSnapshot next = DocumentAsShown(panel);
  const int rows = static_cast<int>(next.residents.size());
  if (rows >= static_cast<int>(kMaxResidents)) {
    MessagePopup(kResidentLimitTitle, kResidentLimitText);
    MarkUnsaved();  // the press counts as a change, as an added row would
    return 0;
  }
  std::vector<long long> apartments;
  apartments.reserve(rows);
  for (const ResidentRow& r : next.residents) apartments.push_back(r.apartment);
  next.residents.push_back({NewApartment(apartments), ""});
  ChangeDocument(panel, std::move(next));
  SetCtrlAttribute(panel, TABLE, ATTR_FIRST_VISIBLE_ROW, rows + 1);
  SetActiveTableCell(panel, TABLE, MakePoint(2, rows + 1));
  SetActiveCtrl(panel, TABLE);
  return 0;
}

namespace {

// Every edit of a cell's text in either table comes through here. A name
// shows what the panel stores: the characters without a byte never get in (the
// cell refuses them), and a comma-below ș or ț becomes the set's ş or ţ as soon
// as the cell is left.
void CellEdited(int panel, int control, int row, int column) {
  SetCtrlVal(panel, STATUS_LINE, "");
  EditorChanged(panel, [&](EditorSnapshot& edited) {
    if (control != TABLE || column != 2 || row < 1 ||
        row > static_cast<int>(edited.residents.size()))
      return;
    std::string& name = edited.residents[row - 1].name;
    name = BytesToUtf8(NameBytesOfText(name));
  });
}

// Said beside the table while the typed number stays in the cell's editor.
void NumberRefused(int panel, int control) {
  SetCtrlVal(panel, STATUS_LINE, RefusedNumberText(control));
}

// Every deletion of rows in either table comes through here; rows in
// increasing order, deleted from the last so that the others keep their place.
void DeleteRows(int panel, int control, std::span<const int> rows) {
  bool deleted = false;
  for (auto row = rows.rbegin(); row != rows.rend(); ++row)
    deleted = DeleteTableRows(panel, control, *row, 1) == PLAT_OK || deleted;
  if (deleted) EditorChanged(panel);
}

bool DeleteKey(int event, int eventData2) {
  return event == EVENT_KEYPRESS && GetKeyPressEventVirtualKey(eventData2) == VKEY_DELETE;
}

// Delete in either table: the selected rows, as one step.
void DeleteSelectedRows(int panel, int control) {
  std::vector<int> selected;
  GetTableSelectedRows(panel, control, &selected);
  DeleteRows(panel, control,
             cell_rules::RowsToDelete(TableRunState(panel, control) == VAL_EDIT_STATE, selected));
}

}  // namespace

std::string RefusedNumberText(int control) {
  return control == TABLE
             ? "Numarul apartamentului este de la 0 la 255: celula isi pastreaza valoarea"
             : "Codul de acces este de la 0 la 16777215: celula isi pastreaza valoarea";
}

int tableCB(int panel, int control, int event, void*, int eventData1, int eventData2) {
  if (event == EVENT_VAL_CHANGED) CellEdited(panel, control, eventData1, eventData2);
  if (event == EVENT_VAL_REFUSED) NumberRefused(panel, control);
  if (event == EVENT_KEYPRESS && PasteRows(panel, control, eventData2)) return 1;
  if (DeleteKey(event, eventData2)) DeleteSelectedRows(panel, control);
  return 0;
}

int deleteCodeCB(int panel, int control, int event, void*, int eventData1, int eventData2) {
  if (event == EVENT_VAL_CHANGED) CellEdited(panel, control, eventData1, eventData2);
  if (event == EVENT_VAL_REFUSED) NumberRefused(panel, control);
  if (event == EVENT_KEYPRESS && PasteRows(panel, control, eventData2)) return 1;
  if (DeleteKey(event, eventData2)) DeleteSelectedRows(panel, control);
  return 0;
}
