// The editor's view of the link, as the program gave it.
#include "editor/transfer_hooks.h"

namespace {

EditorTransferHooks g_hooks;

}  // namespace

void SetEditorTransferHooks(const EditorTransferHooks& hooks) { g_hooks = hooks; }

bool TransferRunsNow() { return g_hooks.transfer_running && g_hooks.transfer_running(); }

void ResetLinkAfterSave() {
  if (g_hooks.reset_link) g_hooks.reset_link(false);
}
