#pragma once
// Finding a text or number in the editor's tables: the residents' apartment
// numbers and names, row by row, then the access codes. A match is a cell whose
// text holds the searched text, whatever the case and with or without the
// Romanian letters' diacritics ("ionesti" finds "Ioneşti"). The match becomes
// the table's active cell and is scrolled into view; the search goes round.
//
//   findCB          the text box "Cauta": Enter goes to the next match; a new text starts over
//   btFindNext      "Urmatorul" (F3): the next match
//   btFindPrevious  "Anteriorul" (Shift+F3): the previous match
//   FoldForFind     a text as it is compared: lower case, diacritics dropped
//   NextMatch       the cell of the next (or previous) match, going round
//   FindResultText  the result line: which match of how many, or none

#include <string>
#include <string_view>
#include <vector>

int findCB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int btFindNext(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int btFindPrevious(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);

std::string FoldForFind(std::string_view utf8);
// cells and query already folded. from: the cell of the last match, -1 before
// the first. The index of the matching cell, or -1 when no cell matches.
int NextMatch(const std::vector<std::string>& cells, std::string_view query, int from, bool forward);

inline constexpr char kFindNothingText[] = "Nu s-a gasit";
// "3 din 12" for the third of twelve matches; kFindNothingText for none.
std::string FindResultText(int match_number, int matches);
