/*
 * Keeps the states in a vector, with at_ as the index of the present state and clean_ as the index
 * of the saved one, so Clean() compares two indexes. Undo and redo only move at_.
 */
#include "editor/document.h"

void UndoHistory::Reset(EditorSnapshot start) {
  states_.assign(1, std::move(start));
  at_ = clean_ = 0;
}

bool UndoHistory::Push(EditorSnapshot next) {
  if (next == states_[at_]) return false;
  states_.resize(at_ + 1);
  // A saved state among the redo steps being dropped is lost, so Clean can no longer become true.
  if (clean_ != kNoClean && clean_ > at_) clean_ = kNoClean;
  states_.push_back(std::move(next));
  ++at_;
  if (states_.size() > kMaxSteps + 1) {
    states_.erase(states_.begin());
    --at_;
    // Erasing the oldest state shifts every index down one; a clean index of 0 pointed at the
    // erased state and becomes kNoClean.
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

UndoHistory& EditorHistory() {
  static UndoHistory history;
  return history;
}

const EditorSnapshot& EditorDocument() { return EditorHistory().Present(); }
