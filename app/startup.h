#pragma once
// Start-up, the event loop and shutdown of TALVORN, and the main window's
// panel callback. The main window's handle is main_panel (ui/main_panel.h).
//
//   TalvornMain   the program: start-up, event loop, shutdown; returns the exit status
//   StartUp       start-up steps up to showing the main window; false if it failed
//   ShutDown      shutdown steps after the event loop has returned
//   panelCB       the main window's callback: the close event ends the event loop

#include "ui/main_panel.h"

int TalvornMain(int argc, char** argv);
bool StartUp(int argc, char** argv);
void ShutDown();

int panelCB(int panel, int event, void* callbackData, int eventData1, int eventData2);
