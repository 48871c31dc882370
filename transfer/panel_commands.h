#pragma once
// The three transfer commands of the main window: read the panel's database,
// erase the panel, send the loaded file. Each checks that the panel is ready,
// sets up the link record and sends the opening message (and, for the two
// writes, the first data block); the receive handler and the watchdog carry
// the transfer on from there.
//
//   btReadDatabase / btErasePanel / btSendDatabase   the buttons' callbacks
//   RefusalOf        why a command may not start now, or nothing: it may

#include <optional>

#include "transfer/transfer_job.h"

struct Refusal {
  const char* title;
  const char* text;
};

// Ready means a port is open, the panel has answered since it was opened and
// since the last transfer that was given up, and a programming status message
// came last. Otherwise the command is refused: "Panou neconectat" while no
// panel has answered so (a late answer of an abandoned transfer must not be
// taken for the first of a new one), else the programming text, which the read
// shows under "Atentie" and the two writes under "Atention".
std::optional<Refusal> RefusalOf(PanelCommand command, const LinkState& link);

int btReadDatabase(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int btErasePanel(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int btSendDatabase(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
