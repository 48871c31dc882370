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
// Its decisions and texts, without a window: transfer/job_rules.h.
// Applied (transfer_job.cpp):
//   StartJob / JobRunning (TransferRunning: link_record.h)
//   AwaitingPoll / StartAwaitedTransfer   a job that waits for a poll's answer
//   OnTransferEnded / ShowJobProgress   receiveCB's part
//   AbandonTransfer        the watchdog's: the panel stopped answering
//   StopTransfer           "Opreste" or Escape
//   StopTransferForExit    the program ends without questions
//   CloseQuestion          panelCB's: the question to ask before closing, or ""
//   RecordClosedJob        panelCB's: the history told of a job cut by the close
//   CurrentChecks / ReadTransferChecks / ShowTransferChecks   the backup, verify and confirm
//   settings btCancelTransfer / BackupCheckCB / VerifyCheckCB / ConfirmReadCB   the controls'
//   callbacks

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "protocol/image_compare.h"
#include "transfer/backup_name.h"
#include "transfer/job_rules.h"
#include "transfer/link_record.h"

bool JobRunning();
// Starts `command`'s job: the first transfer's opening bytes go out after the
// input queue is discarded. False (with the "Panou neconectat" box, nothing
// started) when they cannot be written: the adapter is gone. While a poll is
// on its way, its answer would meet the first request and be taken for the
// transfer's: the job then waits (dimmed, no further poll) until the answer is
// in or the poll has timed out, and only then starts its first transfer.
// `recorded_as`: what the history calls it, when not the command's own name (a restore).
bool StartJob(PanelCommand command, std::optional<HistoryCommand> recorded_as = std::nullopt);
// The job waits for the answer to a poll before its first transfer.
bool AwaitingPoll();
// receiveCB once the poll's answer is in (the panel is asked again whether it
// is ready), the watchdog's tick when it did not come: the first transfer starts.
void StartAwaitedTransfer();
// receiveCB: the running transfer ended (out.transfer_ended); the job goes on
// with its next transfer at once, or ends.
void OnTransferEnded(bool line_form_lost);
void ShowJobProgress();
void AbandonTransfer();
void StopTransfer();
// The program is ending without questions (SIGTERM, SIGHUP): a running job is
// stopped as "Opreste" stops it, without asking. The job's last line ("" when
// none ran), which names the backup.
std::string StopTransferForExit();
std::string CloseQuestion();
// The window closes during a job: the history says where it stopped, so that
// a panel left half written is known as such.
void RecordClosedJob();

// The checks as the main window's boxes show them (the ones the next job uses),
// as the settings store remembers them, and the boxes set from the store.
TransferChecks CurrentChecks();
TransferChecks ReadTransferChecks();
void ShowTransferChecks();

int btCancelTransfer(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int BackupCheckCB(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int VerifyCheckCB(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int ConfirmReadCB(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
