// The transfer commands, applied through the platform. Whether one may start
// (RefusalOf) and the transfers it starts are in transfer_job.h.
#include "transfer/panel_commands.h"

#include "platform/platform.h"
#include "transfer/job_presenter.h"
#include "transfer/transfer_job.h"

namespace {

bool LoadedFileChanged() {
  const LoadedFile& loaded = Link().State().loaded;
  long long size = 0, modified = 0;
  return GetFileStamp(loaded.path, &size, &modified) != PLAT_OK || size != loaded.size ||
         modified != loaded.modified_ms;
}

// Shows the refusal, if there is one; true when the command may go ahead.
// While a transfer runs the commands are dimmed; should one come through all
// the same, it is ignored.
bool Ready(PanelCommand command) {
  if (TransferRunning()) return false;
  const std::optional<Refusal> refusal = RefusalOf(command, Link().State());
  if (refusal) MessagePopup(refusal->title, refusal->text.c_str());
  return !refusal;
}

}  // namespace

int btReadDatabase(int, int, int event, void*, int, int) {
  if (event == EVENT_COMMIT && Ready(PanelCommand::READ))
    StartJob(PanelCommand::READ, CurrentChecks());
  return 0;
}

int btErasePanel(int, int, int event, void*, int, int) {
  if (event != EVENT_COMMIT || !Ready(PanelCommand::ERASE)) return 0;
  // Asked before anything is sent, the backup read included.
  if (!CautiousConfirmPopup("Atentie", EraseQuestionText(CurrentChecks().backup).c_str())) return 0;
  // The panel may have left programming mode while the question was open.
  if (Ready(PanelCommand::ERASE)) StartJob(PanelCommand::ERASE, CurrentChecks());
  return 0;
}

int btSendDatabase(int, int, int event, void*, int, int) {
  if (event != EVENT_COMMIT || !Ready(PanelCommand::SEND)) return 0;
  // What goes out is the file as it was loaded; a newer version on disk would
  // otherwise be believed sent.
  if (LoadedFileChanged() &&
      !CautiousConfirmPopup("Atentie", ChangedFileQuestionText(Link().State().loaded.path).c_str()))
    return 0;
  if (Ready(PanelCommand::SEND)) StartJob(PanelCommand::SEND, CurrentChecks());
  return 0;
}
