#pragma once
// A transfer as the user asked for it: one read, or a write with its checks
// around it. A send is up to three transfers chained without a pause: a backup
// read of the panel (saved as a .mss file in the backup folder), the write, and
// a read-back compared with what was written; an erase is the backup and the
// write. While a job runs it is the only one: every command that could start
// another transfer, change the data being written or reset the link is dimmed,
// and "Opreste" (or Escape) may stop it. A line of its own beside the progress
// says what runs, how far it is and how it ended.
//
// Its decisions and texts, without a window: transfer/job_rules.h. The job
// itself needs no window either: it tells what happens as JobEvents, which
// the main window shows (job_presenter.h) and a test may record.
// Applied (transfer_job.cpp):
//   JobEvent / SetJobPresenter   what the job tells, and who is told
//   StartJob / JobRunning (TransferRunning: link_record.h)
//   AwaitingPoll / StartAwaitedTransfer   a job that waits for a poll's answer
//   OnChunkServed          receiveCB's part (OnTransferEnded, ShowJobProgress)
//   AbandonTransfer        the watchdog's: the panel stopped answering
//   StopQuestion / StopTransfer   "Opreste" or Escape: what to ask first, and the stop
//   StopTransferForExit    the program ends without questions
//   CloseQuestion          panelCB's: the question to ask before closing, or ""
//   RecordClosedJob        panelCB's: the history told of a job cut by the close

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "protocol/image_compare.h"
#include "transfer/backup_name.h"
#include "transfer/job_rules.h"
#include "transfer/link_record.h"

// What happened, in the order it happened. A box is shown before the job goes
// on: the presenter returns once the user has closed it.
struct JobEvent {
  enum class Kind {
    STARTED,         // the job holds the link: nothing may disturb it until ENDED
    LINE,            // text: the job's line now
    BOX,             // title and text: a box for the user
    READ_STARTED,    // a read fills the receive buffer: nothing of it is offered for saving
    PANEL_SILENT,    // the panel stopped answering: no command may start until it answers
    GIVEN_UP,        // the transfer is given up (Abandon): no progress, no panel
    FILE_WITHDRAWN,  // a send ended well: a file must be loaded again before the next
    ENDED,           // text: the job's last line; the job holds nothing any more
    READ_OFFERED,    // after ENDED: the read is complete and may be saved
  };
  Kind kind;
  std::string title;
  std::string text;
};
using JobPresenter = void (*)(const JobEvent&);
// The one told of every event (the program's: PresentJobInMainWindow); nullptr: none.
void SetJobPresenter(JobPresenter presenter);

bool JobRunning();
// Starts `command`'s job with the `checks` the user chose: the first
// transfer's opening bytes go out after the input queue is discarded. False
// (with the "Panou neconectat" box, nothing started) when they cannot be
// written: the adapter is gone. While a poll is on its way, its answer would
// meet the first request and be taken for the transfer's: the job then waits
// (locked, no further poll) until the answer is in or the poll has timed out,
// and only then starts its first transfer. `recorded_as`: what the history
// calls it, when not the command's own name (a restore).
bool StartJob(PanelCommand command, TransferChecks checks,
              std::optional<HistoryCommand> recorded_as = std::nullopt);
// The job waits for the answer to a poll before its first transfer.
bool AwaitingPoll();
// receiveCB once the poll's answer is in (the panel is asked again whether it
// is ready), the watchdog's tick when it did not come: the first transfer starts.
void StartAwaitedTransfer();
// receiveCB's part, after a chunk was served on the link: the job's progress,
// its next transfer once one ended (at once, without waiting for anything
// else), and its first once the poll it waited for has been answered.
void OnChunkServed(const ReceiveOutcome& out);
// The running transfer ended (out.transfer_ended); the job goes on with its
// next transfer at once, or ends.
void OnTransferEnded(bool line_form_lost);
void ShowJobProgress();
void AbandonTransfer();
// What to ask before the running job is stopped ("" when nothing: only a
// write, which leaves the panel half written, asks).
std::string StopQuestion();
void StopTransfer();
// The program is ending without questions (SIGTERM, SIGHUP): a running job is
// stopped as "Opreste" stops it, without asking. The job's last line ("" when
// none ran), which names the backup.
std::string StopTransferForExit();
std::string CloseQuestion();
// The window closes during a job: the history says where it stopped, so that
// a panel left half written is known as such.
void RecordClosedJob();
