// Renders TALVORN's main window, as start-up leaves it, to a PNG file:
//   talvorn-snapshot OUTPUT.png
// Runs on the offscreen platform unless another one is asked for.

#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "app/startup.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!StartUp(argc, argv)) return 1;
  QWidget* window = PanelWidget(main_panel);
  const bool saved = window->grab().save(QString::fromLocal8Bit(argv[1]));
  ShutDown();
  if (!saved) {
    std::fprintf(stderr, "could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
