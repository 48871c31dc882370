#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/callbacks.h"
#include "app/main_panel_cb.h"
#include "app/startup_report.h"
#include "db/utf8_path.h"
#include "editor/desktop_files.h"
#include "platform/platform.h"
#include "transfer/job_presenter.h"
#include "transfer/link_record.h"
#include "transfer/transfer_job.h"
#include "transfer/watchdog.h"
#include "ui/main_panel.h"
#include "ui/talvorn_ui.h"

namespace {

std::string g_commandLineFile;

void OpenFileOnceRunning(void*) { OpenFileFromDesktop(main_panel, g_commandLineFile); }

void OpenFileOfLaterStart(const char* path, void*) { OpenHandedOverFile(path); }

// The running program has another current folder.
std::string AbsolutePath(const char* path) {
  const std::string text(path);
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(PathFromUtf8(text), error);
  return error ? text : Utf8FromPath(absolute);
}

void ReportEditorAndQuit(void*) {
  ReportEditor();
  QuitUserInterface(0);
}

}  // namespace

// `talvorn FILE.mss`: the file opens in the editor once the event loop runs, as
// "Deschide" would open it. The platform has taken its own options out of argv
// by now; anything after the file is not used.
void OpenCommandLineFile(int argc, char** argv) {
  if (argc < 2 || !argv || !argv[1]) return;
  g_commandLineFile = argv[1];
  PostDeferredCall(OpenFileOnceRunning, nullptr);
}

// A double-click on a .mss file while TALVORN runs opens it there: a second
// program would find the port taken and only say so in a hidden window.
bool HandOverToRunningTalvorn(int argc, char** argv) {
  const std::string file = argc >= 2 && argv && argv[1] ? AbsolutePath(argv[1]) : "";
  return HandOverToRunningProgram(file, OpenFileOfLaterStart, nullptr) == 1;
}

bool StartUp(int argc, char** argv) {
  if (!InitPlatform(argc, argv)) {
    std::fprintf(stderr, "talvorn: the window system could not be started (no display?)\n");
    return false;
  }
  InstallTalvorn();
  main_panel = LoadPanel(0, ui::kResource, ui::PANEL);
  if (main_panel < 0) {
    std::fprintf(stderr, "talvorn: the main window's definition is missing\n");
    ClosePlatform();
    return false;
  }
  ShowTransferChecks();
  InstallInterruptCallback(EndWithoutQuestions, nullptr);
  AllocateReceiveBuffer();
  StartLink();  // discovery; the port opened and the first poll sent if an adapter is there
  DisplayPanel(main_panel);
  OpenCommandLineFile(argc, argv);
  return true;
}

void ShutDown() {
  // The watchdog must not tick into a closed port.
  SetCtrlAttribute(main_panel, ui::panel::TIMER, ATTR_ENABLED, 0);
  Link().ClosePort();
  DiscardPanel(main_panel);
  main_panel = 0;
  ClosePlatform();
}

int TalvornMain(int argc, char** argv) {
  // The report checks this program alone, beside whatever else runs.
  const bool report = std::getenv("TALVORN_STARTUP_REPORT") != nullptr;
  if (!report && InitPlatform(argc, argv) && HandOverToRunningTalvorn(argc, argv)) {
    ClosePlatform();
    return 0;
  }
  if (!StartUp(argc, argv)) return 1;
  int status = 0;
  if (report) {
    status = ReportStartUp();
    // A file given opens once the event loop runs; the editor is reported after it.
    if (!g_commandLineFile.empty()) {
      PostDeferredCall(ReportEditorAndQuit, nullptr);
      RunUserInterface();
    }
  } else
    RunUserInterface();
  ShutDown();
  return status;
}
