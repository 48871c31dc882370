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
// Decisions (transfer_job_rules.cpp, no platform):
//   Phase / PhasesOf       the transfers of a job, in order
//   ActivityText           "Citire 128/256 (50%)", "Trimitere 45/256 (17%)", ...
//   DoneText               the line when a job ended well
//   EndedText              the line when it was stopped or failed
//   StoppedBeforeStartText the line when it was stopped before its first transfer
//   FailureText            the "Eroare" box when the panel stopped answering
//   LineFormLostText       the "Eroare" box when a read's lines lost their form
//   DifferenceText         the "Eroare" box when the read-back differs
//   DifferingText          the line then
//   BackupFailedText       the "Eroare" box when the backup cannot be saved
//   StopQuestionText       asked before a running write is stopped
//   CloseQuestionText      asked before the main window closes during a job
//   EraseQuestionText      asked before an erase starts
//   ChangedFileQuestionText  asked before a send of a file changed since its load
//   RefusalOf              why a command may not start now, or nothing: it may
//   EditedSendRefusalOf / EditedSendOffered   the same for the editor's "Trimite in panou"
// Applied (transfer_job.cpp):
//   StartJob / JobRunning (TransferRunning: link_record.h)
//   AwaitingPoll / StartAwaitedTransfer   a job that waits for a poll's answer
//   OnTransferEnded / ShowJobProgress   receiveCB's part
//   AbandonTransfer        the watchdog's: the panel stopped answering
//   StopTransfer           "Opreste" or Escape
//   CloseQuestion          panelCB's: the question to ask before closing, or ""
//   RecordClosedJob        panelCB's: the history told of a job cut by the close
//   SetJobEndedHandler     the program's: told when a job has ended
//   CurrentChecks / ReadTransferChecks / ShowTransferChecks   the backup, verify and confirm
//   settings btCancelTransfer / BackupCheckCB / VerifyCheckCB / ConfirmReadCB   the controls'
//   callbacks

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "protocol/image_compare.h"
#include "transfer/backup_name.h"
#include "transfer/link_record.h"

struct TransferChecks {
  bool backup = true;  // read the panel into the backup folder before a send or an erase
  bool verify = true;  // read the panel back after a send and compare
  // "Citeste" reads twice and offers the database only when both reads agree:
  // the protocol has no checksum, so a byte changed on the cable inside a
  // line would otherwise be saved as it came. Backup reads stay single.
  bool confirm = true;
};

struct Refusal {
  const char* title;
  std::string text;
};

// Ready means a port is open, the panel has answered since it was opened and
// since the last transfer that was given up, and a programming status message
// came last. Otherwise the command is refused: "Panou neconectat" while no
// panel has answered so (a late answer of an abandoned transfer must not be
// taken for the first of a new one), else the programming text, which the read
// shows under "Atentie" and the two writes under "Atention". A send is refused
// as well when the loaded file is for another model than the panel's: the
// panel would take it and hold a database it cannot use.
std::optional<Refusal> RefusalOf(PanelCommand command, const LinkState& link);

// A send of the editor's database of `model`: refused as a send of a file
// is, the editor's model taking the loaded file's place.
std::optional<Refusal> EditedSendRefusalOf(PanelModel model, const LinkState& link);
// Whether the editor offers its send: a panel of its model has answered and
// no transfer runs.
bool EditedSendOffered(PanelModel model, const LinkState& link, bool transfer_running);

std::vector<Phase> PhasesOf(PanelCommand command, TransferChecks checks);
bool IsRead(Phase phase);

std::string ActivityText(Phase phase, PanelCommand command, int lines);
std::string DoneText(PanelCommand command, bool verified, const std::string& backup_path);
std::string EndedText(Phase phase, PanelCommand command, bool stopped, int lines,
                      const std::string& backup_path = "");
// Stopped while it waited for a poll's answer: nothing had been sent.
std::string StoppedBeforeStartText(Phase phase, PanelCommand command);
// The panel stopped answering during `phase`; `lines` of the write were taken.
std::string FailureText(Phase phase, PanelCommand command, int lines,
                        const std::string& backup_path);
std::string LineFormLostText(Phase phase, const std::string& backup_path = "");
std::string DifferenceText(ImageDifference difference, const std::string& backup_path = "");
std::string DifferingText(ImageDifference difference, const std::string& backup_path);
// The "Eroare" box and the line when the confirming read differs from the first.
std::string ConfirmDifferenceText(ImageDifference difference);
std::string ConfirmDifferingText(ImageDifference difference);
std::string BackupFailedText(PanelCommand command, const std::string& file_error);
std::string StopQuestionText(PanelCommand command, int lines, const std::string& backup_path);
std::string CloseQuestionText(Phase phase, PanelCommand command, int lines,
                              const std::string& backup_path);
std::string EraseQuestionText(bool backup);
// Asked before a send when the loaded file has changed on disk since the load.
std::string ChangedFileQuestionText(const std::string& path);

bool JobRunning();
// Starts `command`'s job: the first transfer's opening bytes go out after the
// input queue is discarded. False (with the "Panou neconectat" box, nothing
// started) when they cannot be written: the adapter is gone. While a poll is
// on its way, its answer would meet the first request and be taken for the
// transfer's: the job then waits (dimmed, no further poll) until the answer is
// in or the poll has timed out, and only then starts its first transfer.
bool StartJob(PanelCommand command);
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
std::string CloseQuestion();
// The window closes during a job: the history says where it stopped, so that
// a panel left half written is known as such.
void RecordClosedJob();
// Called once each job has ended, its line shown (after the boxes it gave).
void SetJobEndedHandler(void (*handler)());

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
