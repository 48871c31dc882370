#pragma once
// The three transfer commands of the main window: read the panel's database,
// erase the panel, send the loaded file. Each checks that the panel is ready,
// sets up the link record and sends the opening message (and, for the two
// writes, the first data block); the receive handler and the watchdog carry
// the transfer on from there.
//
//   btReadDatabase / btErasePanel / btSendDatabase   the buttons' callbacks
// Why a command may not start now: RefusalOf (transfer_job.h).

#include "transfer/transfer_job.h"

int btReadDatabase(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int btErasePanel(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int btSendDatabase(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
