// The names Windows opens as devices, not files: refused before a file read
// opens them, on every system alike.

#include <gtest/gtest.h>

#include "db/device_names.h"

TEST(DeviceNames, DevicesAreKnownByNameFilesAreNot) {
  const struct {
    const char* path;
    bool device;
  } cases[] = {
      {"COM5", true},
      {"COM1", true},
      {"com9", true},
      {"\\\\.\\COM5", true},
      {"\\\\.\\COM12", true},  // only the namespace says so past COM9
      {"//./COM5", true},
      {"\\\\?\\GLOBALROOT\\Device\\Serial0", true},
      {"\\\\.\\pipe\\talvorn", true},
      {"NUL", true},
      {"nul.mss", true},  // an extension does not make a device a file
      {"C:\\Users\\ana\\Documents\\NUL.mss", true},
      {"D:CON", true},
      {"aux ", true},
      {"LPT1.txt", true},
      {"CONIN$", true},
      {"COM10", false},
      {"COMPANY.mss", false},
      {"bloc-COM5.mss", false},
      {"C:\\Users\\ana\\COM5 bloc\\a.mss", false},
      {"NULL.mss", false},
      {"\\\\?\\C:\\Users\\ana\\a.mss", false},
      {"\\\\.\\C:\\a.mss", false},
      {"\\\\?\\UNC\\server\\share\\a.mss", false},
      {"\\\\server\\share\\a.mss", false},
      {"/tmp/bloc.mss", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsWindowsDeviceName(c.path), c.device) << c.path;
}
