// The model choice PANEL_TYPE for a new database: two option buttons under a
// question; a click on either commits.

#include "ui/talvorn_ui.h"
#include "ui/window_defs.h"

namespace ui {

using namespace panel_type;
using K = ControlKind;

// The definition is built on the first call and returned by reference each time, so the pointer
// that FindPanelDef hands out stays valid for the whole run.
const PanelDef& PanelTypeWindowDef() {
  // The panel's own fields are given by position here (number, constant, title, width, height,
  // callback, then controls), so they must follow PanelDef's member order. Control numbers follow
  // definition order, not screen order: KESTRIN_PANEL is 2 although its button sits below
  // MORVANE_PANEL (y 86 against 52). Through the using-directive, TEXTMSG is panel_type::TEXTMSG,
  // which is 4, not the main window's TEXTMSG.
  static const PanelDef def{PANEL_TYPE,
                            "PANEL_TYPE",
                            "Select Panel Type",
                            265,
                            132,
                            "SelectPanelCB",
                            {
                                {.id = KESTRIN_PANEL,
                                 .constant = "KESTRIN_PANEL",
                                 .kind = K::OptionButton,
                                 .text = "BLOC KESTRIN",
                                 .x = 40,
                                 .y = 86,
                                 .width = 180,
                                 .height = 20,
                                 .callback = "ctrlKestrinType"},
                                {.id = MORVANE_PANEL,
                                 .constant = "MORVANE_PANEL",
                                 .kind = K::OptionButton,
                                 .text = "BLOC MORVANE",
                                 .x = 40,
                                 .y = 52,
                                 .width = 180,
                                 .height = 20,
                                 .callback = "ctrlMorvaneType"},
                                {.id = TEXTMSG,
                                 .constant = "TEXTMSG",
                                 .kind = K::TextMessage,
                                 .text = "Selectati modelul panoului :",
                                 .x = 16,
                                 .y = 16,
                                 .width = 233,
                                 .height = 18},
                            }};
  // Every call returns the same object.
  return def;
}

}  // namespace ui
