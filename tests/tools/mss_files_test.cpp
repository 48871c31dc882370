// talvorn-mss and its files: the editor's rejections, naming the file, and
// the atomic write that never leaves a half-written target.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "tests/tools/mss_fixture.h"
#include "tools/mss/mss_database.h"
#include "tools/mss/output_file.h"

namespace mss_test {
namespace {

class MssFiles : public MssFolder {};

TEST_F(MssFiles, DamagedFilesAreRejectedAsTheEditorRejectsThem) {
  const MssFileBytes good = EncodeMssFile(MODEL_MORVANE, EditorImage());
  const std::string whole(good.begin(), good.end());
  std::string other_model = whole;
  other_model[kMssModelCodeOffset] = '\xF3';
  fs::create_directory(Path("folder.mss"));
  ASSERT_EQ(mkfifo(Path("fifo.mss").c_str(), 0600), 0);
  const struct {
    const char* name;
    std::string path;
    std::string reason;
  } cases[] = {
      {"empty", WriteBytes("empty.mss", ""), kMssInvalidText},
      {"one byte short", WriteBytes("short.mss", whole.substr(0, kMssFileLength - 1)),
       kMssInvalidText},
      {"model code 0xF3", WriteBytes("f3.mss", other_model), kMssInvalidText},
      {"above 20000 bytes", WriteBytes("long.mss", whole + std::string(20001 - whole.size(), '\0')),
       kMssTooLongText},
      {"missing", Path("missing.mss"), "No such file or directory"},
      {"a folder", Path("folder.mss"), "Is a directory"},
      {"a device without end", "/dev/zero", "not a regular file (a device or a FIFO)"},
      {"a FIFO without a writer", Path("fifo.mss"), "not a regular file (a device or a FIFO)"},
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
  for (const std::string& accepted :
       {whole + std::string(20000 - whole.size(), '\xFF'),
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
  const std::string failure = WriteOutputFile(target, content);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);

  EXPECT_EQ(failure, target + ": File too large");
  EXPECT_EQ(ReadBytes("db.mss"), "old database");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()),
            1);  // no temporary left

  EXPECT_EQ(WriteOutputFile(target, content), "");
  EXPECT_EQ(ReadBytes("db.mss"), content);
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);  // the replaced file's mode is kept
  EXPECT_NE(WriteOutputFile(Path("no/such/folder/db.mss"), content), "");
}

// What an output names is written where a user expects it: through a link
// into the file it points to, into a FIFO as into a pipe, to stdout for "-";
// a replaced file stays its owner's.
TEST_F(MssFiles, OutputsFollowLinksAndNeverReplaceWhatIsNoRegularFile) {
  const std::string db = WriteMss("real.mss", MODEL_MORVANE, EditorImage());
  WriteBytes("c.csv", "code\n5\n");
  ASSERT_EQ(symlink("real.mss", Path("link.mss").c_str()), 0);
  ASSERT_EQ(symlink("made.csv", Path("dangling.csv").c_str()), 0);
  ASSERT_EQ(mkfifo(Path("fifo.csv").c_str(), 0600), 0);
  const std::string codes_csv =
      "\xEF\xBB\xBF"
      "code\r\n\"=\"\"100\"\"\"\r\n\"=\"\"200\"\"\"\r\n";

  const auto mode = [&](const char* name) {
    struct stat st {};
    return stat(Path(name).c_str(), &st) == 0 ? st.st_mode & 0777 : 0u;
  };
  ASSERT_EQ(chmod(db.c_str(), 0640), 0);
  ASSERT_EQ(RunTool({"import", Path("link.mss"), "--codes", Path("c.csv")}).status, kExitOk);
  EXPECT_TRUE(fs::is_symlink(Path("link.mss")));
  EXPECT_EQ(mode("real.mss"), 0640u);  // a file that is there keeps its mode
  EXPECT_EQ(ReadMssPath(db).database->codes, std::vector<std::uint32_t>{5});

  ASSERT_EQ(RunTool({"export", Path("link.mss"), "--codes", Path("dangling.csv")}).status, kExitOk);
  EXPECT_TRUE(fs::is_symlink(Path("dangling.csv")));
  EXPECT_EQ(mode("made.csv"), 0600u);  // a new one is its owner's alone
  EXPECT_EQ(ReadBytes("made.csv"),
            "\xEF\xBB\xBF"
            "code\r\n\"=\"\"5\"\"\"\r\n");

  ASSERT_EQ(RunTool({"import", db, "--codes", Path("made.csv")}).status, kExitOk);  // no change
  WriteMss("real.mss", MODEL_MORVANE, EditorImage());
  // The reader is there before the tool opens the FIFO: the tool does not wait
  // for one (a FIFO without a reader fails at once).
  const int fifo_in = open(Path("fifo.csv").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fifo_in, 0);
  std::string from_fifo;
  std::thread reader([&] {
    pollfd ready{.fd = fifo_in, .events = POLLIN, .revents = 0};
    for (char buffer[256];;) {
      if (poll(&ready, 1, 10000) <= 0) break;
      const ssize_t n = read(fifo_in, buffer, sizeof buffer);
      if (n > 0)
        from_fifo.append(buffer, static_cast<std::size_t>(n));
      else if (n == 0 || errno != EAGAIN)
        break;
    }
  });
  const ToolRun fifo = RunTool({"export", db, "--codes", Path("fifo.csv")});
  reader.join();
  close(fifo_in);
  EXPECT_EQ(fifo.status, kExitOk) << fifo.err;
  EXPECT_EQ(from_fifo, codes_csv);
  EXPECT_EQ(fs::status(Path("fifo.csv")).type(), fs::file_type::fifo);

  const ToolRun to_stdout = RunTool({"export", db, "--codes", "-"});
  EXPECT_EQ(to_stdout.status, kExitOk);
  EXPECT_EQ(to_stdout.out, codes_csv);
  EXPECT_EQ(to_stdout.err, "-: 2 access codes\n");

  for (const auto& [output, reason] :
       {std::pair{Path(""), "Is a directory"},
        std::pair{Path("no/such.csv"), "No such file or directory"}}) {
    const ToolRun r = RunTool({"export", db, "--codes", output});
    EXPECT_EQ(r.status, kExitRefused);
    EXPECT_EQ(r.err, "talvorn-mss: " + output + ": " + reason + "\n");
  }

  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  ASSERT_EQ(chown(db.c_str(), 4321, 4322), 0);
  ASSERT_EQ(RunTool({"import", db, "--codes", Path("c.csv")}).status, kExitOk);
  struct stat st {};
  ASSERT_EQ(stat(db.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
}

// Every spelling of one file counts: a command never writes over what it
// reads or over its other output, and refuses before it writes anything.
TEST_F(MssFiles, AnOutputNeverOverwritesAnInputOrAnotherOutput) {
  const std::string db = WriteMss("e.mss", MODEL_MORVANE, EditorImage());
  const std::string before = ReadBytes("e.mss");
  WriteBytes("c.csv", "code\n5\n");
  fs::create_directory(Path("sub"));
  fs::create_hard_link(db, Path("hard.mss"));
  const std::vector<std::string> cases[] = {
      {"export", db, "--codes", db},
      {"export", db, "--codes", Path("sub/../e.mss")},
      {"export", db, "--residents", Path("hard.mss")},
      {"export", db, "--residents", Path("same.csv"), "--codes", Path("same.csv")},
      {"export", db, "--residents", Path("same.csv"), "--codes", Path("sub/../same.csv")},
      {"import", db, "--codes", Path("c.csv"), "-o", Path("c.csv")},
      {"import", db, "--codes", db},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.back());
    const ToolRun r = RunTool(args);
    EXPECT_EQ(r.status, kExitRefused);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes("e.mss"), before);
    EXPECT_EQ(ReadBytes("c.csv"), "code\n5\n");
    EXPECT_FALSE(fs::exists(Path("same.csv")));
  }
}

TEST_F(MssFiles, ShowPrintsEveryFieldAndAStableJson) {
  Fields f;
  f.address = "Bloc \xAA";  // Ş
  f.advert = "";
  f.residents = {{12, Name("Ion\x01")},
                 {3, Name("\xDE"
                          "epe")},
                 {4, Name("")},
                 {5, Name("A\\x01B")}};
  f.codes = {1193046};
  // A file name in Windows-1250, not UTF-8: its byte is escaped so the JSON stays valid.
  const std::string db = WriteMss("db\xE9.mss", MODEL_MORVANE, EditorImage(f));
  const ToolRun json = RunTool({"show", db, "--json"});
  ASSERT_EQ(json.status, kExitOk) << json.err;
  EXPECT_EQ(json.out,
            "{\"file\":\"" + Path("db\\u00E9.mss") +
                "\",\"model\":\"Morvane\",\"model_code\":242,\"parameters\":{\"lock_time\":5,"
                "\"panel_address\":1,\"address_time\":5,\"advert_time\":5},"
                "\"address_text\":\"Bloc Ş" +
                std::string(26, ' ') + "\",\"advert_text\":\"" + std::string(64, ' ') +
                "\",\"text_flags\":{\"has_address_text\":1,\"has_advert_text\":0},"
                "\"resident_count\":4,\"code_count\":1,\"residents\":["
                "{\"row\":1,\"apartment\":12,\"name\":\"Ion\\u0001\"},"
                "{\"row\":2,\"apartment\":3,\"name\":\"Ţepe\"},"
                "{\"row\":3,\"apartment\":4,\"name\":\"\"},"
                "{\"row\":4,\"apartment\":5,\"name\":\"A\\\\x01B\"}],\"codes\":[1193046]}\n");
  const ToolRun text = RunTool({"show", db});
  EXPECT_NE(text.out.find("  |Bloc Ş          |\n  |                |\n"), std::string::npos)
      << text.out;
  // The byte 0x01 and the four characters \x01 look different.
  EXPECT_NE(text.out.find("     1         12  Ion\\x01\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("     4          5  A\\\\x01B\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("access codes: 1\n     1  1193046\n"), std::string::npos) << text.out;
}

}  // namespace
}  // namespace mss_test
