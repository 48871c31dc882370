#pragma once
// Resolves the callback names of the window definitions to the program's
// functions. A name that the program does not (yet) provide resolves to nullptr:
// the control then produces no callbacks.

#include "app/platform.h"

CtrlCallbackPtr ResolveCtrlCallback(const char* name);
PanelCallbackPtr ResolvePanelCallback(const char* name);
