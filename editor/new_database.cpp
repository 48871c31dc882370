#include "editor/new_database.h"

#include "editor/editor_image.h"
#include "editor/editor_state.h"
#include "editor/undo.h"
#include "platform/platform.h"
#include "ui/talvorn_ui.h"

namespace {

// The dialog is discarded before the editor opens; a discarded window gets no
// more events, so the focus it loses on the way cannot close anything again.
void NewDatabase(PanelModel model) {
  g_editor.model = model;
  DiscardPanel(g_editor.editor_panel);
  OpenEditorWindow(model, EditorWay::NewDatabase);
  StartEditorHistory(g_editor.editor_panel, BlankDocument(), true);
}

}  // namespace

int btNewDB(int, int, int event, void*, int, int) {
  if (event != EVENT_COMMIT) return 0;
  // Only the model dialog can be loaded while the main window takes commands.
  if (g_editor.editor_panel > 0) DiscardPanel(g_editor.editor_panel);
  g_editor.editor_panel = LoadPanel(0, ui::kResource, ui::PANEL_TYPE);
  DisplayPanel(g_editor.editor_panel);
  return 0;
}

int ctrlKestrinType(int, int, int event, void*, int, int) {
  if (event == EVENT_COMMIT) NewDatabase(MODEL_KESTRIN);
  return 0;
}

int ctrlMorvaneType(int, int, int event, void*, int, int) {
  if (event == EVENT_COMMIT) NewDatabase(MODEL_MORVANE);
  return 0;
}

// The close box does nothing: the dialog goes by Escape, by losing the focus,
// or by a model choice.
int SelectPanelCB(int panel, int event, void*, int, int eventData2) {
  if (panel != g_editor.editor_panel) return 0;
  const bool escape =
      event == EVENT_KEYPRESS && GetKeyPressEventVirtualKey(eventData2) == VKEY_ESCAPE;
  if (escape || event == EVENT_LOST_FOCUS) CloseEditorWindow();
  return 0;
}
