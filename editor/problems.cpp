/*
 * Finds what in an editor document should not go to a panel, and writes the texts that report it.
 * For the Morvane model it checks residents for repeated apartments, apartment 0 on a row that is
 * not a fill row, and apartments outside 16 bits. For every model it checks access codes for
 * repeats and for values outside 24 bits. Each problem carries its text, its table and its row
 * counted from 1, so a caller can jump to it.
 */
#include "editor/problems.h"

#include <cstdint>

#include "db/duplicates.h"
#include "editor/editor_image.h"
#include "ui/talvorn_ui.h"

using namespace ui::baza_date;

namespace {

constexpr long long kApartmentFieldMax = 0xFFFF;  // 16 bits in the image
constexpr long long kCodeFieldMax = 0xFFFFFF;     // 24 bits

std::string RowsText(const std::vector<std::size_t>& rows) {
  std::string out;
  // Joins the rows with ", " between them: {2, 5, 9} gives "2, 5, 9".
  for (std::size_t row : rows) out += (out.empty() ? "" : ", ") + std::to_string(row);
  return out;
}

void AddDuplicates(const std::vector<DuplicateGroup>& groups, int table, const char* what,
                   std::vector<DatabaseProblem>& out) {
  // Each duplicate group becomes one problem, which points at the group's first listed row.
  for (const DuplicateGroup& g : groups)
    out.push_back({std::string(what) + " " + std::to_string(g.value) + " apare pe randurile " +
                       RowsText(g.rows),
                   table, static_cast<int>(g.rows.front())});
}

std::string RowText(std::size_t row) { return "Randul " + std::to_string(row) + ": "; }

// "1 problema", "3 probleme", "20 de probleme", "101 probleme".
std::string HowMany(std::size_t count) {
  if (count == 1) return "1 problema";
  const std::size_t last_two = count % 100;
  // The "de" form follows the last two digits. 20 gives last_two 20, so "20 de probleme"; 100
  // gives 0, so "de"; 101 gives 1, so "101 probleme"; 7 is below 20, so "7 probleme".
  const bool de = count >= 20 && (last_two == 0 || last_two >= 20);
  return std::to_string(count) + (de ? " de probleme" : " probleme");
}

}  // namespace

// A number from a file above 255 is the file's own (the field holds 16 bits)
// and is kept as stored: no problem. Outside its field a value could not be
// saved as it is shown.
std::vector<DatabaseProblem> DatabaseProblems(PanelModel model, const EditorSnapshot& document) {
  std::vector<DatabaseProblem> out;
  if (model == MODEL_MORVANE) {
    const std::vector<Resident> residents = ResidentsOfDocument(document);
    // Repeats are found among the residents that ResidentsOfDocument builds, while the loop below
    // reads the document's own rows.
    AddDuplicates(DuplicateApartments(residents), TABLE, "Apartamentul", out);
    for (std::size_t i = 0; i < document.residents.size(); ++i) {
      const long long apartment = document.residents[i].apartment;
      const int row = static_cast<int>(i) + 1;
      // The else-if gives each row at most one apartment problem, and a fill row's apartment 0 is
      // not reported.
      if (apartment == 0 && !IsFillRow(residents, i))
        out.push_back({RowText(row) + "apartamentul 0 nu este un rand de completare", TABLE, row});
      else if (apartment < 0 || apartment > kApartmentFieldMax)
        out.push_back({RowText(row) + "apartamentul " + std::to_string(apartment) +
                           " este in afara domeniului 0-65535",
                       TABLE, row});
    }
  }
  std::vector<std::uint32_t> codes;
  codes.reserve(document.codes.size());
  // Codes are narrowed to 32 bits only for the repeat search; the range check below reads the
  // stored values.
  for (long long code : document.codes) codes.push_back(static_cast<std::uint32_t>(code));
  AddDuplicates(DuplicateCodes(codes), LISTA_TAG, "Codul", out);
  for (std::size_t i = 0; i < document.codes.size(); ++i)
    if (document.codes[i] < 0 || document.codes[i] > kCodeFieldMax)
      out.push_back({RowText(i + 1) + "codul " + std::to_string(document.codes[i]) +
                         " este in afara domeniului 0-16777215",
                     LISTA_TAG, static_cast<int>(i) + 1});
  return out;
}

std::string ProblemsQuestionText(std::size_t count, ProblemAction action) {
  return "Baza de date are " + HowMany(count) + " (vezi \"Verifica\"). " +
         (action == ProblemAction::Save ? "Salvati totusi?" : "Trimiteti totusi in panou?");
}

std::string ProblemsListText(std::size_t count) {
  return "Baza de date are " + HowMany(count) + ". Alegeti una pentru a ajunge la ea.";
}
