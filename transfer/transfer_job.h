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
//   FailureText            the "Eroare" box when the panel stopped answering
//   LineFormLostText       the "Eroare" box when a read's lines lost their form
//   DifferenceText         the "Eroare" box when the read-back differs
//   BackupFailedText       the "Eroare" box when the backup cannot be saved
//   StopQuestionText       asked before a running write is stopped
//   CloseQuestionText      asked before the main window closes during a job
//   EraseQuestionText      asked before an erase starts
//   BackupFileName         the backup's file name: date, time and model
// Applied (transfer_job.cpp):
//   StartJob / JobRunning / TransferRunning
//   OnTransferEnded / ShowJobProgress   receiveCB's part
//   AbandonTransfer        the watchdog's: the panel stopped answering
//   StopTransfer           "Opreste" or Escape
//   CloseQuestion          panelCB's: the question to ask before closing, or ""
//   CurrentChecks / ReadTransferChecks / ShowTransferChecks   the backup and verify settings
//   btCancelTransfer / BackupCheckCB / VerifyCheckCB   the controls' callbacks

#include <ctime>
#include <string>
#include <vector>

#include "protocol/image_compare.h"
#include "transfer/link_record.h"

enum class PanelCommand { READ, ERASE, SEND };
enum class Phase { READ, BACKUP, WRITE, VERIFY };

struct TransferChecks {
  bool backup = true;  // read the panel into the backup folder before a send or an erase
  bool verify = true;  // read the panel back after a send and compare
};

std::vector<Phase> PhasesOf(PanelCommand command, TransferChecks checks);
bool IsRead(Phase phase);

std::string ActivityText(Phase phase, PanelCommand command, int lines);
std::string DoneText(PanelCommand command, bool verified, const std::string& backup_path);
std::string EndedText(Phase phase, PanelCommand command, bool stopped, int lines);
// The panel stopped answering during `phase`; `lines` of the write were taken.
std::string FailureText(Phase phase, PanelCommand command, int lines,
                        const std::string& backup_path);
std::string LineFormLostText(Phase phase);
std::string DifferenceText(ImageDifference difference);
std::string BackupFailedText(PanelCommand command, const std::string& file_error);
std::string StopQuestionText(PanelCommand command, int lines, const std::string& backup_path);
std::string CloseQuestionText(Phase phase, PanelCommand command, int lines,
                              const std::string& backup_path);
std::string EraseQuestionText(bool backup);
// "2026-12-17_09-15-30_Morvane.mss"
std::string BackupFileName(const std::tm& local, PanelModel model);

bool JobRunning();
// A job or a transfer started by other means: no command may start another.
bool TransferRunning();
// Starts `command`'s job: the first transfer's opening bytes go out after the
// input queue is discarded. False (with the "Panou neconectat" box, nothing
// started) when they cannot be written: the adapter is gone.
bool StartJob(PanelCommand command);
// receiveCB: the running transfer ended (out.transfer_ended); the job goes on
// with its next transfer at once, or ends.
void OnTransferEnded(bool line_form_lost);
void ShowJobProgress();
void AbandonTransfer();
void StopTransfer();
std::string CloseQuestion();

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
