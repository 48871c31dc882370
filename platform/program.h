#pragma once
// What the platform asks of the program that runs on it: the definitions of its
// windows, and its callbacks by the names those definitions give them. The
// program hands them over once, before it loads its first window; until then
// LoadPanel finds no definition.

#include "platform/platform.h"
#include "platform/window_def.h"

struct ProgramInterface {
  // The definition of a panel number in a resource, or nullptr.
  const PanelDef* (*findPanelDef)(const char* resource, int panelNumber) = nullptr;
  // The function a callback name stands for, or nullptr when the program has
  // none by that name (the control or window then produces no callbacks).
  CtrlCallbackPtr (*resolveCtrlCallback)(const char* name) = nullptr;
  PanelCallbackPtr (*resolvePanelCallback)(const char* name) = nullptr;
};

void InstallProgram(const ProgramInterface& program);
