#pragma once
// The program's one link record and the operations on it that also show their
// effect on the main window.
//
//   g_link                  the record, one per process
//   AllocateReceiveBuffer   start-up: the 9000-byte receive buffer for the whole run
//   ReleaseReceiveBuffer    panelCB: give it back when the main window closes
//   EndTransfer             the transfer is over: counters 0, idle, progress display 0.0
//   GiveUpTransfer          as EndTransfer, and no transfer starts until the panel answers again
//   ResetLink               after a database file was saved: the link forgets the panel's mode
//   ShowProgress            block-count display and progress display from block_count

#include "protocol/link_state.h"

extern LinkState g_link;

void AllocateReceiveBuffer();
void ReleaseReceiveBuffer();

void EndTransfer();
void GiveUpTransfer();
void ResetLink(bool clear_model);
void ShowProgress();
