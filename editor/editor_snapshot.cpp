/*
 * Moves the document to and from the editor window's controls. CaptureEditor reads the four
 * parameters, every cell and both tables row by row. ShowSnapshot compares the shown document with
 * the target, first resizes each table to the target's row count, and then writes only the values
 * that differ. Table calls count rows and columns from 1 while vectors count from 0, so vector
 * index i is row i + 1.
 */
#include "editor/editor_snapshot.h"

#include "platform/platform.h"

using namespace ui::baza_date;

namespace {

// Rows are added at the end or removed from the tail starting at row want + 1; for example, have 5
// and want 3 deletes rows 4 and 5. Equal counts do nothing.
void SetRowCount(int panel, int control, int have, int want) {
  if (want > have) InsertTableRows(panel, control, -1, want - have, -1);
  if (want < have) DeleteTableRows(panel, control, want + 1, have - want);
}

}  // namespace

void ShowSnapshot(int panel, const EditorSnapshot& from, const EditorSnapshot& to) {
  for (int i = 0; i < 4; ++i)
    if (from.parameters[i] != to.parameters[i])
      SetCtrlVal(panel, kParameterDefs[i].control, to.parameters[i]);
  for (int k = 0; k < kCellCount; ++k)
    if (from.cells[k] != to.cells[k]) SetCtrlVal(panel, cell_ctrls[k], to.cells[k]);
  // The resize comes first so that rows 1 to to.size() exist; a row that is new (!had) has no old
  // value and is always written.
  SetRowCount(panel, TABLE, static_cast<int>(from.residents.size()),
              static_cast<int>(to.residents.size()));
  for (std::size_t i = 0; i < to.residents.size(); ++i) {
    const bool had = i < from.residents.size();
    const int row = static_cast<int>(i) + 1;
    if (!had || from.residents[i].apartment != to.residents[i].apartment)
      SetTableCellVal(panel, TABLE, MakePoint(1, row), to.residents[i].apartment);
    if (!had || from.residents[i].name != to.residents[i].name)
      SetTableCellVal(panel, TABLE, MakePoint(2, row), to.residents[i].name);
  }
  SetRowCount(panel, LISTA_TAG, static_cast<int>(from.codes.size()),
              static_cast<int>(to.codes.size()));
  for (std::size_t i = 0; i < to.codes.size(); ++i)
    if (i >= from.codes.size() || from.codes[i] != to.codes[i])
      SetTableCellVal(panel, LISTA_TAG, MakePoint(1, static_cast<int>(i) + 1), to.codes[i]);
}

EditorSnapshot CaptureEditor(int panel) {
  EditorSnapshot s;
  for (int i = 0; i < 4; ++i) GetCtrlVal(panel, kParameterDefs[i].control, &s.parameters[i]);
  for (int k = 0; k < kCellCount; ++k) GetCtrlVal(panel, cell_ctrls[k], &s.cells[k]);
  // The row count for each table comes from the control itself, and the vector is resized to it
  // before its 1-based rows are read.
  int rows = 0;
  GetNumTableRows(panel, TABLE, &rows);
  s.residents.resize(rows);
  for (int row = 1; row <= rows; ++row) {
    GetTableCellVal(panel, TABLE, MakePoint(1, row), &s.residents[row - 1].apartment);
    GetTableCellVal(panel, TABLE, MakePoint(2, row), &s.residents[row - 1].name);
  }
  GetNumTableRows(panel, LISTA_TAG, &rows);
  s.codes.resize(rows);
  for (int row = 1; row <= rows; ++row)
    GetTableCellVal(panel, LISTA_TAG, MakePoint(1, row), &s.codes[row - 1]);
  return s;
}
