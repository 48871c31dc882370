#pragma once
// The program's callbacks by the names that the window definitions give them,
// and the hand-over of the program's windows and callbacks to the platform.
//
//   ResolveCtrlCallback / ResolvePanelCallback   a name's function, or nullptr
//   InstallTalvorn                                give the platform TALVORN's windows and
//   callbacks,
//                                                 and the editor its view of the transfers

#include "platform/platform.h"

CtrlCallbackPtr ResolveCtrlCallback(const char* name);
PanelCallbackPtr ResolvePanelCallback(const char* name);
void InstallTalvorn();
