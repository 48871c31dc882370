#pragma once
// Undo and redo of every change the editor makes. After each change the
// editor's whole content is kept as a snapshot; undo and redo bring the
// controls back to the neighbouring snapshot, writing only what differs. The
// snapshot of the last save (or of the open or new database) is the clean
// one: reaching it again clears the unsaved mark.
//
//   UndoHistory         the snapshots in order, the present one and the clean one
//   StartEditorHistory  a history whose one, clean, state is what the editor shows now
//   StartUnsavedEditorHistory  the same with no clean state: a database not yet in a file
//   EditorChanged       after a change: a step of its own, the unsaved mark, the duplicate marks
//   KeepEditorContent   the controls changed without a step (the rows a save fills in)
//   EditorSaved         what the editor shows now is saved
//   UndoStep / RedoStep one step back or forward; false when there is none
//   UndoKeyPress        Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z on the editor window; 1 when taken

#include <cstddef>
#include <vector>

#include "editor/editor_snapshot.h"

class UndoHistory {
 public:
  static constexpr std::size_t kMaxSteps = 500;  // the oldest steps go first

  void Reset(EditorSnapshot start);
  // False (nothing kept) when next equals the present state; the steps that
  // could have been redone are dropped.
  bool Push(EditorSnapshot next);
  void ReplacePresent(EditorSnapshot now);
  bool Undo();  // false at the oldest state
  bool Redo();  // false at the newest
  void MarkClean() { clean_ = at_; }
  void ForgetClean() { clean_ = kNoClean; }  // no state of it is saved anywhere
  bool Clean() const { return clean_ == at_; }
  const EditorSnapshot& Present() const { return states_[at_]; }

 private:
  static constexpr std::size_t kNoClean = static_cast<std::size_t>(-1);
  std::vector<EditorSnapshot> states_{1};
  std::size_t at_ = 0;
  std::size_t clean_ = 0;  // kNoClean once the saved state has been dropped
};

void StartEditorHistory(int panel);
// As StartEditorHistory, for a database that no file holds: every state of it
// is unsaved until it is saved.
void StartUnsavedEditorHistory(int panel);
void EditorChanged(int panel);
void KeepEditorContent(int panel);
void EditorSaved();
bool UndoStep(int panel);
bool RedoStep(int panel);
int UndoKeyPress(int panel, int eventData2);
