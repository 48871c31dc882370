// Test main for tests that need Qt: the offscreen platform unless another one
// is asked for, and private configuration and data folders, so that no test reads or
// writes the user's own settings. The platform knows TALVORN's windows and
// callbacks, as after start-up.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

#include <memory>

#include "app/callbacks.h"
#include "platform/platform_testing.h"

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir config;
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
