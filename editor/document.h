#pragma once
// The editor's document is the present state of its undo history: every
// change is a new state, and undo and redo move between them. What reads the
// document (find, the checks, the export) needs only this; changing it and
// showing it is undo.h's.
//
//   UndoHistory     the documents in order, the present one and the clean (saved) one
//   EditorHistory   the editor's one history
//   EditorDocument  its present state: the document, as the last change left it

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

UndoHistory& EditorHistory();
const EditorSnapshot& EditorDocument();
