// talvorn-mss and its files: the editor's rejections, naming the file, and
// the atomic write that never leaves a half-written target.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "tests/tools/mss_fixture.h"
#include "tools/mss/atomic_write.h"
#include "tools/mss/mss_database.h"

namespace mss_test {
namespace {

class MssFiles : public MssFolder {};

TEST_F(MssFiles, DamagedFilesAreRejectedAsTheEditorRejectsThem) {
  const MssFileBytes good = EncodeMssFile(MODEL_MORVANE, EditorImage());
  const std::string whole(good.begin(), good.end());
  std::string other_model = whole;
  other_model[kMssModelCodeOffset] = '\xF3';
  fs::create_directory(Path("folder.mss"));
  const struct {
    const char* name;
    std::string path;
    std::string reason;
  } cases[] = {
      {"empty", WriteBytes("empty.mss", ""), kMssInvalidText},
      {"one byte short", WriteBytes("short.mss", whole.substr(0, kMssFileLength - 1)), kMssInvalidText},
      {"model code 0xF3", WriteBytes("f3.mss", other_model), kMssInvalidText},
      {"above 20000 bytes", WriteBytes("long.mss", whole + std::string(20001 - whole.size(), '\0')), kMssTooLongText},
      {"missing", Path("missing.mss"), "No such file or directory"},
      {"a folder", Path("folder.mss"), "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MssReadResult read = ReadMssPath(c.path);
    EXPECT_FALSE(read.database);
    EXPECT_EQ(read.error, c.path + ": " + c.reason);
    for (const char* command : {"show", "check"}) {
      const ToolRun r = RunTool({command, c.path});
      EXPECT_EQ(r.status, kExitRefused);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "talvorn-mss: " + c.path + ": " + c.reason + "\n");
    }
  }
  // What the editor opens: 20000 bytes, a header it does not check, 8800 bytes.
  for (const std::string& accepted : {whole + std::string(20000 - whole.size(), '\xFF'),
                                      std::string("\0\xF2\0\0\0", 5) + whole.substr(5), whole + std::string(90, 'x')}) {
    EXPECT_TRUE(ReadMssPath(WriteBytes("accepted.mss", accepted)).database);
  }
}

TEST_F(MssFiles, AtomicWriteLeavesTheTargetWholeWhenTheDiskRefuses) {
  const std::string target = WriteBytes("db.mss", "old database");
  chmod(target.c_str(), 0640);
  // A file-size limit stands in for a full disk: writes past it fail with EFBIG.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string content(kMssFileLength, 'n');
  const std::string failure = WriteFileAtomically(target, content);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);

  EXPECT_EQ(failure, target + ": File too large");
  EXPECT_EQ(ReadBytes("db.mss"), "old database");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);  // no temporary left

  EXPECT_EQ(WriteFileAtomically(target, content), "");
  EXPECT_EQ(ReadBytes("db.mss"), content);
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);  // the replaced file's mode is kept
  EXPECT_NE(WriteFileAtomically(Path("no/such/folder/db.mss"), content), "");
}

TEST_F(MssFiles, ShowPrintsEveryFieldAndAStableJson) {
  Fields f;
  f.address = "Bloc \xAA";  // Ş
  f.advert = "";
  f.residents = {{12, Name("Ion\x01")}, {3, Name("\xDE" "epe")}, {4, Name("")}};
  f.codes = {1193046};
  const std::string db = WriteMss("db.mss", MODEL_MORVANE, EditorImage(f));
  const ToolRun json = RunTool({"show", db, "--json"});
  ASSERT_EQ(json.status, kExitOk) << json.err;
  EXPECT_EQ(json.out, "{\"file\":\"" + db +
                          "\",\"model\":\"Morvane\",\"model_code\":242,\"parameters\":{\"lock_time\":5,"
                          "\"panel_address\":1,\"address_time\":5,\"advert_time\":5},"
                          "\"address_text\":\"Bloc Ş" + std::string(26, ' ') + "\",\"advert_text\":\"" +
                          std::string(64, ' ') +
                          "\",\"text_flags\":{\"has_address_text\":1,\"has_advert_text\":0},"
                          "\"resident_count\":3,\"code_count\":1,\"residents\":["
                          "{\"row\":1,\"apartment\":12,\"name\":\"Ion\\u0001\"},"
                          "{\"row\":2,\"apartment\":3,\"name\":\"Ţepe\"},"
                          "{\"row\":3,\"apartment\":4,\"name\":\"\"}],\"codes\":[1193046]}\n");
  const ToolRun text = RunTool({"show", db});
  EXPECT_NE(text.out.find("  |Bloc Ş          |\n  |                |\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("     1         12  Ion\\x01\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("access codes: 1\n     1  1193046\n"), std::string::npos) << text.out;
}

}  // namespace
}  // namespace mss_test
