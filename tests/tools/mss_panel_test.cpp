// talvorn-mss's panel commands as a program, against the panel simulator on a
// pseudo-terminal: what lands in the files and in the panel's memory, the
// exit statuses and the one-line messages.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "db/mss_file.h"
#include "platform/platform.h"
#include "tests/tools/mss_fixture.h"
#include "tools/mss/transfer_commands.h"
#include "tools/panel_sim/panel_sim.h"
#include "transfer/history.h"

extern char** environ;

namespace mss_test {
namespace {

using panel_sim::PanelMemory;
using panel_sim::PanelSimulator;

const std::string kTool = TALVORN_MSS;

PanelMemory Pattern() {
  PanelMemory memory{};
  for (std::size_t i = 0; i < memory.size(); ++i)
    memory[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return memory;
}

PanelMemory MemoryOf(const PanelImage& image) {
  PanelMemory memory{};
  std::copy_n(image.bytes.begin(), memory.size(), memory.begin());
  return memory;
}

class MssPanel : public MssFolder {
 protected:
  void SetUp() override {
    MssFolder::SetUp();
    sim_.SetLinkPath(Path("adapter"));
    sim_.SetModel(MODEL_MORVANE);
    sim_.SetProgramming(true);
    sim_.LoadMemory(Pattern());
    std::string error;
    ASSERT_TRUE(sim_.Start(&error)) << error;
  }
  void TearDown() override {
    sim_.Stop();
    MssFolder::TearDown();
  }

  // Starts the program with the adapter at the simulator (unless `adapter` is
  // false), stdout and stderr into files of the folder.
  // It runs in the folder, with its data folder (the backups) in it; `stdout_fd`
  // replaces the stdout file.
  pid_t Start(const std::vector<std::string>& arguments, bool adapter = true, int stdout_fd = -1) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("TALVORN_ADAPTER_TTY=", 0) != 0 &&
          std::string(*e).rfind("XDG_DATA_HOME=", 0) != 0)
        env.push_back(*e);
    if (adapter) env.push_back("TALVORN_ADAPTER_TTY=" + sim_.Path());
    env.push_back("XDG_DATA_HOME=" + Path("data"));
    std::vector<std::string> argv{kTool};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addchdir_np(&files, dir_.c_str());
    if (stdout_fd >= 0)
      posix_spawn_file_actions_adddup2(&files, stdout_fd, 1);
    else
      posix_spawn_file_actions_addopen(&files, 1, Path("stdout.txt").c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, Path("stderr.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const auto pointers = [](std::vector<std::string>& v) {
      std::vector<char*> p;
      for (std::string& s : v) p.push_back(s.data());
      p.push_back(nullptr);
      return p;
    };
    std::vector<char*> argp = pointers(argv), envp = pointers(env);
    EXPECT_EQ(posix_spawn(&pid, kTool.c_str(), &files, nullptr, argp.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&files);
    return pid;
  }

  ToolRun Finish(pid_t pid) {
    int status = -1;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes("stdout.txt"),
            ReadBytes("stderr.txt")};
  }

  ToolRun Program(const std::vector<std::string>& arguments, bool adapter = true) {
    return Finish(Start(arguments, adapter));
  }

  // Residents' names and access codes: for the user's eyes only.
  mode_t Mode(const std::string& name) {
    struct stat st {};
    EXPECT_EQ(stat(Path(name).c_str(), &st), 0) << name;
    return st.st_mode & 0777;
  }

  Bytes FileBytes(const std::string& name) {
    const std::string s = ReadBytes(name);
    return Bytes(s.begin(), s.end());
  }

  PanelSimulator sim_;
};

// The file "Salveaza in P.C." writes after a read: the model's header, the 256
// lines as the panel sent them, and the 0x1C of the end message.
Bytes SavedByTheWindow(PanelModel model, const PanelMemory& memory) {
  PanelImage image;
  std::copy(memory.begin(), memory.end(), image.bytes.begin());
  image.bytes[kTrailingByteOffset] = 0x1C;
  const MssFileBytes file = EncodeMssFile(model, image);
  return Bytes(file.begin(), file.end());
}

TEST_F(MssPanel, ReadGivesTheWindowsSavedFileAndVerifiesEqual) {
  const ToolRun read = Program({"read", "-o", Path("panel.mss")});
  ASSERT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.err, "");  // not a terminal: no progress bar
  EXPECT_EQ(FileBytes("panel.mss"), SavedByTheWindow(MODEL_MORVANE, Pattern()));
  EXPECT_EQ(Mode("panel.mss"), 0600u);

  const ToolRun verify = Program({"verify", Path("panel.mss")});
  EXPECT_EQ(verify.status, 0) << verify.err;
  EXPECT_NE(verify.out.find("hold the same database"), std::string::npos) << verify.out;
}

TEST_F(MssPanel, SendPutsTheFileIntoThePanelAfterABackup) {
  const std::string file = WriteMss("new.mss", MODEL_MORVANE, EditorImage());
  const ToolRun r = Program({"send", file, "--backup", Path("backup.mss"), "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(sim_.Memory(), MemoryOf(EditorImage()));
  EXPECT_EQ(FileBytes("backup.mss"), SavedByTheWindow(MODEL_MORVANE, Pattern()));
  EXPECT_EQ(Mode("backup.mss"), 0600u);
  EXPECT_NE(r.out.find("\"verified\":true"), std::string::npos) << r.out;
}

TEST_F(MssPanel, VerifyOfAnotherFileReportsTheDifferences) {
  Fields changed;
  changed.residents[1].name = Name("Ana Dinescu");
  sim_.LoadMemory(MemoryOf(EditorImage()));
  const ToolRun r = Program({"verify", WriteMss("other.mss", MODEL_MORVANE, EditorImage(changed))});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(
      r.out.find("resident renamed: apartment 2, row 2 -> 2: \"Ana Dinescu\" -> \"Ana Dinu\""),
      std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("image: 1 line differs"), std::string::npos) << r.out;
}

TEST_F(MssPanel, SendCatchesAPanelThatStoresAWrongByte) {
  sim_.SetWrongByte(4000);  // in image line 125
  const ToolRun r = Program({"send", WriteMss("new.mss", MODEL_MORVANE, EditorImage())});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(
      r.err.find("verify: the panel differs from the file in 1 image line, the first is line 126"),
      std::string::npos)
      << r.err;

  const ToolRun unchecked =
      Program({"send", WriteMss("new.mss", MODEL_MORVANE, EditorImage()), "--no-verify"});
  EXPECT_EQ(unchecked.status, 0) << unchecked.err;
}

TEST_F(MssPanel, EraseWithYesErasesThePanel) {
  const ToolRun r = Program({"erase", "--yes"});
  ASSERT_EQ(r.status, 0) << r.err;
  PanelMemory erased;
  erased.fill(0xFF);
  EXPECT_EQ(sim_.Memory(), erased);
}

TEST_F(MssPanel, StatusNamesTheAdapterAndThePanel) {
  sim_.SetProgramming(false);
  const ToolRun r = Program({"status", "--json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "{\"device\":\"" + sim_.Path() +
                       "\",\"connected\":true,\"model\":\"morvane\",\"mode\":\"waiting\","
                       "\"status\":\"Panou Bloc Morvane : in asteptare\"}\n");
}

TEST_F(MssPanel, RefusalsAndFailuresExitTwoWithOneLine) {
  const std::string good = WriteMss("good.mss", MODEL_MORVANE, EditorImage());
  const Bytes good_bytes = FileBytes("good.mss");
  const std::string short_file = WriteBytes("short.mss", std::string(8708, '\x01'));
  const std::string kestrin = WriteMss("kestrin.mss", MODEL_KESTRIN, EditorImage());
  std::string no_model_bytes(good_bytes.begin(), good_bytes.end());
  no_model_bytes[1] = '\xF3';
  const std::string no_model = WriteBytes("none.mss", no_model_bytes);
  // A FIFO nobody reads: opening it to write would wait for ever, holding the port.
  const std::string fifo = Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // clang-format off
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    bool adapter;
    std::function<void(PanelSimulator&)> panel;
    std::string message;
  } cases[] = {
      {"no adapter", {"status"}, false, {}, "talvorn-mss: no serial adapter connected\n"},
      {"silent panel", {"read", "-o", Path("x.mss")}, true, [](PanelSimulator& s) { s.SetSilent(true); },
       "talvorn-mss: Panou neconectat\n"},
      {"waiting mode", {"send", good}, true, [](PanelSimulator& s) { s.SetProgramming(false); },
       "talvorn-mss: Panoul nu este in modul de programare. Folositi tagul de programare pentru a intra in "
       "acest regim.\n"},
      {"panel stops in the middle", {"read", "-o", Path("x.mss")}, true,
       [](PanelSimulator& s) { s.SetStopAfter(40); },
       "talvorn-mss: Comunicatia a esuat\ntalvorn-mss: nothing written\n"},
      {"file too short to send", {"send", short_file}, true, {},
       "talvorn-mss: " + short_file + ": " + kMssInvalidText + "\n"},
      {"send without a backup folder", {"send", good}, true,
       [this](PanelSimulator&) { WriteBytes("data", ""); },
       "talvorn-mss: " + Path("data/talvorn/backups") + ": O parte a caii nu este un folder\n"
       "talvorn-mss: no backup written, nothing sent\n"},
      {"backup into a missing folder", {"erase", "--yes", "--backup", Path("none/b.mss")}, true, {},
       "talvorn-mss: " + Path("none") + ": No such file or directory\n"},
      {"backup over the file to send", {"send", good, "--backup=" + good}, true, {},
       "talvorn-mss: " + good + ": is also an input of this command\n"},
      {"read to standard output", {"read", "-o", "-"}, true, {},
       "talvorn-mss: -o -: the panel's memory is written to a .mss file, not to standard output\n"},
      {"read into a FIFO", {"read", "-o", fifo}, true, {},
       "talvorn-mss: -o " + fifo + ": not a regular file (a device or a FIFO): the panel's memory is "
       "written to a .mss file\n"},
      {"backup into a device", {"erase", "--yes", "--backup", "/dev/null"}, true, {},
       "talvorn-mss: --backup /dev/null: not a regular file (a device or a FIFO): the panel's memory "
       "is written to a .mss file\n"},
      {"file of the other model", {"send", kestrin, "--backup", Path("x.mss")}, true, {},
       "talvorn-mss: " + kestrin + ": the file is for a Kestrin panel, the panel on " + sim_.Path() +
       " is a Morvane panel: nothing sent (--force sends it all the same)\n"},
      {"file of no model", {"send", no_model, "--force"}, true, {},
       "talvorn-mss: " + no_model + ": " + kMssInvalidText + "\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.panel) c.panel(sim_);
    const ToolRun r = Program(c.arguments, c.adapter);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.message);
    EXPECT_FALSE(std::filesystem::exists(Path("x.mss")));
    sim_.SetSilent(false);
    sim_.SetStopAfter(panel_sim::kFaultOff);
    sim_.SetProgramming(true);
    std::filesystem::remove_all(Path("data"));
  }
  EXPECT_EQ(sim_.Memory(), Pattern());
  EXPECT_EQ(FileBytes("good.mss"), good_bytes);
  EXPECT_EQ(sim_.Counters().panel.reads_completed, 0);

  // --force sends a file of the other model all the same.
  const ToolRun forced = Program({"send", kestrin, "--force", "--no-verify"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(sim_.Counters().panel.writes_completed, 1);
}

TEST_F(MssPanel, EraseWithoutYesIsRefusedBeforeThePortIsOpened) {
  const ToolRun r = Program({"erase"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(
      r.err.substr(0, r.err.find('\n')),
      "talvorn-mss: erase replaces the panel's whole memory with 0xFF: give --yes to go ahead");
  EXPECT_EQ(sim_.Counters().panel.polls, 0);
}

// The window program holds the port: the platform's open fails to lock it.
TEST_F(MssPanel, APortHeldByAnotherProgramIsBusy) {
  static char name[] = "mss_panel_test";
  static char* argv[] = {name, nullptr};
  InitPlatformWithoutWindows(1, argv);
  SetComPortDevice(7, sim_.Path());
  ASSERT_EQ(OpenComConfig(7, "", 9600, 0, 8, 1, 48, 48), PLAT_OK);
  const ToolRun r = Program({"read", "-o", Path("x.mss")});
  CloseCom(7);
  EXPECT_EQ(r.status, 2);
  // Who holds it, then the system's reason: both in the tool's one language.
  EXPECT_EQ(r.err.rfind("talvorn-mss: the port is used by ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("\ntalvorn-mss: " + sim_.Path() + ": the port cannot be opened: "),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(Path("x.mss")));
}

// Ctrl+C in the middle of a read, or the terminal's hang-up (an ssh session
// that drops): the program ends at once, closes the port (the next run can
// open it) and writes nothing, not even a temporary file, but its line in the
// history, which says the read was stopped.
TEST_F(MssPanel, InterruptedReadWritesNothing) {
  for (const int signal : {SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    sim_.SetPaced(true);
    const int before = sim_.Counters().panel.lines_sent;
    const pid_t pid = Start({"read", "-o", Path("x.mss")});
    ASSERT_TRUE(sim_.WaitFor(
        [&](const panel_sim::PortCounters& c) { return c.panel.lines_sent >= before + 20; },
        std::chrono::seconds(20)));
    kill(pid, signal);
    const ToolRun r = Finish(pid);
    EXPECT_EQ(r.status, kExitInterrupted);
    EXPECT_EQ(r.err, "talvorn-mss: interrupted; nothing written\n");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_))
      left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"adapter", "data", "stderr.txt", "stdout.txt"}));
    const History history = ParseHistory(ReadBytes("data/talvorn/history.jsonl"));
    ASSERT_FALSE(history.entries.empty());
    EXPECT_EQ(history.entries.back().outcome, HistoryOutcome::STOPPED);
    EXPECT_EQ(history.entries.back().phase, "read");
    sim_.SetPaced(false);
    EXPECT_EQ(Program({"status"}).status, 0);
  }
}

// --port as a script may give it: each refusal names the path tried and why;
// a relative path is the current folder's, never /dev's.
TEST_F(MssPanel, PortValuesThatCannotBeUsedAreNamedWithTheReason) {
  fs::create_directory(Path("folder"));
  const std::string plain = WriteBytes("plain", "not a tty");
  const std::string cannot = ": the port cannot be opened: ";
  const std::string not_serial = "not a serial port (Inappropriate ioctl for device)\n";
  const struct {
    const char* what;
    std::string port;
    int status;
    std::string message;
  } cases[] = {
      {"empty (an unset variable)", "", 2,
       "talvorn-mss: --port \"\": no port named (an unset variable?); nothing sent\n"},
      {"relative, in the current folder", "adapter", 0, ""},
      {"relative, missing here", "ttyUSB0", 2,
       "talvorn-mss: " + Path("ttyUSB0") + cannot + "No such file or directory\n"},
      {"missing", Path("none/tty"), 2,
       "talvorn-mss: " + Path("none/tty") + cannot + "No such file or directory\n"},
      {"a folder", Path("folder"), 2,
       "talvorn-mss: " + Path("folder") + cannot + "Is a directory\n"},
      {"a regular file", plain, 2, "talvorn-mss: " + plain + cannot + not_serial},
      {"a device that is no tty", "/dev/null", 2, "talvorn-mss: /dev/null" + cannot + not_serial},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // No adapter to fall back on: a refused --port must not reach another one.
    const ToolRun r = Program({"status", "--port", c.port}, false);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.message);
  }
  EXPECT_EQ(sim_.Counters().panel.polls, 1);  // the relative path's only
}

// Without --backup, send and erase first read the panel into the window's
// backup folder, kept to the user; --no-backup skips it.
TEST_F(MssPanel, SendAndEraseBackUpThePanelByDefault) {
  const std::string file = WriteMss("new.mss", MODEL_MORVANE, EditorImage());
  const ToolRun sent = Program({"send", file});
  ASSERT_EQ(sent.status, 0) << sent.err;
  const fs::path folder = Path("data/talvorn/backups");
  std::vector<fs::path> backups;
  for (const auto& entry : fs::directory_iterator(folder)) backups.push_back(entry.path());
  ASSERT_EQ(backups.size(), 1u);
  // Named as the window names it: the model, then the building its address line
  // holds (the naming rule's table is in history_test).
  EXPECT_NE(backups[0].filename().string().find("_Morvane_"), std::string::npos);
  EXPECT_EQ(FileBytes("data/talvorn/backups/" + backups[0].filename().string()),
            SavedByTheWindow(MODEL_MORVANE, Pattern()));
  EXPECT_EQ(Mode("data/talvorn/backups/" + backups[0].filename().string()), 0600u);
  EXPECT_EQ(Mode("data/talvorn/backups"), 0700u);
  EXPECT_NE(sent.out.find("; its earlier memory is in " + backups[0].string()), std::string::npos)
      << sent.out;

  const int reads = sim_.Counters().panel.reads_completed;
  ASSERT_EQ(Program({"erase", "--yes", "--no-backup"}).status, 0);
  EXPECT_EQ(sim_.Counters().panel.reads_completed, reads);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  EXPECT_EQ(Program({"erase", "--yes", "--no-backup", "--backup", Path("b.mss")}).status, 2);
}

// Two programs sending to two panels at once, with one data folder: each
// panel's earlier memory is in a backup of its own, whole, and each program
// names the file it wrote (both used to name one file, and one panel's memory
// was lost under it).
TEST_F(MssPanel, TwoProgramsBackingUpAtOnceKeepEachPanelsMemory) {
  PanelSimulator other;
  other.SetLinkPath(Path("adapter2"));
  other.SetModel(MODEL_MORVANE);
  other.SetProgramming(true);
  PanelMemory other_memory = Pattern();
  std::reverse(other_memory.begin(), other_memory.end());
  other.LoadMemory(other_memory);
  std::string error;
  ASSERT_TRUE(other.Start(&error)) << error;
  const std::string file = WriteMss("new.mss", MODEL_MORVANE, EditorImage());
  const std::string ports[2] = {sim_.Path(), other.Path()};
  const PanelMemory earlier[2] = {Pattern(), other_memory};
  int outputs[2];
  pid_t pids[2];
  for (int i = 0; i < 2; ++i) {
    outputs[i] = open(Path("out" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pids[i] = Start({"send", file, "--no-verify", "--port", ports[i]}, true, outputs[i]);
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Finish(pids[i]).status, 0);
    close(outputs[i]);
  }
  other.Stop();
  std::vector<std::string> backups;
  for (const auto& entry : fs::directory_iterator(Path("data/talvorn/backups")))
    backups.push_back(entry.path().string());
  ASSERT_EQ(backups.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const std::string said = ReadBytes("out" + std::to_string(i));
    const std::size_t at = said.find("; its earlier memory is in ");
    ASSERT_NE(at, std::string::npos) << said;
    const std::string named = said.substr(at + 27, said.size() - at - 28);
    ASSERT_NE(std::find(backups.begin(), backups.end(), named), backups.end()) << named;
    const std::string s = ReadBytes(fs::relative(named, dir_).string());
    EXPECT_EQ(Bytes(s.begin(), s.end()), SavedByTheWindow(MODEL_MORVANE, earlier[i]));
  }
}

// A send that stops half way says where the panel's earlier memory is and the
// exact command that puts it back; that command does. Under --json the
// failure is a document on stdout too.
TEST_F(MssPanel, AFailedSendGivesTheCommandThatRestoresThePanel) {
  sim_.SetSlowMs(3);
  const std::string backup = Path("earlier copy.mss");  // a name the shell must quote
  const pid_t pid = Start({"send", WriteMss("new.mss", MODEL_MORVANE, EditorImage()), "--backup",
                           backup, "--port", sim_.Path(), "--json"});
  ASSERT_TRUE(sim_.WaitFor([](const panel_sim::PortCounters& c) { return c.panel.blocks >= 20; },
                           std::chrono::seconds(30)));
  kill(pid, SIGINT);
  const ToolRun r = Finish(pid);
  sim_.SetSlowMs(0);
  EXPECT_EQ(r.status, kExitInterrupted);
  const std::string restore = "talvorn-mss send '" + backup + "' --port " + sim_.Path();
  EXPECT_EQ(
      r.err,
      "talvorn-mss: interrupted; the panel may hold part of the data; its earlier memory is in " +
          backup + "; to put it back: " + restore + "\n");
  EXPECT_EQ(r.out,
            "{\"command\":\"send\",\"status\":130,\"error\":\"interrupted; the panel may hold "
            "part of the data; its earlier memory is in " +
                backup +
                "; to put it back: talvorn-mss "
                "send '" +
                backup + "' --port " + sim_.Path() +
                "\",\"messages\":[\"interrupted; the "
                "panel may hold part of the data; its earlier memory is in " +
                backup +
                "; to put it "
                "back: talvorn-mss send '" +
                backup + "' --port " + sim_.Path() + "\"]}\n");
  ASSERT_NE(sim_.Memory(), Pattern());

  // The restore command as printed, through a shell.
  const std::string command = "XDG_DATA_HOME=" + Path("data") + " " + kTool +
                              restore.substr(std::string("talvorn-mss").size()) +
                              " > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(sim_.Memory(), Pattern());
}

// "verify" gives one verdict: a byte that no field shows still makes the panel
// differ, and the text never says "the same database" then.
TEST_F(MssPanel, VerifySaysOneThing) {
  PanelMemory memory = MemoryOf(EditorImage());
  memory[12] ^= 0x5A;  // between the parameters and the texts: no field
  sim_.LoadMemory(memory);
  const std::string file = WriteMss("file.mss", MODEL_MORVANE, EditorImage());
  const ToolRun text = Program({"verify", file});
  EXPECT_EQ(text.status, 1);
  EXPECT_EQ(text.out,
            "image: 1 line differs, the first is line 1 (in bytes that no field shows)\n");
  const ToolRun json = Program({"verify", file, "--json"});
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(
      json.out.rfind("{\"differs\":true,\"lines_differ\":1,\"first_line\":1,\"diff\":{\"a\":\"" +
                         file + "\",\"b\":\"panel:" + sim_.Path() + "\",\"differs\":true,",
                     0),
      0u)
      << json.out;
}

// The results were complete when the reader of stdout went away: the read's
// status stands, and the file is there.
TEST_F(MssPanel, AReaderThatLeavesDoesNotChangeTheStatus) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  close(pipe_fds[0]);
  const pid_t pid = Start({"read", "-o", Path("x.mss"), "--json"}, true, pipe_fds[1]);
  close(pipe_fds[1]);
  const ToolRun r = Finish(pid);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(FileBytes("x.mss"), SavedByTheWindow(MODEL_MORVANE, Pattern()));
}

// A write past the file-size limit fails with its reason instead of the signal
// ending the program without a word.
TEST_F(MssPanel, AFileSizeLimitFailsTheWriteWithItsReason) {
  // Everything the child needs is made before the fork: the simulator's thread
  // may hold the allocator's lock at that moment.
  const std::string out = Path("stdout.txt"), err = Path("stderr.txt"), file = Path("x.mss");
  const std::string adapter = "TALVORN_ADAPTER_TTY=" + sim_.Path();
  // Its history goes into the test's own folder, never a file of earlier runs.
  const std::string home = "HOME=" + Path(""), data = "XDG_DATA_HOME=" + Path("data");
  char* const argv[] = {const_cast<char*>(kTool.c_str()), const_cast<char*>("read"),
                        const_cast<char*>("-o"), const_cast<char*>(file.c_str()), nullptr};
  char* const envp[] = {const_cast<char*>(adapter.c_str()), const_cast<char*>(home.c_str()),
                        const_cast<char*>(data.c_str()), nullptr};
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_DFL);
    const rlimit small{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &small);
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    execve(argv[0], argv, envp);
    _exit(127);
  }
  const ToolRun r = Finish(pid);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "talvorn-mss: " + file + ": File too large\n");
  EXPECT_FALSE(fs::exists(file));
}

// --twice: a second read must agree with the first, or nothing is written (the
// protocol has no checksum, a changed byte would be saved as it came).
TEST_F(MssPanel, ReadTwiceWritesOnlyWhatBothReadsAgreeOn) {
  const ToolRun agreed = Program({"read", "-o", Path("x.mss"), "--twice"});
  ASSERT_EQ(agreed.status, 0) << agreed.err;
  EXPECT_EQ(FileBytes("x.mss"), SavedByTheWindow(MODEL_MORVANE, Pattern()));
  EXPECT_NE(agreed.out.find(", confirmed by a second read"), std::string::npos);
  EXPECT_EQ(sim_.Counters().panel.reads_completed, 2);

  // The panel's line 200 changes between the two reads, as a byte changed on
  // the cable would show.
  sim_.SetSlowMs(3);
  const int lines = sim_.Counters().panel.lines_sent;
  const pid_t pid = Start({"read", "-o", Path("y.mss"), "--twice"});
  ASSERT_TRUE(sim_.WaitFor(
      [&](const panel_sim::PortCounters& c) { return c.panel.lines_sent >= lines + 256 + 10; },
      std::chrono::seconds(30)));
  PanelMemory changed = Pattern();
  changed[200 * 32 + 5] ^= 0x01;
  sim_.LoadMemory(changed);
  const ToolRun r = Finish(pid);
  sim_.SetSlowMs(0);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "talvorn-mss: the two reads differ in 1 image line, the first is line 201 (a noisy "
            "cable?); nothing written\n");
  EXPECT_FALSE(fs::exists(Path("y.mss")));
}

TEST(MssProgressText, BarLinesAndTimeLeft) {
  // clang-format off
  const struct {
    const char* phase;
    int lines;
    double elapsed;
    std::string text;
  } cases[] = {
      {"Citire", 0, 0.0, "Citire             [--------------------]   0/256      "},
      {"Citire", 128, 5.2, "Citire             [##########----------] 128/256   6 s"},
      {"Copie de siguranta", 64, 2.5, "Copie de siguranta [#####---------------]  64/256   8 s"},
      {"Verificare", 256, 10.4, "Verificare         [####################] 256/256      "},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(ProgressText(c.phase, c.lines, c.elapsed), c.text);
}

// The history after the tool's transfers: a read, a send that the panel
// stopped answering at line 120, the same send again (its backup is of a
// panel left half written), a restore of that backup only with --yes; newest
// first by building, and a damaged line named without hiding the others.
TEST_F(MssPanel, HistoryTellsWhatHappenedToEachBuilding) {
  const std::string lalelor =
      WriteMss("lalelor.mss", MODEL_MORVANE, EditorImage({.address = "Str. Lalelor 7"}));
  ASSERT_EQ(Program({"read", "-o", Path("first.mss")}).status, 0);
  sim_.SetStopAfter(120);
  const ToolRun cut = Program({"send", lalelor, "--no-backup"});
  ASSERT_EQ(cut.status, 2) << cut.err;
  sim_.SetStopAfter(panel_sim::kFaultOff);
  const ToolRun sent = Program({"send", lalelor, "--backup", Path("half.mss")});
  ASSERT_EQ(sent.status, 0) << sent.err;

  const std::string history_file = Path("data") + "/talvorn/history.jsonl";
  History h = ParseHistory(ReadBytes("data/talvorn/history.jsonl"));
  ASSERT_EQ(h.entries.size(), 3u) << ReadBytes("data/talvorn/history.jsonl");
  EXPECT_TRUE(h.damaged.empty());
  const HistoryEntry& read = h.entries[0];
  EXPECT_EQ(read.command, HistoryCommand::READ);
  EXPECT_EQ(read.program, HistoryProgram::TOOL);
  EXPECT_EQ(read.file, Path("first.mss"));
  EXPECT_EQ(read.outcome, HistoryOutcome::COMPLETE);
  const HistoryEntry& stopped = h.entries[1];
  EXPECT_EQ(stopped.address, "Str. Lalelor 7");
  EXPECT_EQ(stopped.outcome, HistoryOutcome::FAILED);
  EXPECT_EQ(stopped.phase, "write");
  EXPECT_EQ(stopped.lines, 120);
  EXPECT_EQ(stopped.reason, "Comunicatia a esuat");
  const HistoryEntry& again = h.entries[2];
  EXPECT_EQ(again.outcome, HistoryOutcome::COMPLETE);
  EXPECT_TRUE(again.verified);
  EXPECT_EQ(again.backup, Path("half.mss"));
  EXPECT_TRUE(again.partial);  // taken of the panel the cut send left
  EXPECT_EQ(again.file, lalelor);

  const ToolRun shown = Program({"history"}, false);
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.err, "");
  const std::size_t building = shown.out.find("Str. Lalelor 7 (Morvane)\n");
  const std::size_t newest = shown.out.find("send (tool): complete, verified\n");
  const std::size_t older = shown.out.find(
      "send (tool): failed after 120 or 121 of 256 lines were written; the panel was left half "
      "written: Comunicatia a esuat\n");
  const std::size_t other = shown.out.find("read (tool): complete\n");
  ASSERT_NE(older, std::string::npos) << shown.out;
  EXPECT_LT(building, newest);
  EXPECT_LT(newest, older);
  EXPECT_LT(older, other);  // the building with the newest transfer comes first
  EXPECT_NE(shown.out.find("backup of a half-written panel: " + Path("half.mss") + "\n"),
            std::string::npos)
      << shown.out;

  // A restore names what it would put back, and needs --yes.
  const ToolRun asked = Program({"restore", Path("half.mss")});
  EXPECT_EQ(asked.status, 2);
  EXPECT_EQ(asked.err, "talvorn-mss: " + Path("half.mss") +
                           " holds the Morvane panel's memory of Str. Lalelor 7: give --yes to put "
                           "it back into the panel (its present memory is backed up first)\n");
  const ToolRun restored = Program({"restore", Path("half.mss"), "--yes", "--no-backup"});
  ASSERT_EQ(restored.status, 0) << restored.err;
  EXPECT_EQ(Bytes(SavedByTheWindow(MODEL_MORVANE, sim_.Memory())), FileBytes("half.mss"));
  h = ParseHistory(ReadBytes("data/talvorn/history.jsonl"));
  ASSERT_EQ(h.entries.size(), 4u);
  EXPECT_EQ(h.entries[3].command, HistoryCommand::RESTORE);
  EXPECT_TRUE(h.entries[3].verified);

  // A line that is no entry is named; the entries after it still show.
  { std::ofstream(history_file, std::ios::app) << "{\"time\": cut\n"; }
  ASSERT_EQ(Program({"read", "-o", Path("last.mss")}).status, 0);
  const ToolRun damaged = Program({"history", "--json"}, false);
  EXPECT_EQ(damaged.status, 0);
  EXPECT_EQ(damaged.err, "talvorn-mss: " + history_file +
                             ": line 5 skipped: the value of \"time\" is cut or malformed\n");
  EXPECT_EQ(damaged.out.rfind("{\"history\":\"" + history_file + "\",\"buildings\":[", 0), 0u)
      << damaged.out;
  EXPECT_NE(damaged.out.find("\"file\":\"" + Path("last.mss") + "\""), std::string::npos);
  EXPECT_NE(damaged.out.find("\"damaged\":[{\"line\":5,"), std::string::npos) << damaged.out;
}

}  // namespace
}  // namespace mss_test
