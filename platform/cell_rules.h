#pragma once
// The rules of a table's cells and rows, the same on every system: what a
// cell's editor takes as it is typed, what the end of an edit does with the
// typed text, what a click or a key selects, and which rows Delete removes.
// Plain code: the Qt and the Win32 backends ask these rules and only draw
// their answers, so the two cannot tell a user different things.

#include <string_view>
#include <vector>

namespace cell_rules {

// The characters that a text cell accepts; nullptr accepts every character.
using CharacterFilter = bool (*)(char32_t);

// A text cell takes a text (UTF-8) whole or not at all: every character must
// pass the filter, and there must be at most maxLength characters (0: no
// limit). Malformed UTF-8 is never taken.
bool TextTaken(std::string_view utf8, CharacterFilter accepts, int maxLength);

// What the text in a number cell's editor is.
enum class NumberEntry {
  Unchanged,   // the cell's own text, left as it was (even outside the range)
  InRange,     // a whole number from minimum to maximum
  Incomplete,  // nothing typed yet
  OutOfRange,  // digits whose number lies outside the range: kept and marked
  NotANumber,  // anything but digits: refused as it is typed
};
NumberEntry CheckNumber(std::string_view typed, std::string_view unchanged, long long minimum,
                        long long maximum);

// Whether a keystroke or a paste that would leave `typed` in the editor gets
// in: a number cell refuses what is not digits, a digit never (a digit
// dropped would make another number).
inline bool NumberTyped(NumberEntry entry) { return entry != NumberEntry::NotANumber; }
// Whether the editor shows its text as refused, with the reason beside the
// table (said once, at the key that takes the number out of the range).
inline bool NumberMarked(NumberEntry entry) { return entry == NumberEntry::OutOfRange; }

// What a number box (a parameter beside the tables) makes of the text typed
// in it, as a spin box does: a whole number in the range is taken; the start
// of one (nothing yet, a lone "-", a number that more digits bring into the
// range) shows without being taken; anything else is refused with the key that
// made it, so nothing out of the range is ever shown. A box left with a text
// it did not take shows its last taken number again.
enum class BoxEntry { Taken, Partial, Refused };
BoxEntry CheckBoxNumber(std::string_view typed, long long minimum, long long maximum);

// What the end of an edit does with the typed text.
enum class EditEnd {
  Take,      // the typed text becomes the cell's value (a change if it differs)
  Leave,     // the editor closes and the cell keeps its value
  KeepOpen,  // the editor stays, with its text, for the user to mend
};
// `enter`: the user pressed Enter; otherwise the edit ends because the focus
// went elsewhere or the program ended it. Escape always leaves.
EditEnd EndOfTextEdit(bool taken);
EditEnd EndOfNumberEdit(NumberEntry entry, bool enter);

// A table's selection: whole rows. Rows count from 1.
struct RowSelection {
  std::vector<int> rows;  // the selected rows, increasing
  int anchor = 0;         // where a Shift+click or Shift+arrow range starts
  int active = 0;         // the row of the active cell (0: none)
  bool operator==(const RowSelection&) const = default;
};

// A click on a row: alone it selects that row and nothing else; with Shift
// the rows from the anchor to it; with Ctrl it adds or takes away that row.
// The clicked row is active afterwards.
RowSelection Click(const RowSelection& s, int row, bool shift, bool ctrl);
// A key that moves the active cell to `row` (the arrows, Page Up and Down,
// Home, End): alone the selection moves with it; with Shift it reaches from
// the anchor to the new row; with Ctrl only the active cell moves.
RowSelection Move(const RowSelection& s, int row, bool shift, bool ctrl);
// The program makes a cell active (a new row, a found name): as a click.
inline RowSelection MakeActive(const RowSelection& s, int row) {
  return Click(s, row, false, false);
}
// Rows taken out or put in: the selection stays with its rows.
RowSelection RowsRemoved(const RowSelection& s, int first, int count);
RowSelection RowsInserted(const RowSelection& s, int at, int count);

// Delete on a table: the selected rows; none while a cell is being edited
// (Delete edits the cell's text then).
std::vector<int> RowsToDelete(bool editing, const std::vector<int>& selected);

}  // namespace cell_rules
