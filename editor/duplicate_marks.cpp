/*
 * Turns the core's duplicate groups into one tooltip string per row and sets them as marks on
 * column 1 of the residents table and of the code list.
 */
#include "editor/duplicate_marks.h"

#include <cstdint>

#include "editor/editor_image.h"
#include "editor/editor_snapshot.h"
#include "platform/platform.h"

using namespace ui::baza_date;

std::vector<std::string> DuplicateTips(const std::vector<DuplicateGroup>& groups, std::size_t rows,
                                       const char* what) {
  // Group rows are 1-based: row r fills tips[r - 1], and every row outside a group keeps an empty
  // tip.
  std::vector<std::string> tips(rows);
  for (const DuplicateGroup& g : groups) {
    for (std::size_t row : g.rows) {
      std::string others;
      for (std::size_t other : g.rows)
        if (other != row) others += (others.empty() ? "" : ", ") + std::to_string(other);
      // A group of two names one other row ("randul 7"); a larger group lists the rest ("randurile
      // 3, 9").
      const bool one = g.rows.size() == 2;
      tips[row - 1] = std::string(what) + " " + std::to_string(g.value) + " apare si pe " +
                      (one ? "randul " : "randurile ") + others;
    }
  }
  return tips;
}

namespace {

void MarkColumn(int panel, int control, const std::vector<std::string>& tips) {
  // Every row gets a call, with the mark flag false where the tip is empty.
  for (std::size_t i = 0; i < tips.size(); ++i)
    SetTableCellMark(panel, control, MakePoint(1, static_cast<int>(i) + 1), !tips[i].empty(),
                     tips[i]);
}

}  // namespace

void MarkDuplicates(int panel, const EditorSnapshot& snapshot) {
  const std::vector<Resident> residents = ResidentsOfDocument(snapshot);
  const std::vector<std::uint32_t> codes = CodesOfDocument(snapshot);
  MarkColumn(panel, TABLE,
             DuplicateTips(DuplicateApartments(residents), residents.size(), "Apartamentul"));
  MarkColumn(panel, LISTA_TAG, DuplicateTips(DuplicateCodes(codes), codes.size(), "Codul"));
}
