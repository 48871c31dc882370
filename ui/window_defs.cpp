/*
 * Finds a window definition by resource name and panel number. Each window's definition comes from
 * its own function, declared below.
 */
#include "ui/window_defs.h"

#include <cstring>

#include "ui/talvorn_ui.h"

namespace ui {
const PanelDef& MainWindowDef();
const PanelDef& EditorWindowDef();
const PanelDef& PanelTypeWindowDef();
}  // namespace ui

const PanelDef* FindPanelDef(const char* resource, int panelNumber) {
  // A null or different resource name gets nullptr without any definition being built.
  if (!resource || std::strcmp(resource, ui::kResource) != 0) return nullptr;
  switch (panelNumber) {
    case ui::PANEL: return &ui::MainWindowDef();
    case ui::BAZA_DATE: return &ui::EditorWindowDef();
    case ui::PANEL_TYPE: return &ui::PanelTypeWindowDef();
    default: return nullptr;
  }
}
