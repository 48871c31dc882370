#include "ui/window_defs.h"

#include <QtCore/qglobal.h>
#include <cstring>

#include "ui/talvorn_ui.h"

namespace ui {
const PanelDef& MainWindowDef();
const PanelDef& EditorWindowDef();
const PanelDef& PanelTypeWindowDef();
}  // namespace ui

// The windows' pictures are compiled into the program library; a static
// library's resources are registered by hand.
static void RegisterPictures() { Q_INIT_RESOURCE(resources); }

const PanelDef* FindPanelDef(const char* resource, int panelNumber) {
  static const bool registered = (RegisterPictures(), true);
  (void)registered;
  if (!resource || std::strcmp(resource, ui::kResource) != 0) return nullptr;
  switch (panelNumber) {
    case ui::PANEL: return &ui::MainWindowDef();
    case ui::BAZA_DATE: return &ui::EditorWindowDef();
    case ui::PANEL_TYPE: return &ui::PanelTypeWindowDef();
    default: return nullptr;
  }
}
