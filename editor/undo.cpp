#include "editor/undo.h"

#include "editor/duplicate_marks.h"
#include "editor/editor_image.h"
#include "editor/editor_state.h"
#include "editor/find.h"
#include "platform/platform.h"

using namespace ui::baza_date;

// ---- the editor's controls ---------------------------------------------------------

namespace {

// The one writer of `modified`: it says whether the present state is saved.
void ShowUnsavedMark() {
  g_editor.modified = EditorHistory().Clean() ? 0 : 1;
  ShowEditorTitle();
}

// What the editor says about its content follows every change of it.
void ShowMarks(int panel) {
  ShowUnsavedMark();
  MarkDuplicates(panel, EditorHistory().Present());
  ShowFindCount(panel);
}

// The present document replaced without a step, the controls following it.
void ReviseDocument(int panel, EditorSnapshot revised) {
  if (revised == EditorHistory().Present()) return;
  const EditorSnapshot from = EditorHistory().Present();
  EditorHistory().ReplacePresent(std::move(revised));
  ShowSnapshot(panel, from, EditorHistory().Present());
  MarkDuplicates(panel, EditorHistory().Present());
}

}  // namespace

void StartEditorHistory(int panel, const EditorSnapshot& document, bool saved) {
  ShowSnapshot(panel, CaptureEditor(panel), document);
  EditorHistory().Reset(document);
  if (!saved) EditorHistory().ForgetClean();
  ShowMarks(panel);
}

// Every value the program puts into the controls comes from the document, so
// they differ only where something wrote them without telling the editor;
// what the window shows is what is saved.
const EditorSnapshot& DocumentAsShown(int panel) {
  EditorSnapshot shown = CaptureEditor(panel);
  if (shown != EditorHistory().Present()) {
    EditorHistory().ReplacePresent(std::move(shown));
    MarkDuplicates(panel, EditorHistory().Present());
  }
  return EditorHistory().Present();
}

void EditorChanged(int panel) {
  EditorHistory().Push(CaptureEditor(panel));
  ShowMarks(panel);
}

void EditorChanged(int panel, const std::function<void(EditorSnapshot&)>& keep) {
  const EditorSnapshot shown = CaptureEditor(panel);
  EditorSnapshot next = shown;
  keep(next);
  EditorHistory().Push(std::move(next));
  ShowSnapshot(panel, shown, EditorHistory().Present());
  ShowMarks(panel);
}

void ChangeDocument(int panel, EditorSnapshot next) {
  const EditorSnapshot from = EditorHistory().Present();
  if (!EditorHistory().Push(std::move(next))) return;
  ShowSnapshot(panel, from, EditorHistory().Present());
  ShowMarks(panel);
}

const EditorSnapshot& DocumentToSave(int panel) {
  ReviseDocument(panel, WithResidentRowsFilled(EditorDocument()));
  return EditorHistory().Present();
}

void EditorSaved() {
  EditorHistory().MarkClean();
  ShowUnsavedMark();
}

void MarkUnsaved() {
  EditorHistory().ForgetClean();
  ShowUnsavedMark();
}

void EndEditorHistory() {
  EditorHistory().Reset({});
  ShowUnsavedMark();
}

bool UndoStep(int panel) {
  const EditorSnapshot& from = EditorHistory().Present();
  if (!EditorHistory().Undo()) return false;
  ShowSnapshot(panel, from, EditorHistory().Present());
  ShowMarks(panel);
  return true;
}

bool RedoStep(int panel) {
  const EditorSnapshot& from = EditorHistory().Present();
  if (!EditorHistory().Redo()) return false;
  ShowSnapshot(panel, from, EditorHistory().Present());
  ShowMarks(panel);
  return true;
}

// While a table cell's text is being typed, its own editor undoes the typing;
// in "Cauta" the box undoes what was typed there. The database's undo acts
// from the tables, the grid and the parameters.
int UndoKeyPress(int panel, int eventData2) {
  const int chord = GetKeyPressEventChord(eventData2);
  const bool undo = chord == 'Z';
  const bool redo = chord == 'Y' || chord == ('Z' | KEY_CHORD_SHIFT);
  if (!undo && !redo) return 0;
  int active = 0;
  GetActiveCtrl(panel, &active);
  if (active == FIND_TEXT || TableRunState(panel, TABLE) == VAL_EDIT_STATE ||
      TableRunState(panel, LISTA_TAG) == VAL_EDIT_STATE)
    return 0;
  if (undo)
    UndoStep(panel);
  else
    RedoStep(panel);
  return 1;
}
