#pragma once
// The main window's view of a transfer job: what the job tells (JobEvent) is
// shown here and nowhere else, and the window's own parts of a job (the
// check boxes, "Opreste") are read here.
//
//   PresentJobInMainWindow  a JobEvent shown: the commands locked while a job runs and
//                           given back as they were, the job's line, its boxes
//   StopTransferAsked       "Opreste" or Escape: the stop question of a write, then the stop
//   CurrentChecks / ReadTransferChecks / ShowTransferChecks   the backup, verify and confirm
//                           checks as the boxes show them, as the settings store remembers
//                           them, and the boxes set from the store
//   btCancelTransfer / BackupCheckCB / VerifyCheckCB / ConfirmReadCB   the controls' callbacks

#include "transfer/transfer_job.h"

void PresentJobInMainWindow(const JobEvent& event);
void StopTransferAsked();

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
