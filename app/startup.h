#pragma once
// Start-up, the event loop and shutdown of TALVORN, and the main window's
// panel callback.
//
//   main_panel    handle of the main window PANEL for the whole run
//   TalvornMain   the program: start-up, event loop, shutdown; returns the exit status
//   StartUp       start-up steps up to showing the main window; false if it failed
//   ShutDown      shutdown steps after the event loop has returned
//   panelCB       the main window's callback: the close event ends the event loop

extern int main_panel;

int TalvornMain(int argc, char** argv);
bool StartUp(int argc, char** argv);
void ShutDown();

int panelCB(int panel, int event, void* callbackData, int eventData1, int eventData2);
