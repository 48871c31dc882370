#include "app/startup_report.h"

#include <cstdio>
#include <string>

#include "app/help.h"
#include "platform/platform.h"
#include "ui/main_panel.h"

int ReportStartUp() {
  int visible = 0;
  std::string title;
  if (GetPanelAttribute(main_panel, ATTR_VISIBLE, &visible) == PLAT_OK && visible &&
      GetPanelAttribute(main_panel, ATTR_TITLE, &title) == PLAT_OK)
    std::printf("window shown: %s\n", title.c_str());
  const std::string page = HelpPagePath();
  const bool found = FileExists(page, nullptr) == 1;
  std::printf("help page: %s (%s)\n", page.c_str(), found ? "found" : "missing");
  std::fflush(stdout);
  return found ? 0 : 1;
}
