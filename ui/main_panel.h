#pragma once
// The handle of the main window PANEL for the whole run (0 before start-up has
// loaded it and after shutdown). The watchdog, the receive handler and the
// commands write the main window's controls through it.

extern int main_panel;
