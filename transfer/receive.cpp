// receiveCB: a chunk served on the program's link, its outcome shown on the
// main window. The decisions themselves are in receive_rules.cpp.
#include "transfer/receive.h"

#include "platform/platform.h"
#include "transfer/link_record.h"
#include "transfer/transfer_job.h"
#include "ui/main_panel.h"
#include "ui/talvorn_ui.h"

namespace {

// The panel's next request has gone out first: it waits for nothing the window shows.
void Apply(const ReceiveOutcome& out) {
  if (out.status_text) SetCtrlVal(main_panel, ui::panel::COM_STATUS, out.status_text);
  if (out.show_progress) ShowProgress(Link().State().block_count);
  if (out.transfer_ended) SetCtrlVal(main_panel, ui::panel::NUMERICSLIDE, 0.0);
  // A job gives the save back itself, once the whole job has ended.
  if (out.undim_save && !JobRunning())
    SetCtrlAttribute(main_panel, ui::panel::SAVE_DB, ATTR_DIMMED, 0);
}

}  // namespace

void receiveCB(int, int, void*) {
  const ReceiveOutcome out = Link().ServeWaiting().outcome;
  Apply(out);
  OnChunkServed(out);
}
