/*
 * Implements the table rules in one place: the text and number checks produce the values that the
 * edit-end functions turn into Take, Leave or KeepOpen. Each selection function builds a new
 * RowSelection from the old one and leaves its argument untouched. Move delegates to Click, and
 * Click keeps rows increasing when it gets them increasing.
 */
#include "platform/cell_rules.h"

#include <algorithm>
#include <optional>

#include "db/charset.h"

namespace cell_rules {
namespace {

// Inclusive and ascending whichever end is larger, e.g. Between(5, 2) gives 2, 3, 4, 5.
std::vector<int> Between(int a, int b) {
  std::vector<int> rows;
  for (int r = std::min(a, b); r <= std::max(a, b); ++r) rows.push_back(r);
  return rows;
}

}  // namespace

bool TextTaken(std::string_view utf8, CharacterFilter accepts, int maxLength) {
  int characters = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    const std::optional<char32_t> c = NextCodePoint(utf8, at);
    // A character that cannot be read, or that the filter rejects, refuses the whole text before
    // any length check.
    if (!c || (accepts && !accepts(*c))) return false;
    ++characters;
  }
  return maxLength <= 0 || characters <= maxLength;
}

NumberEntry CheckNumber(std::string_view typed, std::string_view unchanged, long long minimum,
                        long long maximum) {
  // Checked first, so the cell's own text counts as Unchanged even when it is empty or outside the
  // range.
  if (typed == unchanged) return NumberEntry::Unchanged;
  if (typed.empty()) return NumberEntry::Incomplete;
  if (!std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return NumberEntry::NotANumber;
  // Beyond 18 significant digits every range here is left behind.
  const std::size_t first = std::min(typed.find_first_not_of('0'), typed.size());
  // For "000123", first is 3, which leaves three significant digits; an all-zero text gives first
  // equal to its size and the value 0.
  if (typed.size() - first > 18) return NumberEntry::OutOfRange;
  long long v = 0;
  for (char c : typed.substr(first)) v = v * 10 + (c - '0');
  return v >= minimum && v <= maximum ? NumberEntry::InRange : NumberEntry::OutOfRange;
}

EditEnd EndOfTextEdit(bool taken) { return taken ? EditEnd::Take : EditEnd::Leave; }

EditEnd EndOfNumberEdit(NumberEntry entry, bool enter) {
  switch (entry) {
    case NumberEntry::InRange: return EditEnd::Take;
    case NumberEntry::Unchanged: return EditEnd::Leave;
    case NumberEntry::Incomplete:
    // Enter keeps the editor open so the user can mend the text; losing the focus drops it.
    case NumberEntry::OutOfRange: return enter ? EditEnd::KeepOpen : EditEnd::Leave;
    case NumberEntry::NotANumber: return EditEnd::Leave;
  }
  return EditEnd::Leave;
}

RowSelection Click(const RowSelection& s, int row, bool shift, bool ctrl) {
  if (row < 1) return s;
  RowSelection next = s;
  next.active = row;
  if (shift) {
    // Without an anchor, the clicked row starts the range. With Ctrl, the range merges into the
    // old rows: anchor 2, row 4 and rows {7} give {2,3,4,7}.
    const int anchor = s.anchor > 0 ? s.anchor : row;
    std::vector<int> range = Between(anchor, row);
    if (ctrl) {
      range.insert(range.end(), s.rows.begin(), s.rows.end());
      std::sort(range.begin(), range.end());
      range.erase(std::unique(range.begin(), range.end()), range.end());
    }
    next.rows = std::move(range);
    next.anchor = anchor;
    return next;
  }
  next.anchor = row;
  if (ctrl) {
    // lower_bound needs rows increasing, and inserting at its position keeps them so.
    auto at = std::lower_bound(next.rows.begin(), next.rows.end(), row);
    if (at != next.rows.end() && *at == row)
      next.rows.erase(at);
    else
      next.rows.insert(at, row);
    return next;
  }
  next.rows = {row};
  return next;
}

RowSelection Move(const RowSelection& s, int row, bool shift, bool ctrl) {
  if (row < 1) return s;
  // Ctrl alone moves only the active cell. Shift+Ctrl acts as Shift, because Click gets ctrl
  // false.
  if (ctrl && !shift) {
    RowSelection next = s;
    next.active = row;
    return next;
  }
  return Click(s, row, shift, false);
}

RowSelection RowsRemoved(const RowSelection& s, int first, int count) {
  // Rows {2,5,8} with first 4 and count 2 remove rows 4 and 5 and give {2,6}; an anchor or active
  // row that was removed becomes 0.
  const auto after = [&](int r) { return r >= first + count ? r - count : r; };
  const auto gone = [&](int r) { return r >= first && r < first + count; };
  RowSelection next;
  for (int r : s.rows)
    if (!gone(r)) next.rows.push_back(after(r));
  next.anchor = gone(s.anchor) ? 0 : after(s.anchor);
  next.active = gone(s.active) ? 0 : after(s.active);
  return next;
}

RowSelection RowsInserted(const RowSelection& s, int at, int count) {
  const auto moved = [&](int r) { return r >= at ? r + count : r; };
  RowSelection next;
  for (int r : s.rows) next.rows.push_back(moved(r));
  // A 0 anchor or active row means none and stays 0 rather than moving.
  next.anchor = s.anchor > 0 ? moved(s.anchor) : 0;
  next.active = s.active > 0 ? moved(s.active) : 0;
  return next;
}

std::vector<int> RowsToDelete(bool editing, const std::vector<int>& selected) {
  if (editing) return {};
  return selected;
}

BoxEntry CheckBoxNumber(std::string_view typed, long long minimum, long long maximum) {
  const bool negative = !typed.empty() && typed[0] == '-';
  const std::string_view digits = typed.substr(negative ? 1 : 0);
  // A lone "-" is only a start when negative values can be reached.
  if (digits.empty()) return negative && minimum >= 0 ? BoxEntry::Refused : BoxEntry::Partial;
  if (digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return BoxEntry::Refused;
  long long magnitude = 0;
  for (char d : digits) magnitude = magnitude * 10 + (d - '0');
  const long long value = negative ? -magnitude : magnitude;
  if (value >= minimum && value <= maximum) return BoxEntry::Taken;
  // k more digits reach [m * 10^k, m * 10^k + 10^k - 1] on the number's side
  // of zero (18 digits at most, so nothing overflows).
  long long scale = 1;
  // With the range 100 to 999, "5" reaches [50,59] after one more digit, which misses. After two
  // it reaches [500,599], which overlaps, so the result is Partial.
  for (std::size_t k = digits.size(); k < 18; ++k) {
    scale *= 10;
    const long long low = magnitude * scale, high = low + scale - 1;
    const long long from = negative ? -high : low, to = negative ? -low : high;
    if (to >= minimum && from <= maximum) return BoxEntry::Partial;
  }
  return BoxEntry::Refused;
}

}  // namespace cell_rules
