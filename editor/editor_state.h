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
//   SetModified        the one writer of g_editor.modified

#include <optional>

#include "db/panel_image.h"
#include "protocol/messages.h"

struct EditorState {
  PanelModel model = MODEL_NONE;  // of the database in the editor
  int modified = 0;               // changed since it was created, opened or saved: set
                                  // only through SetModified
  int editor_panel = 0;           // the model dialog while it is open, then the editor window
  // The parameters as the opened file holds them (none for a new database):
  // a parameter that the model dims is saved back from here, unchanged.
  std::optional<PanelParameters> file_parameters;
};

extern EditorState g_editor;

enum class EditorWay { NewDatabase, OpenedFile };

const char* ModelLineText(EditorWay way, PanelModel model);
void OpenEditorWindow(PanelModel model, EditorWay way);
void DimKestrinSet(int panel);
void CloseEditorWindow();
void ResetLoadedFileDisplay();
// Every change of the unsaved mark comes through here.
void SetModified(bool modified);
