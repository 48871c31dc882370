// Backups of a panel's memory in a real folder: a name is claimed only when
// its file is written, never over another file, by one program or by several
// at the same moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/platform.h"
#include "tests/support/temp_folder.h"
#include "transfer/backup_name.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::tm Moment() {
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 17;
  t.tm_hour = 20;
  t.tm_min = 39;
  t.tm_sec = 38;
  return t;
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Another program's backup of the same second is there: the next copy's name
// is taken and the file there is left as it was; another model's backup of
// that second has its own name. No temporary file is left behind.
TEST(Backups, EachTakesTheNextFreeNameAndNoneReplacesAnother) {
  TempFolder folder;
  const std::string taken = folder.path() + "/2026-12-17_20-39-38_Morvane.mss";
  ASSERT_TRUE(WriteBytes(taken, Bytes(8710, 0x11)));
  const Bytes panel(8710, 0x22);

  const BackupWritten second = WriteBackup(folder.path(), Moment(), MODEL_MORVANE, panel);
  ASSERT_TRUE(second.ok()) << second.error;
  EXPECT_EQ(second.path, folder.path() + "/2026-12-17_20-39-38_Morvane_2.mss");
  EXPECT_EQ(ReadBytes(second.path), panel);
  EXPECT_EQ(ReadBytes(taken), Bytes(8710, 0x11));

  const BackupWritten third = WriteBackup(folder.path(), Moment(), MODEL_MORVANE, Bytes(3, 0x33));
  EXPECT_EQ(third.path, folder.path() + "/2026-12-17_20-39-38_Morvane_3.mss");
  const BackupWritten kestrin = WriteBackup(folder.path(), Moment(), MODEL_KESTRIN, panel);
  EXPECT_EQ(kestrin.path, folder.path() + "/2026-12-17_20-39-38_Kestrin.mss");
  EXPECT_EQ(ReadBytes(second.path), panel);
  EXPECT_EQ(Names(folder.path()),
            (std::vector<std::string>{
                "2026-12-17_20-39-38_Kestrin.mss", "2026-12-17_20-39-38_Morvane.mss",
                "2026-12-17_20-39-38_Morvane_2.mss", "2026-12-17_20-39-38_Morvane_3.mss"}));
#ifndef _WIN32
  struct stat st {};
  ASSERT_EQ(stat(second.path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
}

// A name taken is refused as such, the file there untouched; a folder that
// is not there is a failure with its path and reason, nothing written.
TEST(Backups, ANewFileIsNeverWrittenOverAnother) {
  TempFolder folder;
  const std::string path = folder.path() + "/b.mss";
  const Bytes old{1, 2, 3};
  ASSERT_TRUE(WriteBytes(path, old));
  const Bytes fresh(100, 9);
  EXPECT_EQ(WritePrivateFileNew(path, fresh.data(), fresh.size()), PLAT_ERR_FILE_EXISTS);
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"b.mss"});

  const BackupWritten missing =
      WriteBackup(folder.path() + "/lipsa", Moment(), MODEL_MORVANE, fresh);
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.path, folder.path() + "/lipsa/2026-12-17_20-39-38_Morvane.mss");
  EXPECT_FALSE(missing.error.empty());
  EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"b.mss"});
}

#ifndef _WIN32
// Programs backing up in one folder in the same second, released at once:
// each keeps a file of its own, whole, and no name is written twice.
TEST(Backups, ProgramsBackingUpAtOnceEachKeepTheirOwn) {
  TempFolder folder;
  constexpr int kPrograms = 8;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kPrograms; ++i) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(go[1]);
      char byte;
      [[maybe_unused]] const ssize_t n = read(go[0], &byte, 1);  // all start together
      const BackupWritten w = WriteBackup(folder.path(), Moment(), MODEL_MORVANE,
                                          Bytes(8710, static_cast<std::uint8_t>(i + 1)));
      _exit(w.ok() ? 0 : 1);
    }
    children.push_back(pid);
  }
  close(go[0]);
  close(go[1]);  // end of file: every child goes on
  for (const pid_t pid : children) {
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::vector<std::string> names = Names(folder.path());
  ASSERT_EQ(names.size(), static_cast<std::size_t>(kPrograms));
  std::set<std::uint8_t> contents;
  for (const std::string& name : names) {
    const Bytes bytes = ReadBytes(folder.path() + "/" + name);
    ASSERT_EQ(bytes.size(), 8710u) << name;
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), bytes[0]), 8710) << name;
    contents.insert(bytes[0]);
  }
  EXPECT_EQ(contents.size(), static_cast<std::size_t>(kPrograms));
  EXPECT_EQ(names.front(), "2026-12-17_20-39-38_Morvane.mss");
  EXPECT_EQ(names.back(), "2026-12-17_20-39-38_Morvane_8.mss");
}
#endif

}  // namespace
