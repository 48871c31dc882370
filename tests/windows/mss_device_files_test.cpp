// talvorn-mss.exe's file read under wine: a device's name is refused at once,
// never opened and waited on (a read of COM5 or NUL used to block for ever),
// and a real file next to them is still read.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>

#include "tools/mss/mss_database.h"

namespace {

// The read on a thread of its own: one that blocks ends the program with a
// failure rather than holding the suite until its timeout.
FileReadResult ReadWithin(const std::string& path, std::chrono::seconds limit) {
  auto read = std::async(std::launch::async, [path] { return ReadFileBytes(path, 20001); });
  if (read.wait_for(limit) != std::future_status::ready) {
    std::fprintf(stderr, "the read of %s is still waiting after %llds\n", path.c_str(),
                 static_cast<long long>(limit.count()));
    std::fflush(stderr);
    std::_Exit(1);
  }
  return read.get();
}

}  // namespace

TEST(MssDeviceFiles, DeviceNamesAreRefusedWithoutWaiting) {
  for (const char* path : {"COM1", "COM5", "\\\\.\\COM5", "\\\\.\\COM1", "NUL", "nul.mss", "CON",
                           "CONIN$", "AUX", "LPT1", "\\\\.\\pipe\\talvorn-none"}) {
    SCOPED_TRACE(path);
    const FileReadResult read = ReadWithin(path, std::chrono::seconds(10));
    EXPECT_FALSE(read.bytes);
    EXPECT_EQ(read.error, std::string(path) + ": not a regular file (a device or a FIFO)");
    EXPECT_FALSE(RegularFileSize(path));
  }
  char folder[MAX_PATH];
  ASSERT_GT(GetTempPathA(MAX_PATH, folder), 0u);
  const std::string file = std::string(folder) + "talvorn-com5.mss";
  FILE* f = std::fopen(file.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fputs("bytes", f);
  std::fclose(f);
  const FileReadResult read = ReadWithin(file, std::chrono::seconds(10));
  std::remove(file.c_str());
  ASSERT_TRUE(read.bytes);
  EXPECT_EQ(read.bytes->size(), 5u);
}
