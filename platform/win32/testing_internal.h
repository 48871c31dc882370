#pragma once
// What the Win32 test seams' files share (testing.cpp drives the windows,
// testing_shown.cpp reads back what they show): the windows behind panels and
// controls, and the loop's pending messages handled.

#include <string>

#include "platform/platform_testing.h"
#include "platform/win32/win32_internal.h"
#include "platform/win32/win32_windows.h"

namespace win32_testing {

// The control with a window of its own, or nullptr.
win32::Control* ControlOf(int panel, int control);
HWND WindowOf(int panel);
bool IsTable(const win32::Control* c);
// Handles what the queue holds, as the platform's loop does, without waiting.
void Pump();
Rect RectOf(const RECT& r);
// A table cell's place in its list view; empty when the cell is not there.
RECT CellRect(HWND list, Point cell);
std::string WindowText(HWND w);

}  // namespace win32_testing
