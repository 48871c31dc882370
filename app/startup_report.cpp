#include "app/startup_report.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdio>
#include <string>

#include "app/help.h"
#include "app/platform.h"
#include "app/startup.h"

int ReportStartUpAndQuit() {
  for (const QWindow* window : QGuiApplication::topLevelWindows())
    if (window->isVisible()) std::printf("window shown: %s\n", qPrintable(window->title()));
  const std::string page = HelpPagePath();
  const bool found = FileExists(page, nullptr) == 1;
  std::printf("help page: %s (%s)\n", page.c_str(), found ? "found" : "missing");
  std::fflush(stdout);
  ShutDown();
  return found ? 0 : 1;
}
