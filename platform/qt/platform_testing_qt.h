#pragma once
// The Qt platform's own test seams, for its own tests and tools (the
// platform's tests, the window snapshot): the application object and the
// widgets behind panels and controls. Program tests use platform_testing.h.

#include "platform/platform_testing.h"

class QApplication;
class QWidget;

// The application object that the platform needs (its notify() hands key
// presses to the program's callbacks). InitPlatform creates it when none exists;
// a test main that creates its own must create this one.
QApplication* CreatePlatformApplication(int& argc, char** argv);

// The window of a panel, and the widget of a control (nullptr when unknown).
QWidget* PanelWidget(int panel);
QWidget* ControlWidget(int panel, int control);
