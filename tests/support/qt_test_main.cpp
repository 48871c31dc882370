// Test main for tests that need Qt: the offscreen platform unless another one
// is asked for, and private configuration and data folders, so that no test reads or
// writes the user's own settings. The platform knows TALVORN's windows and
// callbacks, as after start-up.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include <memory>

#include "app/callbacks.h"
#include "platform/platform_testing.h"

int main(int argc, char** argv) {
  QTemporaryDir config;
  // A desktop's screen, 1920 x 1080: the offscreen platform's own 800 x 600 is
  // smaller than the editor, which would then scroll.
  if (!std::getenv("QT_QPA_PLATFORM")) {
    const QString screen = config.filePath("screen.json");
    QFile file(screen);
    if (file.open(QIODevice::WriteOnly))
      file.write(
          R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1080}]})");
    file.close();
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen).toLocal8Bit().constData(), 1);
  }
  setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
  // Backups of the panel's memory go here, not into the user's data folder.
  QTemporaryDir data;
  setenv("XDG_DATA_HOME", data.path().toLocal8Bit().constData(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  std::unique_ptr<QApplication> app(CreatePlatformApplication(argc, argv));
  QApplication::setApplicationName("talvorn");
  InstallTalvorn();
  return RUN_ALL_TESTS();
}
