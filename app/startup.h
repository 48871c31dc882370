#pragma once
// Start-up, the event loop and shutdown of TALVORN. The main window's handle is
// main_panel (ui/main_panel.h); its callback is panelCB (app/main_panel_cb.h).
//
//   TalvornMain   the program: start-up, event loop, shutdown; returns the exit status
//   StartUp       start-up steps up to showing the main window; false if it failed
//   ShutDown      shutdown steps after the event loop has returned
//   OpenCommandLineFile  a .mss file named on the command line, opened once the loop runs
//   HandOverToRunningTalvorn  a second start gives its file to the program running already

#include "ui/main_panel.h"

int TalvornMain(int argc, char** argv);
bool StartUp(int argc, char** argv);
void ShutDown();
void OpenCommandLineFile(int argc, char** argv);
// True when another TALVORN of this user took the command line's file (or,
// without one, came to the front): this start then ends. Otherwise this start
// takes the files of later ones from then on. Needs the platform up.
bool HandOverToRunningTalvorn(int argc, char** argv);
