/*
 * Prints plain-text lines about what the program shows at start-up: ReportStartUp gives the main
 * panel's title and whether the help page exists, and returns the exit status; ReportEditor gives
 * the editor panel's title with the row counts of its two tables.
 */
#include "app/startup_report.h"

#include <cstdio>
#include <string>

#include "app/help.h"
#include "editor/editor_state.h"
#include "platform/platform.h"
#include "ui/main_panel.h"
#include "ui/talvorn_ui.h"

int ReportStartUp() {
  int visible = 0;
  std::string title;
  // The title is printed only when the panel is visible and both attribute reads succeed;
  // otherwise the line is left out.
  if (GetPanelAttribute(main_panel, ATTR_VISIBLE, &visible) == PLAT_OK && visible &&
      GetPanelAttribute(main_panel, ATTR_TITLE, &title) == PLAT_OK)
    std::printf("window shown: %s\n", title.c_str());
  const std::string page = HelpPagePath();
  // Any result of FileExists other than 1 counts as missing.
  const bool found = FileExists(page, nullptr) == 1;
  std::printf("help page: %s (%s)\n", page.c_str(), found ? "found" : "missing");
  std::fflush(stdout);
  return found ? 0 : 1;
}

void ReportEditor() {
  const int editor = g_editor.editor_panel;
  int visible = 0;
  std::string title;
  if (editor <= 0 || GetPanelAttribute(editor, ATTR_VISIBLE, &visible) != PLAT_OK || !visible ||
      GetPanelAttribute(editor, ATTR_TITLE, &title) != PLAT_OK) {
    std::printf("editor: not shown\n");
    std::fflush(stdout);
    return;
  }
  std::printf("editor shown: %s\n", title.c_str());
  int residents = -1, codes = -1;
  GetNumTableRows(editor, ui::baza_date::TABLE, &residents);
  GetNumTableRows(editor, ui::baza_date::LISTA_TAG, &codes);
  std::string residentCount, codeCount;
  GetCtrlVal(editor, ui::baza_date::RESIDENT_COUNT, &residentCount);
  GetCtrlVal(editor, ui::baza_date::CODE_COUNT, &codeCount);
  std::printf("residents: %d rows (%s)\ncodes: %d rows (%s)\n", residents, residentCount.c_str(),
              codes, codeCount.c_str());
  std::fflush(stdout);
}
