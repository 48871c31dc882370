#pragma once
// The main window's panel callback.
//
//   panelCB   the close event gives back the receive buffer and ends the event loop,
//             after asking when a transfer runs; Escape stops a running transfer

int panelCB(int panel, int event, void* callbackData, int eventData1, int eventData2);
