// Test main for the tests of the program's windows: the platform brought up
// for tests (a desktop's screen that needs no display, private settings and
// data folders, so that no test reads or writes the user's own), and the
// platform knowing TALVORN's windows and callbacks, as after start-up.
#include <gtest/gtest.h>

#include "app/callbacks.h"
#include "platform/platform_testing.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!StartTestPlatform(argc, argv)) return 1;
  InstallTalvorn();
  const int result = RUN_ALL_TESTS();
  EndTestPlatform();
  return result;
}
