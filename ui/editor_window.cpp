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
constexpr int kAddressTop = 80;  // under the heading "Adresa"
constexpr int kAdvertTop = 152;  // under the heading "Reclama"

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
  std::array<std::string, kCellCount> spoken;  // "Textul adresei, pozitia 12"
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
    cells.spoken[k] = k < kAddressCells
                          ? "Textul adresei, pozitia " + std::to_string(k + 1)
                          : "Textul reclamei, pozitia " + std::to_string(k - kAddressCells + 1);
    const int row = k / 16, column = k % 16;
    const int top =
        row < 2 ? kAddressTop + row * kCellPitchY : kAdvertTop + (row - 2) * kCellPitchY;
    cells.defs.push_back({.id = id,
                          .constant = cells.names[k].c_str(),
                          .kind = K::String,
                          .x = kCellsLeft + column * kCellPitchX,
                          .y = top,
                          .width = kCellWidth,
                          .height = kCellHeight,
                          .callback = "StrCB",
                          .maxLength = 1,
                          .follow = MOVE_RIGHT,
                          .tabStop = k == 0 || k == kAddressCells,
                          .accessibleName = cells.spoken[k].c_str()});
  }
}

const Cells& TheCells() {
  static Cells cells;  // built in place: the names' texts must not move
  static const bool made = (MakeCells(cells), true);
  (void)made;
  return cells;
}

// A parameter's spin box, its label and range from the one table of them.
ControlDef ParameterControl(int id, const char* constant, int y) {
  for (const ParameterDef& p : kParameterDefs)
    if (p.control == id)
      return {.id = id,
              .constant = constant,
              .kind = K::Numeric,
              .text = p.label,
              .x = 820,
              .y = y,
              .width = 60,
              .height = 22,
              .callback = "modifiedCB",
              .initial = static_cast<double>(p.initial),
              .minimum = static_cast<double>(p.minimum),
              .maximum = static_cast<double>(p.maximum),
              .follow = MOVE_RIGHT};
  return {};
}

// The tables reach down to the row counts under them; in a larger window they
// take the extra room, and the right-hand column moves with the right edge.
constexpr int kTablesBottom = 644;
constexpr int kCountTop = 648;

// Added to the window: the row counts, and finding a text or number in the
// tables (Ctrl+F goes to the text, Enter and F3 to the next match, Shift+F3 to
// the previous one), under the parameters.
void AddCountsAndFind(std::vector<ControlDef>& c) {
  c.push_back({.id = RESIDENT_COUNT,
               .constant = "RESIDENT_COUNT",
               .kind = K::TextMessage,
               .text = "%1 / 255",
               .x = 210,
               .y = kCountTop,
               .width = 316,
               .height = 18,
               .follow = MOVE_DOWN,
               .countsRowsOf = TABLE});
  c.push_back({.id = CODE_COUNT,
               .constant = "CODE_COUNT",
               .kind = K::TextMessage,
               .text = "%1 / 1000",
               .x = 16,
               .y = kCountTop,
               .width = 176,
               .height = 18,
               .follow = MOVE_DOWN,
               .countsRowsOf = LISTA_TAG});
  c.push_back({.id = FIND_TEXT,
               .constant = "FIND_TEXT",
               .kind = K::String,
               .text = "Cauta",
               .x = 560,
               .y = 500,
               .width = 200,
               .height = 24,
               .callback = "findCB",
               .follow = MOVE_RIGHT,
               .shortcut = "Ctrl+F"});
  c.push_back({.id = FIND_NEXT,
               .constant = "FIND_NEXT",
               .kind = K::CommandButton,
               .text = "Urmatorul",
               .x = 768,
               .y = 500,
               .width = 78,
               .height = 24,
               .callback = "btFindNext",
               .follow = MOVE_RIGHT,
               .shortcut = "F3"});
  c.push_back({.id = FIND_PREVIOUS,
               .constant = "FIND_PREVIOUS",
               .kind = K::CommandButton,
               .text = "Anteriorul",
               .x = 852,
               .y = 500,
               .width = 78,
               .height = 24,
               .callback = "btFindPrevious",
               .follow = MOVE_RIGHT,
               .shortcut = "Shift+F3"});
  c.push_back({.id = FIND_RESULT,
               .constant = "FIND_RESULT",
               .kind = K::TextMessage,
               .text = "",
               .x = 560,
               .y = 530,
               .width = 370,
               .height = 18,
               .follow = MOVE_RIGHT});
}

std::vector<ControlDef> Controls() {
  std::vector<ControlDef> c = {
      {.id = NEW_INH,
       .constant = "NEW_INH",
       .kind = K::CommandButton,
       .text = "Locatar nou",
       .x = 210,
       .y = 12,
       .width = 98,
       .height = 26,
       .callback = "btNewInh"},
      // Between the two: the problems a save or a send would ask about (F7).
      {.id = VERIFY,
       .constant = "VERIFY",
       .kind = K::CommandButton,
       .text = "Verifica",
       .x = 316,
       .y = 12,
       .width = 95,
       .height = 26,
       .callback = "btVerify",
       .shortcut = "F7"},
      {.id = SAVE_DB,
       .constant = "SAVE_DB",
       .kind = K::CommandButton,
       .text = "Salveaza B.D.",
       .x = 419,
       .y = 12,
       .width = 107,
       .height = 26,
       .callback = "btSaveDB",
       .follow = MOVE_RIGHT},
      {.id = TABLE,
       .constant = "TABLE",
       .kind = K::Table,
       .x = 210,
       .y = 44,
       .width = 316,
       .height = kTablesBottom - 44,
       .callback = "tableCB",
       .columns = {{"Nr.Ap.", CellKind::Numeric, 0, kMaxTypedApartment, 59},
                   {"Nume", CellKind::String, 0, 0, 236, kNameLength}},
       .follow = GROW_WIDTH | GROW_HEIGHT,
       .accessibleName = "Locatari"},
      ParameterControl(NUMERIC_ACCESS, "NUMERIC_ACCESS", 295),
      ParameterControl(NUMERIC_ADD_TIME, "NUMERIC_ADD_TIME", 375),
      ParameterControl(NUMERIC_ADV_TIME, "NUMERIC_ADV_TIME", 415),
      ParameterControl(NUMERIC_PANEL_ADDRESS, "NUMERIC_PANEL_ADDRESS", 335),
      // An access code is stored in 24 bits: the cell takes no more than that.
      {.id = LISTA_TAG,
       .constant = "LISTA_TAG",
       .kind = K::Table,
       .text = "Codurile de acces RFID",
       .x = 16,
       .y = 70,
       .width = 176,
       .height = kTablesBottom - 70,
       .callback = "deleteCodeCB",
       .columns = {{nullptr, CellKind::Numeric, 0, 16777215, 153}},
       .follow = GROW_HEIGHT,
       .accessibleName = "Coduri de acces"},
      {.id = DECORATION,
       .constant = "DECORATION",
       .kind = K::Frame,
       .x = 545,
       .y = 270,
       .width = 385,
       .height = 190,
       .follow = MOVE_RIGHT},
      {.id = TEXTMSG,
       .constant = "TEXTMSG",
       .kind = K::TextMessage,
       .text = "Parametri de configurare",
       .x = 560,
       .y = 261,
       .width = 170,
       .height = 18,
       .follow = MOVE_RIGHT},
      {.id = PICTURE,
       .constant = "PICTURE",
       .kind = K::Picture,
       .x = 762,
       .y = 12,
       .width = 168,
       .height = 28,
       .image = ":/images/talvorn_logo.png",
       .follow = MOVE_RIGHT},
      // Frames the table's label, which stands just above the table.
      {.id = DECORATION_2,
       .constant = "DECORATION_2",
       .kind = K::Frame,
       .x = 10,
       .y = 46,
       .width = 188,
       .height = 25},
      {.id = TEXT_PANEL_TYPE,
       .constant = "TEXT_PANEL_TYPE",
       .kind = K::TextMessage,
       .text = "Model panou:",
       .x = 12,
       .y = 14,
       .width = 190,
       .height = 18},
  };
  const Cells& cells = TheCells();
  c.insert(c.end(), cells.defs.begin(), cells.defs.end());
  c.push_back({.id = TEXTMSG_2,
               .constant = "TEXTMSG_2",
               .kind = K::TextMessage,
               .text = "Adresa",
               .x = kCellsLeft,
               .y = 60,
               .width = 120,
               .height = 18,
               .follow = MOVE_RIGHT});
  c.push_back({.id = DECORATION_3,
               .constant = "DECORATION_3",
               .kind = K::Frame,
               .x = 545,
               .y = 50,
               .width = 385,
               .height = 200,
               .follow = MOVE_RIGHT});
  c.push_back({.id = TEXTMSG_3,
               .constant = "TEXTMSG_3",
               .kind = K::TextMessage,
               .text = "Reclama",
               .x = kCellsLeft,
               .y = 132,
               .width = 120,
               .height = 18,
               .follow = MOVE_RIGHT});
  AddCountsAndFind(c);
  // The two lists to and from spreadsheets.
  c.push_back({.id = IMPORT_RESIDENTS,
               .constant = "IMPORT_RESIDENTS",
               .kind = K::CommandButton,
               .text = "Import CSV locatari",
               .x = 560,
               .y = 566,
               .width = 170,
               .height = 26,
               .callback = "btImportResidents",
               .follow = MOVE_RIGHT});
  c.push_back({.id = EXPORT_RESIDENTS,
               .constant = "EXPORT_RESIDENTS",
               .kind = K::CommandButton,
               .text = "Export CSV locatari",
               .x = 745,
               .y = 566,
               .width = 170,
               .height = 26,
               .callback = "btExportResidents",
               .follow = MOVE_RIGHT});
  c.push_back({.id = IMPORT_CODES,
               .constant = "IMPORT_CODES",
               .kind = K::CommandButton,
               .text = "Import CSV coduri",
               .x = 560,
               .y = 600,
               .width = 170,
               .height = 26,
               .callback = "btImportCodes",
               .follow = MOVE_RIGHT});
  c.push_back({.id = EXPORT_CODES,
               .constant = "EXPORT_CODES",
               .kind = K::CommandButton,
               .text = "Export CSV coduri",
               .x = 745,
               .y = 600,
               .width = 170,
               .height = 26,
               .callback = "btExportCodes",
               .follow = MOVE_RIGHT});
  // Beside the tables' counts: where the last save went, or why a typed value
  // was refused.
  c.push_back({.id = STATUS_LINE,
               .constant = "STATUS_LINE",
               .kind = K::TextMessage,
               .text = "",
               .x = 545,
               .y = kCountTop,
               .width = 385,
               .height = 18,
               .follow = MOVE_RIGHT | MOVE_DOWN});
  // Offered while the connected panel is of the database's model and no
  // transfer runs; the program undims it.
  c.push_back({.id = SEND_TO_PANEL,
               .constant = "SEND_TO_PANEL",
               .kind = K::CommandButton,
               .text = "Trimite in panou",
               .x = 545,
               .y = 12,
               .width = 130,
               .height = 26,
               .callback = "btSendFromEditor",
               .dimmed = true,
               .follow = MOVE_RIGHT});
  return c;
}

}  // namespace

namespace baza_date {
const std::array<int, kCellCount>& cell_ctrls = TheCells().ctrls;
}

const PanelDef& EditorWindowDef() {
  static const PanelDef def{.number = BAZA_DATE,
                            .constant = "BAZA_DATE",
                            .title = "Gestionare Baza de date",
                            .width = 942,
                            .height = 678,
                            .callback = "BazaDate_CB",
                            .controls = Controls(),
                            .resizable = true,
                            .closeKeys = "Ctrl+W",
                            .shortcuts = {{"F1", "btAjutor"}, {"Ctrl+S", "saveCurrentCB"}},
                            .dropCallback = "fileDropCB"};
  return def;
}

}  // namespace ui
