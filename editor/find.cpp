/*
 * Searches the editor's tables. Each step rebuilds the searchable cells from the present document
 * (apartment then name per resident row, then each code), folds them and the query with
 * FoldForFind, orders the matches with MatchOrder and moves on from the last match via NextMatch.
 * g_place is the only state kept between calls: a new query clears it, and a place that is no
 * longer present makes the search start over. FIND_RESULT shows "n din m", or a count alone after
 * edits.
 */
#include "editor/find.h"

#include <algorithm>
#include <array>

#include "editor/document.h"
#include "platform/platform.h"
#include "ui/talvorn_ui.h"

using namespace ui::baza_date;

namespace {

// Romanian letters with diacritics, both spellings of s and t with a comma
// below or a cedilla, and their base letters.
constexpr std::array<std::pair<std::string_view, char>, 14> kDiacritics{{
    {"\u0103", 'a'},
    {"\u0102", 'a'},
    {"\u00E2", 'a'},
    {"\u00C2", 'a'},
    {"\u00EE", 'i'},
    {"\u00CE", 'i'},
    {"\u0219", 's'},
    {"\u0218", 's'},
    {"\u015F", 's'},
    {"\u015E", 's'},
    {"\u021B", 't'},
    {"\u021A", 't'},
    {"\u0163", 't'},
    {"\u0162", 't'},
}};

// The byte count comes from the lead byte alone; a stray continuation byte counts as 1, and substr
// shortens a sequence cut off at the end.
std::size_t Utf8Length(unsigned char lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// Where the search stands: the last match, as a table cell.
struct FindPlace {
  // IndexOf returns -1 for table 0, so the next step starts at the first or last match.
  int table = 0;  // 0: start over
  Point cell{};
};
FindPlace g_place;

// Every searchable cell in search order, with its text folded.
struct Searchable {
  std::vector<FindPlace> places;
  std::vector<std::string> texts;
};

Searchable SearchableCells(const EditorSnapshot& document) {
  Searchable s;
  // Two cells per resident row (apartment and name) plus one per code.
  const std::size_t cells = 2 * document.residents.size() + document.codes.size();
  s.places.reserve(cells);
  s.texts.reserve(cells);
  const auto add = [&](int table, Point cell, std::string_view text) {
    s.places.push_back({table, cell});
    s.texts.push_back(FoldForFind(text));
  };
  int row = 0;
  for (const ResidentRow& r : document.residents) {
    ++row;
    add(TABLE, MakePoint(1, row), std::to_string(r.apartment));
    add(TABLE, MakePoint(2, row), r.name);
  }
  row = 0;
  for (long long code : document.codes) add(LISTA_TAG, MakePoint(1, ++row), std::to_string(code));
  return s;
}

// A linear scan comparing table, column and row.
int IndexOf(const Searchable& s, const FindPlace& place) {
  if (place.table == 0) return -1;
  for (std::size_t i = 0; i < s.places.size(); ++i)
    if (s.places[i].table == place.table && s.places[i].cell.x == place.cell.x &&
        s.places[i].cell.y == place.cell.y)
      return static_cast<int>(i);
  return -1;  // the rows have changed under it: start over
}

std::string FoldedQuery(int panel) {
  std::string query;
  GetCtrlVal(panel, FIND_TEXT, &query);
  return FoldForFind(query);
}

void FindStep(int panel, bool forward) {
  const std::string query = FoldedQuery(panel);
  if (query.empty()) return;
  const Searchable s = SearchableCells(EditorDocument());
  // The order is used here only to number the match shown; NextMatch computes it again. When
  // nothing matches, found is -1, the count is 0 and the result reads kFindNothingText.
  const std::vector<int> order = MatchOrder(s.texts, query);
  const int found = NextMatch(s.texts, query, IndexOf(s, g_place), forward);
  const auto at = std::find(order.begin(), order.end(), found);
  SetCtrlVal(
      panel, FIND_RESULT,
      FindResultText(static_cast<int>(at - order.begin()) + 1, static_cast<int>(order.size())));
  // With no match, g_place keeps the previous place.
  if (found < 0) return;
  g_place = s.places[found];
  SetActiveTableCell(panel, g_place.table, g_place.cell);
}

}  // namespace

std::string FoldForFind(std::string_view utf8) {
  std::string folded;
  folded.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::string_view character = utf8.substr(i, Utf8Length(lead));
    i += character.size();
    // Only A–Z is lowered; other ASCII bytes pass through unchanged.
    if (lead < 0x80) {
      folded += static_cast<char>(lead >= 'A' && lead <= 'Z' ? lead - 'A' + 'a' : lead);
      continue;
    }
    char base = 0;
    // The lookup compares the whole encoded character; a non-ASCII character not in the table is
    // copied as is, with its case kept, while "Ş" becomes 's'.
    for (const auto& [letter, plain] : kDiacritics)
      if (letter == character) base = plain;
    if (base)
      folded += base;
    else
      folded += character;
  }
  return folded;
}

std::vector<int> MatchOrder(const std::vector<std::string>& cells, std::string_view query) {
  std::vector<int> exact, partial;
  if (query.empty()) return exact;
  // Exact-first ordering applies only to an all-digit query; for "12" over cells "112", "12" and
  // "120", the order is 1, 0, 2.
  const bool number =
      std::all_of(query.begin(), query.end(), [](char c) { return c >= '0' && c <= '9'; });
  for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
    if (cells[i].find(query) == std::string::npos) continue;
    (number && cells[i] == query ? exact : partial).push_back(i);
  }
  exact.insert(exact.end(), partial.begin(), partial.end());
  return exact;
}

int NextMatch(const std::vector<std::string>& cells, std::string_view query, int from,
              bool forward) {
  const std::vector<int> order = MatchOrder(cells, query);
  const int n = static_cast<int>(order.size());
  if (n == 0) return -1;
  const int at = static_cast<int>(std::find(order.begin(), order.end(), from) - order.begin());
  // A from that is not in the order (-1 or a stale cell) goes to the first match forward or the
  // last backward.
  if (at == n) return forward ? order.front() : order.back();  // the first step
  // Wraps around: forward from n-1 goes to 0, and backward from 0 goes to n-1.
  return order[forward ? (at + 1) % n : (at + n - 1) % n];
}

std::string FindResultText(int match_number, int matches) {
  if (matches == 0) return kFindNothingText;
  return std::to_string(match_number) + " din " + std::to_string(matches);
}

std::string FindCountText(int matches) {
  if (matches == 0) return kFindNothingText;
  return std::to_string(matches) + (matches == 1 ? " rezultat" : " rezultate");
}

void ShowFindCount(int panel) {
  std::string shown;
  GetCtrlVal(panel, FIND_RESULT, &shown);
  const std::string query = FoldedQuery(panel);
  // Recounts only while a result is shown; findCB empties FIND_RESULT when the query changes.
  if (shown.empty() || query.empty()) return;
  const Searchable s = SearchableCells(EditorDocument());
  const std::vector<int> order = MatchOrder(s.texts, query);
  // If the last place is no longer a match, only the count is shown.
  const auto at = std::find(order.begin(), order.end(), IndexOf(s, g_place));
  const int matches = static_cast<int>(order.size());
  SetCtrlVal(panel, FIND_RESULT,
             at == order.end() ? FindCountText(matches)
                               : FindResultText(static_cast<int>(at - order.begin()) + 1, matches));
}

int findCB(int panel, int, int event, void*, int, int eventData2) {
  if (event == EVENT_VAL_CHANGED) {
    // A new query drops the place, so the next Enter starts from the first match.
    g_place = {};
    SetCtrlVal(panel, FIND_RESULT, "");
    return 0;
  }
  if (event != EVENT_KEYPRESS || GetKeyPressEventVirtualKey(eventData2) != VKEY_ENTER) return 0;
  FindStep(panel, true);
  return 1;  // Enter is the search's, not the box's
}

int btFindNext(int panel, int, int event, void*, int, int) {
  if (event == EVENT_COMMIT) FindStep(panel, true);
  return 0;
}

int btFindPrevious(int panel, int, int event, void*, int, int) {
  if (event == EVENT_COMMIT) FindStep(panel, false);
  return 0;
}
