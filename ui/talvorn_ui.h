#pragma once
// Panel numbers of the program's windows and the constants of their controls.
// Each window numbers its controls from 2 upward in definition order; controls
// of different windows share names (SAVE_DB, TEXTMSG, ...), so each window has
// a scope of its own: ui::panel for the main window PANEL, ui::baza_date for
// the database editor BAZA_DATE, ui::panel_type for the model choice PANEL_TYPE.

#include <array>

namespace ui {

inline constexpr const char* kResource = "TALVORN.uir";

inline constexpr int BAZA_DATE = 1;   // database editor
inline constexpr int PANEL = 2;       // main window
inline constexpr int PANEL_TYPE = 3;  // model choice for a new database

namespace panel {
enum : int {
  SAVE_DB = 2,
  OPEN_DB,
  NEW_DB,
  ERASE_PANEL,
  READ_DB,
  SEND_DB,
  HELP,
  LOAD_DB,
  NUMERICSLIDE,
  COM_STATUS,
  NUMERIC,
  TEXTMSG_6,
  TEXTMSG,
  DECORATION_4,
  DECORATION_2,
  TEXTMSG_2,
  TIMER,
  PICTURE,
  LOAD_TYPE,
  DECORATION_3,
  DECORATION,
  LOAD_PATH,
  PICTURE_3,
  // What the running transfer does and how it ended, stopping it, and the
  // checks around a write (remembered settings).
  TRANSFER_TEXT,
  CANCEL_TRANSFER,
  BACKUP_FIRST,
  VERIFY_AFTER,
  // "Citeste" reads twice and compares (remembered setting).
  CONFIRM_READ,
  // "Deschide in editor": the database just read, into the editor as a new one.
  OPEN_RECEIVED,
  // "Istoric": the transfers of the window and the tool, by building.
  HISTORY,
};
}  // namespace panel

namespace baza_date {
enum : int {
  NEW_INH = 2,
  SAVE_DB,
  TABLE,
  NUMERIC_ACCESS,
  NUMERIC_ADD_TIME,
  NUMERIC_ADV_TIME,
  NUMERIC_PANEL_ADDRESS,
  LISTA_TAG,
  DECORATION,
  TEXTMSG,
  PICTURE,
  DECORATION_2,
  TEXT_PANEL_TYPE,
  // The 96 character cells STRING, STRING_2 ... STRING_96 follow here in the
  // definition's own order; the program reaches them only through cell_ctrls.
  FIRST_CELL_CTRL,
  TEXTMSG_2 = FIRST_CELL_CTRL + 96,
  DECORATION_3,
  TEXTMSG_3,
  RESIDENT_COUNT,  // "12 / 255" under the resident table
  CODE_COUNT,      // "3 / 1000" under the code table
  FIND_TEXT,       // "Cauta": a text or number in names, apartment numbers and codes
  FIND_NEXT,       // "Urmatorul"
  FIND_PREVIOUS,   // "Anteriorul"
  FIND_RESULT,     // which match of how many, or that there is none
  IMPORT_RESIDENTS,
  EXPORT_RESIDENTS,
  IMPORT_CODES,
  EXPORT_CODES,
  STATUS_LINE,    // what the last save did, or why a typed value was refused
  SEND_TO_PANEL,  // "Trimite in panou": the editor's database into the connected panel
  VERIFY,         // "Verifica": the database's problems, with a jump to each
};

// The apartment column takes 0 to this when typed; a larger number from a file
// (the field holds 16 bits) is shown and saved as stored.
inline constexpr long long kMaxTypedApartment = 255;

inline constexpr int kCellCount = 96;
inline constexpr int kAddressCells = 32;  // cells 0 to 31; 32 to 95 hold the advertisement text

// Entry k is the control of cell k (STRING for k = 0, STRING_<k+1> otherwise):
// the only link between a cell index and a control. Made by the same loop that
// defines the cells (editor_window.cpp).
extern const std::array<int, kCellCount>& cell_ctrls;

// The four parameters in the order of the image's fields (lock time, panel
// address, address time, advertisement time): their controls take and show
// these ranges, and a file's value outside one is brought to its nearest
// bound. A Kestrin panel has no use for the ones it dims: a database of it
// keeps them as its file holds them.
struct ParameterDef {
  int control;
  const char* label;
  int initial, minimum, maximum;
  bool kestrin_dims;
};
inline constexpr std::array<ParameterDef, 4> kParameterDefs{{
    {NUMERIC_ACCESS, "Temporizare yala (secunde)", 5, 1, 20, false},
    {NUMERIC_PANEL_ADDRESS, "Adresa panoului", 1, 1, 4, true},
    {NUMERIC_ADD_TIME, "Timp ecran adresa (secunde)", 5, 1, 15, true},
    {NUMERIC_ADV_TIME, "Timp ecran reclama (secunde)", 5, 1, 15, true},
}};
}  // namespace baza_date

namespace panel_type {
enum : int {
  KESTRIN_PANEL = 2,
  MORVANE_PANEL,
  TEXTMSG,
};
}  // namespace panel_type

}  // namespace ui
