// Every callback name in the program's window definitions resolves to one of
// the program's functions: a misspelt name would otherwise leave a control
// that silently does nothing.

#include <gtest/gtest.h>

#include <string>

#include "app/callbacks.h"
#include "ui/talvorn_ui.h"
#include "ui/window_defs.h"

namespace {

struct Named {
  std::string window, control, name;
  bool resolves;
};

std::vector<Named> EveryCallbackName() {
  std::vector<Named> names;
  for (int number : {ui::BAZA_DATE, ui::PANEL, ui::PANEL_TYPE}) {
    const PanelDef* def = FindPanelDef(ui::kResource, number);
    if (!def) continue;
    if (def->callback)
      names.push_back(
          {def->constant, "", def->callback, ResolvePanelCallback(def->callback) != nullptr});
    for (const ControlDef& c : def->controls)
      if (c.callback)
        names.push_back(
            {def->constant, c.constant, c.callback, ResolveCtrlCallback(c.callback) != nullptr});
  }
  return names;
}

TEST(CallbackNames, EveryNameInTheWindowDefinitionsResolves) {
  const std::vector<Named> names = EveryCallbackName();
  ASSERT_FALSE(names.empty());
  for (const Named& n : names)
    EXPECT_TRUE(n.resolves) << n.window << " " << n.control << ": no callback named " << n.name;
}

TEST(CallbackNames, AnUnknownNameResolvesToNothing) {
  EXPECT_EQ(ResolveCtrlCallback("btAjutorr"), nullptr);
  EXPECT_EQ(ResolvePanelCallback("UpdateTime"), nullptr);  // a control's callback, not a window's
  EXPECT_NE(ResolveCtrlCallback("btAjutor"), nullptr);
}

}  // namespace
