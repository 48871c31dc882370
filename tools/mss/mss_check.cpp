/*
 * Checks a loaded database against the editor's rules and returns findings. Each finding carries
 * an identifier, a severity, an area, the rows concerned and a message. CheckDatabase runs the
 * parameter, Kestrin, resident and code checks in that order and appends them all to one list, so
 * findings come out grouped by area. Most checks read the decoded fields. The name and code-end
 * checks read bytes of db.image directly.
 */
#include "tools/mss/mss_check.h"

#include <algorithm>

#include "db/duplicates.h"

namespace {

constexpr std::uint8_t kSpace = 0x20;
constexpr std::uint32_t kErasedCodeEnd = 0xFFFF;

std::string RowsText(const std::vector<std::size_t>& rows) {
  std::string out;
  // For example, rows {1, 4, 9} give "1, 4, 9".
  for (std::size_t row : rows) out += (out.empty() ? "" : ", ") + std::to_string(row);
  return out;
}

void CheckParameters(const MssDatabase& db, std::vector<Finding>& out) {
  for (const ParameterRange& r : kParameterRanges) {
    // A pointer to member picks each value from kParameterRanges, so a range added there is
    // checked with no other change.
    const int value = db.parameters.*r.field;
    // Both bounds are inclusive.
    if (value >= r.minimum && value <= r.maximum) continue;
    out.push_back({"parameter_out_of_range",
                   Severity::PROBLEM,
                   "parameters",
                   {},
                   std::string(r.name) + " is " + std::to_string(value) +
                       ", outside the editor's " + std::to_string(r.minimum) + ".." +
                       std::to_string(r.maximum)});
  }
}

bool Blank(std::span<const std::uint8_t> text) {
  // Spaces and 0x00 both count as blank, and an empty text is blank.
  return std::all_of(text.begin(), text.end(),
                     [](std::uint8_t b) { return b == kSpace || b == 0; });
}

// A Kestrin panel shows no texts and has no resident list: what the file holds
// there never reaches it, and the editor drops it on the next save.
void CheckKestrinExtras(const MssDatabase& db, std::vector<Finding>& out) {
  if (db.model != MODEL_KESTRIN) return;
  if (!Blank(db.address_text) || !Blank(db.advert_text))
    out.push_back({"kestrin_texts",
                   Severity::PROBLEM,
                   "texts",
                   {},
                   "the file holds texts, which a Kestrin panel does not use"});
  if (!db.residents.empty()) {
    // Every row is listed, numbered from 1.
    std::vector<std::size_t> rows(db.residents.size());
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = i + 1;
    out.push_back({"kestrin_residents", Severity::PROBLEM, "residents", rows,
                   std::to_string(rows.size()) + " residents, which a Kestrin panel does not use"});
  }
}

std::span<const std::uint8_t, kNameLength> StoredName(const MssDatabase& db, std::size_t i) {
  // Slot i starts at kResidentsOffset + kResidentSlotLength * i, and its name begins 2 bytes in.
  return std::span<const std::uint8_t, kNameLength>(
      &db.image.bytes[kResidentsOffset + kResidentSlotLength * i + 2], kNameLength);
}

void CheckName(const MssDatabase& db, std::size_t i, std::vector<Finding>& out) {
  const auto stored = StoredName(db, i);
  const std::size_t row = i + 1;
  // With no 0x00, the whole name counts as visible.
  const auto zero = std::find(stored.begin(), stored.end(), std::uint8_t{0});
  // Bytes after a 0x00 never show; padding (0x00 or spaces) there is harmless.
  const bool garbage_after_zero =
      std::any_of(zero, stored.end(), [](std::uint8_t b) { return b != 0 && b != kSpace; });
  // This steps back over 0xFF bytes just before the terminator. For example, "ANA" FF FF 00 leaves
  // visible_end after "ANA", which differs from zero.
  auto visible_end = zero;
  while (visible_end != stored.begin() && *(visible_end - 1) == kErased) --visible_end;
  // When both faults occur, the message names the bytes after 0x00.
  if (garbage_after_zero || visible_end != zero)
    out.push_back({"name_trailing_garbage",
                   Severity::PROBLEM,
                   "residents",
                   {row},
                   "row " + std::to_string(row) + ": the name ends in " +
                       (garbage_after_zero ? "a 0x00 byte followed by other bytes than padding"
                                           : "erased bytes (0xFF)") +
                       ", which the editor does not keep"});
  // Only the visible part, without the trailing 0xFF bytes, is checked against the mapping.
  if (std::any_of(stored.begin(), visible_end, IsOutsideMapping))
    out.push_back(
        {"name_outside_mapping",
         Severity::PROBLEM,
         "residents",
         {row},
         "row " + std::to_string(row) + ": the name holds bytes that are no printable character"});
}

// The groups come from the core's rules, which the editor's marks use too.
void CheckDuplicates(const std::vector<DuplicateGroup>& groups, const char* kind, const char* field,
                     const std::string& what, std::vector<Finding>& out) {
  for (const DuplicateGroup& g : groups)
    out.push_back({kind, Severity::PROBLEM, field, g.rows,
                   "rows " + RowsText(g.rows) + ": " + what + " " + std::to_string(g.value) +
                       " appears " + std::to_string(g.rows.size()) + " times"});
}

void CheckResidents(const MssDatabase& db, std::vector<Finding>& out) {
  if (db.model == MODEL_KESTRIN) return;  // reported whole by CheckKestrinExtras
  for (std::size_t i = 0; i < db.residents.size(); ++i) {
    const std::size_t row = i + 1;
    const std::uint16_t apartment = db.residents[i].apartment;
    // Fill rows are tested first, so their apartment 0 is a note and not an apartment_zero
    // problem.
    if (IsFillRow(db.residents, i)) {
      out.push_back({"fill_row",
                     Severity::NOTE,
                     "residents",
                     {row},
                     "row " + std::to_string(row) +
                         ": apartment 0 with a blank name, a row the editor adds"
                         " to a table of one or two rows"});
    } else if (apartment == 0) {
      out.push_back({"apartment_zero",
                     Severity::PROBLEM,
                     "residents",
                     {row},
                     "row " + std::to_string(row) + ": apartment 0"});
    } else if (apartment > kMaxApartment) {
      out.push_back({"apartment_out_of_range",
                     Severity::PROBLEM,
                     "residents",
                     {row},
                     "row " + std::to_string(row) + ": apartment " + std::to_string(apartment) +
                         ", outside the editor's 0..255"});
    }
    // Names are checked on every row, fill rows included.
    CheckName(db, i, out);
  }
  CheckDuplicates(DuplicateApartments(db.residents), "duplicate_apartment", "residents",
                  "apartment", out);
}

void CheckCodes(const MssDatabase& db, std::vector<Finding>& out) {
  // The end offset is stored in two bytes, low byte first.
  const std::uint32_t code_end = db.image.bytes[kCodeEndOffset] |
                                 static_cast<std::uint32_t>(db.image.bytes[kCodeEndOffset + 1])
                                     << 8;
  // Erased memory (0xFFFF) is the ordinary "no codes"; any other end past the
  // thousandth code, or before the first, leaves the panel without codes.
  const bool before_first = code_end < kAccessCodesOffset;
  // Testing before_first first keeps the unsigned subtraction from wrapping. The count is rounded
  // down by integer division.
  const bool over_limit =
      !before_first && (code_end - kAccessCodesOffset) / kCodeLength > kMaxAccessCodes;
  // The erased value 0xFFFF is exempt even though it would count past the limit.
  if (code_end != kErasedCodeEnd && (before_first || over_limit)) {
    const std::string where =
        before_first
            ? "lies before the first code"
            : "stands for " + std::to_string((code_end - kAccessCodesOffset) / kCodeLength) +
                  " codes, above 1000";
    out.push_back(
        {"code_count_over_limit",
         Severity::PROBLEM,
         "codes",
         {},
         "code_end " + std::to_string(code_end) + " " + where + ": the panel has no codes"});
  }
  CheckDuplicates(DuplicateCodes(db.codes), "duplicate_code", "codes", "code", out);
}

}  // namespace

// The checks only append, so one check's findings never remove another's.
std::vector<Finding> CheckDatabase(const MssDatabase& db) {
  std::vector<Finding> out;
  CheckParameters(db, out);
  CheckKestrinExtras(db, out);
  CheckResidents(db, out);
  CheckCodes(db, out);
  return out;
}

const char* SeverityName(Severity severity) {
  // Any severity other than PROBLEM is named "note".
  return severity == Severity::PROBLEM ? "problem" : "note";
}
