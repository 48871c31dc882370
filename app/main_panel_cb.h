#pragma once
// The main window's panel callback.
//
//   panelCB   the close event gives back the receive buffer and ends the event loop

int panelCB(int panel, int event, void* callbackData, int eventData1, int eventData2);
