#include "editor/undo.h"

#include "editor/duplicate_marks.h"
#include "editor/editor_state.h"
#include "editor/find.h"
#include "platform/platform.h"

using namespace ui::baza_date;

// ---- the history -------------------------------------------------------------

void UndoHistory::Reset(EditorSnapshot start) {
  states_.assign(1, std::move(start));
  at_ = clean_ = 0;
}

bool UndoHistory::Push(EditorSnapshot next) {
  if (next == states_[at_]) return false;
  states_.resize(at_ + 1);
  if (clean_ != kNoClean && clean_ > at_) clean_ = kNoClean;
  states_.push_back(std::move(next));
  ++at_;
  if (states_.size() > kMaxSteps + 1) {
    states_.erase(states_.begin());
    --at_;
    clean_ = clean_ == 0 || clean_ == kNoClean ? kNoClean : clean_ - 1;
  }
  return true;
}

void UndoHistory::ReplacePresent(EditorSnapshot now) { states_[at_] = std::move(now); }

bool UndoHistory::Undo() {
  if (at_ == 0) return false;
  --at_;
  return true;
}

bool UndoHistory::Redo() {
  if (at_ + 1 >= states_.size()) return false;
  ++at_;
  return true;
}

// ---- the editor's controls ---------------------------------------------------------

namespace {

UndoHistory g_history;

// What the editor says about its content follows every change of it.
void ShowMarks(int panel) {
  SetModified(!g_history.Clean());
  MarkDuplicates(panel, g_history.Present());
  ShowFindCount(panel);
}

}  // namespace

void StartEditorHistory(int panel) {
  g_history.Reset(CaptureEditor(panel));
  ShowMarks(panel);
}

void StartUnsavedEditorHistory(int panel) {
  g_history.Reset(CaptureEditor(panel));
  g_history.ForgetClean();
  ShowMarks(panel);
}

void EditorChanged(int panel) {
  g_history.Push(CaptureEditor(panel));
  ShowMarks(panel);
}

void KeepEditorContent(int panel) {
  g_history.ReplacePresent(CaptureEditor(panel));
  MarkDuplicates(panel, g_history.Present());
}

void EditorSaved() {
  g_history.MarkClean();
  SetModified(false);
}

bool UndoStep(int panel) {
  const EditorSnapshot& from = g_history.Present();
  if (!g_history.Undo()) return false;
  ShowSnapshot(panel, from, g_history.Present());
  ShowMarks(panel);
  return true;
}

bool RedoStep(int panel) {
  const EditorSnapshot& from = g_history.Present();
  if (!g_history.Redo()) return false;
  ShowSnapshot(panel, from, g_history.Present());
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
