// receiveCB: the chunk rule and the outcome of ServeChunk, applied through the
// platform. The decisions themselves are in receive_rules.cpp.
#include "transfer/receive.h"

#include <vector>

#include "link/panel_port.h"
#include "platform/platform.h"
#include "protocol/receive_rules.h"
#include "transfer/link_record.h"
#include "transfer/transfer_job.h"
#include "ui/main_panel.h"
#include "ui/talvorn_ui.h"

namespace {

// The panel's next request goes out first: it waits for nothing the window shows.
void Apply(const ReceiveOutcome& out) {
  for (const auto& bytes : out.writes) WriteAll(g_link.com_port, bytes);
  if (out.status_text) SetCtrlVal(main_panel, ui::panel::COM_STATUS, out.status_text);
  if (out.show_progress) ShowProgress();
  if (out.transfer_ended) SetCtrlVal(main_panel, ui::panel::NUMERICSLIDE, 0.0);
  // A job gives the save back itself, once the whole job has ended.
  if (out.undim_save && !JobRunning())
    SetCtrlAttribute(main_panel, ui::panel::SAVE_DB, ATTR_DIMMED, 0);
}

}  // namespace

void receiveCB(int, int, void*) {
  const int port = g_link.com_port;
  const std::vector<std::uint8_t> chunk = ComRdWaiting(port);
  const ReceiveOutcome out = ServeChunk(g_link, chunk);
  // The queue is discarded before anything is written, so that an answer to
  // what we write cannot be thrown away with it.
  if (out.flush_input) FlushInQ(port);
  Apply(out);
  if (out.show_progress) ShowJobProgress();
  // The job's next transfer starts here, without waiting for anything else.
  if (out.transfer_ended) OnTransferEnded(out.line_form_lost);
  // So does a job's first, once the poll it waited for has been answered.
  if (out.status_text) StartAwaitedTransfer();
}
