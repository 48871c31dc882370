#pragma once
// The editor's own record and what creating and opening a database share: the
// editor window with its model line and, for Kestrin, the dimmed controls.
//
//   g_editor           the record, one per process
//   EditorWay          how the database came into the editor: new, or opened from a file
//   ModelLineText      the text of the model line TEXT_PANEL_TYPE for a way in and a model
//   OpenEditorWindow   a fresh editor window for a model: shown, main window hidden; names
//                      and cells take only characters of the panel's set
//   DimKestrinSet      dims the controls that a Kestrin database does not use
//   CloseEditorWindow  discards the editor (or the model dialog) and shows the main window
//   ResetLoadedFileDisplay  the main window forgets the loaded file's display and "Trimite"
//   ShowEditorTitle    the editor's title as `modified` and the file's path say
//   EditorTitle        the editor's title: its name, the file's name (or that the database
//                      is new) and a mark while there are unsaved changes
//   TableRunState      whether a table's cell text is being typed (VAL_EDIT_STATE) or not

#include <optional>
#include <string>

#include "db/panel_image.h"
#include "protocol/messages.h"

struct EditorState {
  PanelModel model = MODEL_NONE;  // of the database in the editor
  int modified = 0;               // changed since it was created, opened or saved: the
                                  // undo history's mark (undo.h), written by it alone
  int editor_panel = 0;           // the model dialog while it is open, then the editor window
  // The parameters as the opened file holds them (none for a new database):
  // a parameter that the model dims is saved back from here, unchanged.
  std::optional<PanelParameters> file_parameters;
  std::string file_path;  // where the database was opened or last saved; "" when new
};

extern EditorState g_editor;

enum class EditorWay { NewDatabase, OpenedFile };

const char* ModelLineText(EditorWay way, PanelModel model);
// file_path: the opened file ("" for a new database).
void OpenEditorWindow(PanelModel model, EditorWay way, const std::string& file_path = "");
void DimKestrinSet(int panel);
void CloseEditorWindow();
void ResetLoadedFileDisplay();
void ShowEditorTitle();

inline constexpr char kEditorTitle[] = "Gestionare Baza de date";
inline constexpr char kNewDatabaseName[] = "baza de date noua";
// "Gestionare Baza de date - bloc.mss", with "*" before the name while modified.
std::string EditorTitle(const std::string& file_path, int modified);

// The name of the file being edited, "" for a new database: what the save
// dialogs suggest, never the last file some other command touched.
std::string EditedFileName();

// VAL_SELECT_STATE, or VAL_EDIT_STATE while a cell's text is being typed; also
// VAL_EDIT_STATE when the table cannot be asked, so that nothing acts on it then.
int TableRunState(int panel, int control);
