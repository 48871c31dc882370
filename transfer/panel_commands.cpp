// The transfer commands, applied through the platform. Their decisions are in
// panel_command_rules.cpp; the transfers they start, in transfer_job.cpp.
#include "transfer/panel_commands.h"

#include "platform/platform.h"
#include "transfer/transfer_job.h"

namespace {

// Shows the refusal, if there is one; true when the command may go ahead.
// While a transfer runs the commands are dimmed; should one come through all
// the same, it is ignored.
bool Ready(PanelCommand command) {
  if (TransferRunning()) return false;
  const std::optional<Refusal> refusal = RefusalOf(command, g_link);
  if (refusal) MessagePopup(refusal->title, refusal->text);
  return !refusal;
}

}  // namespace

int btReadDatabase(int, int, int event, void*, int, int) {
  if (event == EVENT_COMMIT && Ready(PanelCommand::READ)) StartJob(PanelCommand::READ);
  return 0;
}

int btErasePanel(int, int, int event, void*, int, int) {
  if (event != EVENT_COMMIT || !Ready(PanelCommand::ERASE)) return 0;
  // Asked before anything is sent, the backup read included.
  if (!ConfirmPopup("Atentie", EraseQuestionText(CurrentChecks().backup).c_str())) return 0;
  // The panel may have left programming mode while the question was open.
  if (Ready(PanelCommand::ERASE)) StartJob(PanelCommand::ERASE);
  return 0;
}

int btSendDatabase(int, int, int event, void*, int, int) {
  if (event == EVENT_COMMIT && Ready(PanelCommand::SEND)) StartJob(PanelCommand::SEND);
  return 0;
}
