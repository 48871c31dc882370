// talvorn-mss's panel commands as a program, against the panel simulator on a
// pseudo-terminal: what lands in the files and in the panel's memory, the
// exit statuses and the one-line messages.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "db/mss_file.h"
#include "platform/platform.h"
#include "tests/tools/mss_fixture.h"
#include "tools/mss/transfer_commands.h"
#include "tools/panel_sim/panel_sim.h"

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
  pid_t Start(const std::vector<std::string>& arguments, bool adapter = true) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("TALVORN_ADAPTER_TTY=", 0) != 0) env.push_back(*e);
    if (adapter) env.push_back("TALVORN_ADAPTER_TTY=" + sim_.Path());
    std::vector<std::string> argv{kTool};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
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
  EXPECT_NE(r.out.find("image: 1 lines differ"), std::string::npos) << r.out;
}

TEST_F(MssPanel, SendCatchesAPanelThatStoresAWrongByte) {
  sim_.SetWrongByte(4000);  // in image line 125
  const ToolRun r = Program({"send", WriteMss("new.mss", MODEL_MORVANE, EditorImage())});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(
      r.err.find("verify: the panel differs from the file in 1 image lines, the first is line 125"),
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
  // clang-format off
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    bool adapter;
    std::function<void(PanelSimulator&)> panel;
    std::string message;
  } cases[] = {
      {"no adapter", {"status"}, false, {}, "talvorn-mss: Interfata seriala neconectata\n"},
      {"silent panel", {"read", "-o", Path("x.mss")}, true, [](PanelSimulator& s) { s.SetSilent(true); },
       "talvorn-mss: Panou neconectat\n"},
      {"waiting mode", {"send", good}, true, [](PanelSimulator& s) { s.SetProgramming(false); },
       "talvorn-mss: Panoul nu este in modul de programare. Folositi tagul de programare pentru a intra in "
       "acest regim.\n"},
      {"panel stops in the middle", {"read", "-o", Path("x.mss")}, true,
       [](PanelSimulator& s) { s.SetStopAfter(40); }, "talvorn-mss: Comunicatia a esuat; nothing written\n"},
      {"file too short to send", {"send", short_file}, true, {},
       "talvorn-mss: " + short_file + ": " + kMssInvalidText + "\n"},
      {"backup into a missing folder", {"erase", "--yes", "--backup", Path("none/b.mss")}, true, {},
       "talvorn-mss: " + Path("none") + ": No such file or directory\n"},
      {"backup over the file to send", {"send", good, "--backup=" + good}, true, {},
       "talvorn-mss: " + good + ": is also an input of this command\n"},
      {"read to standard output", {"read", "-o", "-"}, true, {},
       "talvorn-mss: -o -: the panel's memory is written to a .mss file, not to standard output\n"},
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
  }
  EXPECT_EQ(sim_.Memory(), Pattern());
  EXPECT_EQ(FileBytes("good.mss"), good_bytes);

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
  EXPECT_EQ(r.err.rfind("talvorn-mss: Portul este folosit de ", 0), 0u) << r.err;
  EXPECT_FALSE(std::filesystem::exists(Path("x.mss")));
}

// Ctrl+C in the middle of a read: the program ends at once, closes the port
// (the next run can open it) and writes nothing, not even a temporary file.
TEST_F(MssPanel, InterruptedReadWritesNothing) {
  sim_.SetPaced(true);
  const pid_t pid = Start({"read", "-o", Path("x.mss")});
  ASSERT_TRUE(
      sim_.WaitFor([](const panel_sim::PortCounters& c) { return c.panel.lines_sent >= 20; },
                   std::chrono::seconds(20)));
  kill(pid, SIGINT);
  const ToolRun r = Finish(pid);
  EXPECT_EQ(r.status, kExitInterrupted);
  EXPECT_EQ(r.err, "talvorn-mss: interrupted; nothing written\n");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir_))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"adapter", "stderr.txt", "stdout.txt"}));
  sim_.SetPaced(false);
  EXPECT_EQ(Program({"status"}).status, 0);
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

}  // namespace
}  // namespace mss_test
