#pragma once
// The editor's two tables: residents are added with "Locatar nou" and deleted
// with the Delete key; access codes are only deleted (they come in only from
// a file, an import or a paste). Each edit and deletion is a step to undo.
//
//   btNewInh        "Locatar nou": a row with a free apartment number, its name cell active
//   tableCB         resident table: Delete removes the selected rows (a click selects its
//                   row) unless a cell is being edited; Ctrl+V adds the rows on the clipboard
//   deleteCodeCB    code table: Delete removes the selected rows unless a cell is being
//                   edited; Ctrl+V adds the codes on the clipboard
//   NewApartment    the apartment number of a new row
//   RefusedNumberText why a number typed in a table's cell is not taken (TABLE or LISTA_TAG)

#include <span>
#include <string>
#include <vector>

int btNewInh(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int tableCB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int deleteCodeCB(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);

inline constexpr char kResidentLimitTitle[] = "Atentie";
inline constexpr char kResidentLimitText[] = "S-a ajuns la numarul maxim de locuitori (255)";

std::string RefusedNumberText(int control);

// The last row's number plus one while that is free and can be typed (at most
// 255), otherwise the lowest number from 1 that no row has: 1 in an empty table.
long long NewApartment(std::span<const long long> apartments);
