#pragma once
// Panel numbers of the program's windows and the constants of their controls.
// Each window numbers its controls from 2 upward in definition order; controls
// of different windows share names (SAVE_DB, TEXTMSG, ...), so each window has
// a scope of its own: ui::panel for the main window PANEL.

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
};
}  // namespace panel

}  // namespace ui
