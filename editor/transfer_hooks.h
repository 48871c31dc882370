#pragma once
// What the editor needs to know of the panel's link, which it may not reach by
// itself: the program (app/) fills this table when it installs the windows.
// Unfilled, no transfer runs and a save has no link to reset.
//
//   EditorTransferHooks   the table: whether a transfer runs, and the link's reset
//   SetEditorTransferHooks  the program's side: fill it
//   TransferRunsNow       a transfer or a job runs: the editor does not open over it
//   ResetLinkAfterSave    a database file was saved: the link forgets the panel's mode

struct EditorTransferHooks {
  bool (*transfer_running)() = nullptr;
  void (*reset_link)(bool clear_model) = nullptr;
};

void SetEditorTransferHooks(const EditorTransferHooks& hooks);
bool TransferRunsNow();
void ResetLinkAfterSave();
