/*
 * Holds the process's single EditorState and the window work that creating and opening a database
 * share. OpenEditorWindow stores the path, loads the editor panel into g_editor.editor_panel,
 * titles it, clears file_parameters, installs the character filter, swaps the main window for the
 * editor, dims the Kestrin set and writes the model line. CloseEditorWindow reverses the swap and
 * zeroes the handle. The title is rebuilt from file_path and modified each time ShowEditorTitle
 * runs.
 */
#include "editor/editor_state.h"

#include "db/charset.h"
#include "db/utf8_path.h"
#include "platform/platform.h"
#include "ui/main_panel.h"
#include "ui/talvorn_ui.h"

EditorState g_editor;

namespace {

// Only the last path component, taken through the platform path type and converted back to UTF-8.
std::string FileNameOf(const std::string& path) {
  return Utf8FromPath(PathFromUtf8(path).filename());
}

}  // namespace

std::string EditorTitle(const std::string& file_path, int modified) {
  const std::string name = file_path.empty() ? kNewDatabaseName : FileNameOf(file_path);
  // For example, "/x/bloc.mss" while modified gives "Gestionare Baza de date - *bloc.mss", and an
  // empty path gives "... - baza de date noua".
  return std::string(kEditorTitle) + " - " + (modified ? "*" : "") + name;
}

std::string EditedFileName() { return FileNameOf(g_editor.file_path); }

void ShowEditorTitle() {
  SetPanelAttribute(g_editor.editor_panel, ATTR_TITLE,
                    EditorTitle(g_editor.file_path, g_editor.modified));
}

// Any model other than Kestrin, MODEL_NONE included, gets the Morvane wording.
const char* ModelLineText(EditorWay way, PanelModel model) {
  const bool kestrin = model == MODEL_KESTRIN;
  if (way == EditorWay::NewDatabase)
    return kestrin ? "Panou de bloc Kestrin" : "Panou de bloc Morvane";
  return kestrin ? "Model panou: Bloc Kestrin" : "Model panou: Bloc Morvane";
}

// Only dims the controls and never undims them; each editor is a freshly loaded panel.
void DimKestrinSet(int panel) {
  using namespace ui::baza_date;
  SetCtrlAttribute(panel, TABLE, ATTR_DIMMED, 1);
  SetCtrlAttribute(panel, NEW_INH, ATTR_DIMMED, 1);
  SetCtrlAttribute(panel, IMPORT_RESIDENTS, ATTR_DIMMED, 1);
  SetCtrlAttribute(panel, EXPORT_RESIDENTS, ATTR_DIMMED, 1);
  for (int control : cell_ctrls) SetCtrlAttribute(panel, control, ATTR_DIMMED, 1);
  for (const ParameterDef& p : kParameterDefs)
    if (p.kestrin_dims) SetCtrlAttribute(panel, p.control, ATTR_DIMMED, 1);
}

namespace {

// Names and cells refuse a character without a byte in the panel's set, typed
// or pasted, rather than lose it at the save.
bool PanelCanStore(char32_t c) { return ByteOfCodePoint(c).has_value(); }

}  // namespace

void OpenEditorWindow(PanelModel model, EditorWay way, const std::string& file_path) {
  // Set before ShowEditorTitle so the title names the file; file_parameters is cleared below, so a
  // file's parameters have to be stored after this call.
  g_editor.file_path = file_path;
  g_editor.editor_panel = LoadPanel(0, ui::kResource, ui::BAZA_DATE);
  ShowEditorTitle();
  g_editor.file_parameters.reset();
  SetCharacterFilter(g_editor.editor_panel, ui::baza_date::TABLE, PanelCanStore);
  for (int control : ui::baza_date::cell_ctrls)
    SetCharacterFilter(g_editor.editor_panel, control, PanelCanStore);
  DisplayPanel(g_editor.editor_panel);
  HidePanel(main_panel);
  if (model == MODEL_KESTRIN) DimKestrinSet(g_editor.editor_panel);
  SetCtrlVal(g_editor.editor_panel, ui::baza_date::TEXT_PANEL_TYPE, ModelLineText(way, model));
}

void CloseEditorWindow() {
  DiscardPanel(g_editor.editor_panel);
  // Zero means that neither the editor nor the model dialog is loaded; btNewDB discards a panel
  // only when this is above 0.
  g_editor.editor_panel = 0;
  DisplayPanel(main_panel);
}

// Clears the main window's loaded-file labels and dims SEND_DB.
void ResetLoadedFileDisplay() {
  SetCtrlVal(main_panel, ui::panel::LOAD_TYPE, "Panel Type:");
  SetCtrlAttribute(main_panel, ui::panel::SEND_DB, ATTR_DIMMED, 1);
  SetCtrlVal(main_panel, ui::panel::LOAD_PATH, "");
}

int TableRunState(int panel, int control) {
  // The default stays if the attribute is not written, so an unanswerable table reads as being
  // edited.
  int state = VAL_EDIT_STATE;
  GetCtrlAttribute(panel, control, ATTR_TABLE_RUN_STATE, &state);
  return state;
}
