// The database editor BAZA_DATE: the access-code table on the left, the
// resident table in the middle, the 96 character cells and the four parameters
// on the right.

#include <string>

#include "db/panel_image.h"
#include "ui/talvorn_ui.h"
#include "ui/window_defs.h"

namespace ui {

using namespace baza_date;
using K = ControlKind;

namespace {

// Cells are 18 x 21 pixels; 17 and 20 pixels apart, so that neighbours share
// their border. Six rows of 16: two address rows, then four advertisement rows.
constexpr int kCellWidth = 18, kCellHeight = 21, kCellPitchX = 17, kCellPitchY = 20;
constexpr int kCellsLeft = 601;
constexpr int kAddressTop = 80;   // under the heading "Adresa"
constexpr int kAdvertTop = 152;   // under the heading "Reclama"

// The cell that stands at position p of the definition: STRING_64 down to
// STRING_59, then STRING_96 down to STRING_65, then STRING_58 down to STRING.
constexpr int CellAtPosition(int p) {
  if (p < 6) return 63 - p;
  if (p < 38) return 95 - (p - 6);
  return 57 - (p - 38);
}

struct Cells {
  std::array<int, kCellCount> ctrls{};
  std::array<std::string, kCellCount> names;
  std::vector<ControlDef> defs;
};

// One loop defines the 96 cells and fills cell_ctrls with the same numbers.
void MakeCells(Cells& cells) {
  cells.defs.reserve(kCellCount);
  for (int p = 0; p < kCellCount; ++p) {
    const int k = CellAtPosition(p);
    const int id = FIRST_CELL_CTRL + p;
    cells.ctrls[k] = id;
    cells.names[k] = k == 0 ? "STRING" : "STRING_" + std::to_string(k + 1);
    const int row = k / 16, column = k % 16;
    const int top = row < 2 ? kAddressTop + row * kCellPitchY : kAdvertTop + (row - 2) * kCellPitchY;
    cells.defs.push_back({.id = id, .constant = cells.names[k].c_str(), .kind = K::String,
                          .x = kCellsLeft + column * kCellPitchX, .y = top, .width = kCellWidth,
                          .height = kCellHeight, .callback = "StrCB", .maxLength = 1});
  }
}

const Cells& TheCells() {
  static Cells cells;  // built in place: the names' texts must not move
  static const bool made = (MakeCells(cells), true);
  (void)made;
  return cells;
}

std::vector<ControlDef> Controls() {
  std::vector<ControlDef> c = {
      {.id = NEW_INH, .constant = "NEW_INH", .kind = K::CommandButton, .text = "Locatar nou",
       .x = 210, .y = 12, .width = 98, .height = 26, .callback = "btNewInh"},
      {.id = SAVE_DB, .constant = "SAVE_DB", .kind = K::CommandButton, .text = "Salveaza B.D.",
       .x = 419, .y = 12, .width = 107, .height = 26, .callback = "btSaveDB"},
      {.id = TABLE, .constant = "TABLE", .kind = K::Table, .x = 210, .y = 44, .width = 316,
       .height = 622, .callback = "tableCB",
       .columns = {{"Nr.Ap.", CellKind::Numeric, 0, kMaxTypedApartment, 59},
                   {"Nume", CellKind::String, 0, 0, 236, kNameLength}}},
      {.id = NUMERIC_ACCESS, .constant = "NUMERIC_ACCESS", .kind = K::Numeric,
       .text = "Temporizare yala (secunde)", .x = 820, .y = 295, .width = 60, .height = 22,
       .callback = "modifiedCB", .initial = 5, .minimum = 1, .maximum = 20},
      {.id = NUMERIC_ADD_TIME, .constant = "NUMERIC_ADD_TIME", .kind = K::Numeric,
       .text = "Timp ecran adresa (secunde)", .x = 820, .y = 375, .width = 60, .height = 22,
       .callback = "modifiedCB", .initial = 5, .minimum = 1, .maximum = 15},
      {.id = NUMERIC_ADV_TIME, .constant = "NUMERIC_ADV_TIME", .kind = K::Numeric,
       .text = "Timp ecran reclama (secunde)", .x = 820, .y = 415, .width = 60, .height = 22,
       .callback = "modifiedCB", .initial = 5, .minimum = 1, .maximum = 15},
      {.id = NUMERIC_PANEL_ADDRESS, .constant = "NUMERIC_PANEL_ADDRESS", .kind = K::Numeric,
       .text = "Adresa panoului", .x = 820, .y = 335, .width = 60, .height = 22,
       .callback = "modifiedCB", .initial = 1, .minimum = 1, .maximum = 4},
      // An access code is stored in 24 bits: the cell takes no more than that.
      {.id = LISTA_TAG, .constant = "LISTA_TAG", .kind = K::Table,
       .text = "Codurile de acces RFID", .x = 16, .y = 70, .width = 176, .height = 596,
       .callback = "deleteCodeCB", .columns = {{nullptr, CellKind::Numeric, 0, 16777215, 153}}},
      {.id = DECORATION, .constant = "DECORATION", .kind = K::Frame, .x = 545, .y = 270,
       .width = 385, .height = 190},
      {.id = TEXTMSG, .constant = "TEXTMSG", .kind = K::TextMessage,
       .text = "Parametri de configurare", .x = 560, .y = 261, .width = 170, .height = 18},
      {.id = PICTURE, .constant = "PICTURE", .kind = K::Picture, .x = 762, .y = 12, .width = 168,
       .height = 28, .image = ":/images/talvorn_logo.png"},
      // Frames the table's label, which stands just above the table.
      {.id = DECORATION_2, .constant = "DECORATION_2", .kind = K::Frame, .x = 10, .y = 46,
       .width = 188, .height = 25},
      {.id = TEXT_PANEL_TYPE, .constant = "TEXT_PANEL_TYPE", .kind = K::TextMessage,
       .text = "Model panou:", .x = 12, .y = 14, .width = 190, .height = 18},
  };
  const Cells& cells = TheCells();
  c.insert(c.end(), cells.defs.begin(), cells.defs.end());
  c.push_back({.id = TEXTMSG_2, .constant = "TEXTMSG_2", .kind = K::TextMessage, .text = "Adresa",
               .x = kCellsLeft, .y = 60, .width = 120, .height = 18});
  c.push_back({.id = DECORATION_3, .constant = "DECORATION_3", .kind = K::Frame, .x = 545,
               .y = 50, .width = 385, .height = 200});
  c.push_back({.id = TEXTMSG_3, .constant = "TEXTMSG_3", .kind = K::TextMessage,
               .text = "Reclama", .x = kCellsLeft, .y = 132, .width = 120, .height = 18});
  // The two lists to and from spreadsheets.
  c.push_back({.id = IMPORT_RESIDENTS, .constant = "IMPORT_RESIDENTS", .kind = K::CommandButton,
               .text = "Import CSV locatari", .x = 560, .y = 480, .width = 170, .height = 26,
               .callback = "btImportResidents"});
  c.push_back({.id = EXPORT_RESIDENTS, .constant = "EXPORT_RESIDENTS", .kind = K::CommandButton,
               .text = "Export CSV locatari", .x = 745, .y = 480, .width = 170, .height = 26,
               .callback = "btExportResidents"});
  c.push_back({.id = IMPORT_CODES, .constant = "IMPORT_CODES", .kind = K::CommandButton,
               .text = "Import CSV coduri", .x = 560, .y = 515, .width = 170, .height = 26,
               .callback = "btImportCodes"});
  c.push_back({.id = EXPORT_CODES, .constant = "EXPORT_CODES", .kind = K::CommandButton,
               .text = "Export CSV coduri", .x = 745, .y = 515, .width = 170, .height = 26,
               .callback = "btExportCodes"});
  return c;
}

}  // namespace

namespace baza_date {
const std::array<int, kCellCount>& cell_ctrls = TheCells().ctrls;
}

const PanelDef& EditorWindowDef() {
  static const PanelDef def{BAZA_DATE, "BAZA_DATE", "Gestionare Baza de date", 942, 678,
                            "BazaDate_CB", Controls()};
  return def;
}

}  // namespace ui
