#pragma once
// The editor's two tables: residents are added with "Locatar nou" and deleted
// with the Delete key; access codes are only deleted. Editing a cell or
// deleting rows marks the database as changed.
//
//   btNewInh        "Locatar nou": a row with the next apartment number, its name cell active
//   tableCB         resident table: Delete removes the active row unless a cell is being edited
//   deleteCodeCB    code table: Delete removes as many rows as the selection is high
//   NewApartment    the apartment number of a new row
//   CodeRowsToDelete  the code rows that Delete removes

int btNewInh(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int tableCB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int deleteCodeCB(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);

inline constexpr char kResidentLimitTitle[] = "Atentie";
inline constexpr char kResidentLimitText[] = "S-a ajuns la numarul maxim de locuitori (255)";

// 1 in an empty table, otherwise the last row's number plus one (the column
// brings 256 down to 255).
long long NewApartment(int rows, long long last_apartment);

struct RowRange {
  int first;  // from 1
  int count;  // 0: nothing
};
// From the active cell's row, as many rows as the selection is high, but only
// rows that exist; nothing without a selection or an active cell.
RowRange CodeRowsToDelete(int active_row, int selection_height, int rows);
