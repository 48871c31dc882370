#pragma once
// The program's window definitions: every window with its controls, their kinds,
// texts, places, initial state and callbacks. The platform builds real windows
// from these (LoadPanel); the program refers to controls only by the constants
// of talvorn_ui.h. Callbacks are named here and resolved through app/callbacks.h.

#include "platform/window_def.h"

// The definition of a panel number in a resource, or nullptr.
const PanelDef* FindPanelDef(const char* resource, int panelNumber);
