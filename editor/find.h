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
//   MatchOrder      the matching cells in the order the search visits them
//   NextMatch       the cell of the next (or previous) match, going round
//   FindResultText  the result line: which match of how many, or none
//   ShowFindCount   the result line again after the tables changed

#include <string>
#include <string_view>
#include <vector>

int findCB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int btFindNext(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
int btFindPrevious(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);

std::string FoldForFind(std::string_view utf8);
// cells and query already folded. In table order, except that for a whole
// number the cells that hold exactly that number come first (apartment 12
// before 112, 120 and the codes holding 12).
std::vector<int> MatchOrder(const std::vector<std::string>& cells, std::string_view query);
// from: the cell of the last match, -1 before the first (or when it no longer
// matches). The index of the matching cell, or -1 when no cell matches.
int NextMatch(const std::vector<std::string>& cells, std::string_view query, int from,
              bool forward);

inline constexpr char kFindNothingText[] = "Nu s-a gasit";
// "3 din 12" for the third of twelve matches; kFindNothingText for none.
std::string FindResultText(int match_number, int matches);
// The count of matches alone, when the last match no longer matches:
// "4 rezultate", "1 rezultat".
std::string FindCountText(int matches);
// Counts again after an edit, an undo or a redo, while a result is shown.
void ShowFindCount(int panel);
