// Renders one of TALVORN's windows to a PNG file:
//   talvorn-snapshot OUTPUT.png [main | editor | model-dialog]
// main: the main window as start-up leaves it (the default); editor: the
// database editor with a full Morvane database opened from a file (both texts,
// 255 residents, 1000 access codes); model-dialog: the model choice of "Creaza".
// Runs on the offscreen platform unless another one is asked for.

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/startup.h"
#include "db/mss_file.h"
#include "editor/editor_state.h"
#include "platform/platform.h"
#include "platform/qt/platform_testing_qt.h"
#include "tests/support/full_database.h"
#include "ui/main_panel.h"
#include "ui/talvorn_ui.h"

namespace {

// Opens the full database through "Deschide", its file dialog answered with
// the file; the window shown is the editor.
int OpenFullDatabase(const QTemporaryDir& folder) {
  const std::string path = folder.filePath("full.mss").toStdString();
  const MssFileBytes bytes = EncodeMssFile(MODEL_MORVANE, FullMorvaneImage());
  if (WriteFileAtomically(path, bytes.data(), bytes.size()) != PLAT_OK) return 0;
  SetDialogResponder(
      [path](const DialogRequest&) { return DialogAnswer{.result = 1, .path = path}; });
  DispatchCtrlEvent(main_panel, ui::panel::OPEN_DB, EVENT_COMMIT, 0, 0);
  return g_editor.editor_panel;
}

}  // namespace

int main(int argc, char** argv) {
  const char* which = argc == 3 ? argv[2] : "main";
  if (argc < 2 || argc > 3 ||
      (std::strcmp(which, "main") && std::strcmp(which, "editor") &&
       std::strcmp(which, "model-dialog"))) {
    std::fprintf(stderr, "usage: %s OUTPUT.png [main | editor | model-dialog]\n", argv[0]);
    return 2;
  }
  // The file dialogs' folder memory goes to a folder of its own, not the user's settings.
  QTemporaryDir folder;
  // A desktop's screen: on the offscreen platform's own 800 x 600 the editor would scroll.
  if (!std::getenv("QT_QPA_PLATFORM")) {
    QFile screen(folder.filePath("screen.json"));
    if (screen.open(QIODevice::WriteOnly))
      screen.write(
          R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1080}]})");
    screen.close();
    setenv("QT_QPA_PLATFORM",
           ("offscreen:configfile=" + screen.fileName()).toLocal8Bit().constData(), 1);
  }
  setenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit().constData(), 1);
  if (!StartUp(argc, argv)) return 1;
  int panel = main_panel;
  if (!std::strcmp(which, "editor")) {
    panel = OpenFullDatabase(folder);
  } else if (!std::strcmp(which, "model-dialog")) {
    DispatchCtrlEvent(main_panel, ui::panel::NEW_DB, EVENT_COMMIT, 0, 0);
    panel = g_editor.editor_panel;
  }
  QWidget* window = PanelWidget(panel);
  const bool saved = window && window->grab().save(QString::fromLocal8Bit(argv[1]));
  ShutDown();
  if (!saved) {
    std::fprintf(stderr, "could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
