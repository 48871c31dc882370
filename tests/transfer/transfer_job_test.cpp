// Transfers as a user runs them through the main window, against a panel on a
// real pseudo-terminal: one at a time, never a mixed or misaligned database,
// only after the panel answered, the backup before a write, the read-back
// after a send, the questions before an erase, a stop and a close.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include "app/startup.h"
#include "db/mss_file.h"
#include "editor/desktop_files.h"
#include "editor/editor_state.h"
#include "tests/support/message_bytes.h"
#include "tests/support/pty.h"
#include "tests/support/sim_memory.h"
#include "tests/transfer/commands_fixture.h"
#include "tools/panel_sim/panel_behaviour.h"
#include "transfer/history.h"
#include "transfer/job_presenter.h"
#include "transfer/transfer_job.h"

namespace {

using namespace panel_sim;
using namespace ui::panel;
using Jobs = CommandsFixture;

const char* const kProgramming = "Panou Bloc Morvane : Mod Programare";

// A memory unlike MemoryWithLineFeeds.
PanelMemory FileMemory() {
  PanelMemory m{};
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = static_cast<std::uint8_t>(i * 13 + i / 32 + 1);
  return m;
}

Bytes LineFormOf(const PanelMemory& memory) {
  Bytes lines;
  for (std::size_t n = 0; n < kImageLines; ++n) {
    const ImageLine line = LineOfMemory(memory, n);
    lines.insert(lines.end(), line.begin(), line.end());
  }
  return lines;
}

std::string BackupFolder() { return AppDataFolder() + "/backups"; }

// The backup files, in the order of their names.
std::vector<std::string> Backups() {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(BackupFolder(), error))
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

void RemoveBackups() {
  std::error_code ignored;
  std::filesystem::remove_all(AppDataFolder(), ignored);
}

// Serves a panel on a pseudo-terminal of the test's own, on a thread of its
// own as the simulator does, until it is destroyed.
class ServedPty {
 public:
  template <typename Serve>
  void Run(Serve serve) {
    thread_ = std::thread([this, serve] {
      while (!stop_) {
        const std::vector<unsigned char> in = pty_.Read(std::chrono::milliseconds(1));
        if (!in.empty()) serve(in);
      }
    });
  }
  ~ServedPty() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  TestPty& pty() { return pty_; }

 private:
  TestPty pty_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class JobsWithPanel : public CommandsFixture {
 protected:
  void SetUp() override {
    CommandsFixture::SetUp();
    RemoveBackups();
  }
  void TearDown() override {
    RemoveBackups();
    CommandsFixture::TearDown();
  }
  void Start(const PanelMemory& memory) {
    sim.LoadMemory(memory);
    sim.SetProgramming(true);
    StartWithPanel(kProgramming);
  }
  // "Trimite" pressed for a file of its own, the panel answering slowly
  // enough for the test to act in the middle of the transfer.
  void StartSlowSend(bool backup, bool verify) {
    Start(MemoryWithLineFeeds());
    SetChecks(backup, verify);
    Load(WriteFile("trimis.mss", EncodeMemoryMss(MODEL_MORVANE, FileMemory())));
    sim.SetSlowMs(4);
    Click(SEND_DB);
  }
  // A send with its backup and read-back, ended by `signal` (a logout, a
  // kill) once `phase` has moved ten lines; the program then shuts down as
  // after its close box. What it said on its error stream.
  std::string SignalDuring(Phase phase, int signal) {
    StartSlowSend(true, true);
    const TransferJob& job = Link().Job();
    EXPECT_TRUE(WaitUntil(
        [&] {
          return job.running && job.phases[job.at] == phase && Link().State().block_count >= 10;
        },
        60000));
    testing::internal::CaptureStderr();
    raise(signal);
    const bool ended = WaitUntil([] { return Link().State().receive_buffer == nullptr; });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ended);
    for (const DialogRequest& d : asked) EXPECT_NE(d.kind, DialogRequest::Confirm) << d.text;
    ShutDown();
    return said;
  }

  // The next program finds the port free: no lock, no exclusive mode.
  void ExpectPortFree() {
    const int fd = open(sim.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int exclusive = 1;
    EXPECT_EQ(ioctl(fd, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    close(fd);
  }

  std::size_t Boxes(const char* title) const {
    std::size_t n = 0;
    for (const DialogRequest& d : asked) n += d.kind == DialogRequest::Message && d.title == title;
    return n;
  }
};

// ---- a panel that the test serves itself, to put junk on the cable ----------

// Where junk goes: in front of line k of the read, or of its end message.
constexpr int kBeforeEnd = 256;

// The simulator's panel behaviour, served by the test on a pseudo-terminal of
// its own, with junk bytes written in front of one answer of a read.
class JunkPanel {
 public:
  JunkPanel(const PanelMemory& memory, int before, Bytes junk)
      : before_(before), junk_(std::move(junk)) {
    panel_.memory = memory;
    panel_.programming = true;
    served_.Run([this](const std::vector<unsigned char>& in) { Serve(in); });
  }
  const std::string& Path() { return served_.pty().path(); }
  bool ok() { return served_.pty().ok(); }

 private:
  void Serve(const std::vector<unsigned char>& in) {
    const PanelCounters before = panel_.counters;
    for (const auto& answer : FeedPanel(panel_, in.data(), in.size())) {
      const bool line =
          panel_.counters.lines_sent > before.lines_sent && before.lines_sent == before_;
      const bool end = panel_.counters.ends_sent > before.ends_sent && before_ == kBeforeEnd;
      if (line || end) served_.pty().Write(junk_);
      served_.pty().Write(answer);
    }
  }

  PanelBehaviour panel_;
  int before_;
  Bytes junk_;
  ServedPty served_;  // last: its thread ends before the panel goes
};

// Junk on the cable during a read, wherever it comes, the end message's place
// included: the read is given up with a message; without junk it completes
// byte-exact. It is never offered mixed.
TEST_F(Jobs, JunkDuringAReadIsNeverOfferedForSaving) {
  struct Case {
    const char* name;
    int before;
    Bytes junk;
    bool completes;
  } cases[] = {
      {"before line 0", 0, Bytes{0x00, 0x41, 0x0A, 0x7F}, false},
      {"before line 107", 107, Bytes{0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20}, false},
      {"sixteen bytes before line 255", 255, Bytes(16, 0x0A), false},
      {"before the end message", kBeforeEnd, Bytes{0x13, 0x37, 0x0A, 0x55}, false},
      {"a whole line before the end message", kBeforeEnd, Bytes(34, 0x0A), false},
      {"none", kBeforeEnd, Bytes{}, true},
  };
  const PanelMemory memory = MemoryWithLineFeeds();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JunkPanel panel(memory, c.before, c.junk);  // in place of the simulator
    ASSERT_TRUE(panel.ok());
    setenv("TALVORN_ADAPTER_TTY", panel.Path().c_str(), 1);
    StartProgram();
    ASSERT_TRUE(WaitForStatus(kProgramming));
    std::memset(Link().State().receive_buffer.get(), 0x5A, kReceiveBufferSize);
    asked.clear();
    Click(READ_DB);
    ASSERT_TRUE(RunTransfer());
    if (c.completes) {
      EXPECT_TRUE(asked.empty());
      EXPECT_EQ(Dimmed(SAVE_DB), 0);
      const Bytes lines = LineFormOf(memory);
      EXPECT_EQ(0, std::memcmp(Link().State().receive_buffer.get(), lines.data(), lines.size()));
      EXPECT_EQ(Line(), "Citire terminata: baza de date poate fi salvata");
    } else {
      EXPECT_EQ(LastBox(), "Eroare / " + LineFormLostText(Phase::READ));
      EXPECT_EQ(Dimmed(SAVE_DB), 1);
      EXPECT_EQ(Line(), "Citire esuata: nimic nu a fost salvat");
      // The panel must answer again before the next transfer.
      Click(READ_DB);
      EXPECT_EQ(LastBox(), "Atentie / Panou neconectat");
    }
    ShutDown();
    Link().ResetState();
  }
}

// The simulator's panel behaviour, served by the test, with one byte of one
// line changed on its way to the PC: the cable's fault that no line form shows.
class GarblingPanel {
 public:
  // `line` counts the lines sent since the start: 256 + n is line n of the second read.
  GarblingPanel(const PanelMemory& memory, int line) : line_(line) {
    panel_.memory = memory;
    panel_.programming = true;
    served_.Run([this](const std::vector<unsigned char>& in) { Serve(in); });
  }
  const std::string& Path() { return served_.pty().path(); }
  bool ok() { return served_.pty().ok(); }
  int ReadsCompleted() const { return reads_completed_; }

 private:
  void Serve(const std::vector<unsigned char>& in) {
    const PanelCounters before = panel_.counters;
    for (auto answer : FeedPanel(panel_, in.data(), in.size())) {
      if (before.lines_sent == line_ && panel_.counters.lines_sent > before.lines_sent)
        answer[9] ^= 0x20;  // a letter of a name, in another case
      served_.pty().Write(answer);
    }
    reads_completed_ = panel_.counters.reads_completed;
  }

  PanelBehaviour panel_;
  int line_;
  std::atomic<int> reads_completed_{0};
  ServedPty served_;  // last: its thread ends before the panel goes
};

// "Citire de control": the panel read twice and the reads compared. Only two
// reads that agree are offered; a byte changed on the cable in either is
// reported, and nothing is offered. The box is remembered.
TEST_F(Jobs, AConfirmedReadOffersOnlyWhatBothReadsAgreeOn) {
  struct Case {
    const char* name;
    int garbled_line;  // -1: none
    bool offered;
  } cases[] = {
      {"both reads agree", -1, true},
      {"line 160 changed in the first read", 160, false},
      {"line 160 changed in the second read", 256 + 160, false},
  };
  const PanelMemory memory = MemoryWithLineFeeds();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GarblingPanel panel(memory, c.garbled_line);
    ASSERT_TRUE(panel.ok());
    setenv("TALVORN_ADAPTER_TTY", panel.Path().c_str(), 1);
    StartProgram();
    ASSERT_TRUE(WaitForStatus(kProgramming));
    SetConfirmRead(true);
    EXPECT_TRUE(ReadTransferChecks().confirm);
    asked.clear();
    Click(READ_DB);
    EXPECT_EQ(Line(), "Citire 0/256 (0%)");
    ASSERT_TRUE(RunTransfer());
    EXPECT_EQ(panel.ReadsCompleted(), 2);
    if (c.offered) {
      EXPECT_TRUE(asked.empty());
      EXPECT_EQ(Dimmed(SAVE_DB), 0);
      const Bytes lines = LineFormOf(memory);
      EXPECT_EQ(0, std::memcmp(Link().State().receive_buffer.get(), lines.data(), lines.size()));
      EXPECT_EQ(Line(), "Citire terminata si confirmata: baza de date poate fi salvata");
    } else {
      EXPECT_EQ(LastBox(), "Eroare / " + ConfirmDifferenceText({.lines = 1, .first_line = 160}));
      EXPECT_EQ(Dimmed(SAVE_DB), 1);
      EXPECT_EQ(Line(), ConfirmDifferingText({.lines = 1, .first_line = 160}));
    }
    ShutDown();
    Link().ResetState();
  }
  unsetenv("TALVORN_ADAPTER_TTY");
  StartProgram();
  SetConfirmRead(false);
  EXPECT_FALSE(ReadTransferChecks().confirm);
}

// With "Citire de control" on, the backup before a write is read twice too: a
// byte changed on the cable in either read saves no backup and writes
// nothing; two reads that agree are saved and the write goes on.
TEST_F(Jobs, AConfirmedBackupIsSavedOnlyWhenBothReadsAgree) {
  const PanelMemory memory = MemoryWithLineFeeds();
  for (const int garbled : {-1, 40, 256 + 40}) {
    SCOPED_TRACE(garbled);
    RemoveBackups();
    GarblingPanel panel(memory, garbled);
    ASSERT_TRUE(panel.ok());
    setenv("TALVORN_ADAPTER_TTY", panel.Path().c_str(), 1);
    StartProgram();
    ASSERT_TRUE(WaitForStatus(kProgramming));
    SetConfirmRead(true);
    SetChecks(true, false);
    confirm_answer = 1;
    asked.clear();
    Click(ERASE_PANEL);
    ASSERT_TRUE(RunTransfer());
    EXPECT_EQ(panel.ReadsCompleted(), 2);
    if (garbled < 0) {
      ASSERT_EQ(Backups().size(), 1u);
      Bytes backup = EncodeMemoryMss(MODEL_MORVANE, memory);
      backup.back() = 0x1C;
      EXPECT_EQ(ReadFile(Backups()[0]), backup);
      EXPECT_EQ(Line(), DoneText(PanelCommand::ERASE, false, Backups()[0]));
    } else {
      EXPECT_EQ(LastBox(), "Eroare / " + BackupConfirmDifferenceText(
                                             PanelCommand::ERASE, {.lines = 1, .first_line = 40}));
      EXPECT_TRUE(Backups().empty());
      EXPECT_EQ(Line(), BackupConfirmDifferingText({.lines = 1, .first_line = 40}));
    }
    ShutDown();
    Link().ResetState();
  }
  unsetenv("TALVORN_ADAPTER_TTY");
}

// A panel or a cable that would have the wrong data offered or written: a line
// sent twice, a poll's answer that meets the command given while it was on its
// way, a file for the other model or for none. Each case ends either in the
// panel's data moved byte-exact, or in a box with nothing offered or written.
TEST_F(JobsWithPanel, NothingMixedIsOfferedOrWritten) {
  enum class Ends { READ_OFFERED, FILE_IN_PANEL, REFUSED, ABANDONED };
  struct Case {
    const char* name;
    PanelCommand command;
    bool backup = false;
    int repeat_line = kFaultOff;    // the panel sends this line of a read twice
    bool paced = false;             // the link at 9600 baud both ways
    bool poll_on_its_way = false;   // the command is given while a poll's answer is delayed
    std::uint8_t file_code = 0xF2;  // the loaded file's model code (the panel is a Morvane)
    Ends ends;
    std::string box = "";  // the last box, "title / text"
  } cases[] = {
      // Paced as on the wire: unpaced, a whole line could arrive in the instant
      // between the read of the chunk before it and the queue's discard.
      {.name = "read, line 99 sent twice",
       .command = PanelCommand::READ,
       .repeat_line = 99,
       .paced = true,
       .ends = Ends::ABANDONED,
       .box = "Eroare / " + LineFormLostText(Phase::READ)},
      {.name = "send's backup, line 40 sent twice",
       .command = PanelCommand::SEND,
       .backup = true,
       .repeat_line = 40,
       .paced = true,
       .ends = Ends::ABANDONED,
       .box = "Eroare / " + LineFormLostText(Phase::BACKUP)},
      {.name = "read while a poll is answered late",
       .command = PanelCommand::READ,
       .poll_on_its_way = true,
       .ends = Ends::READ_OFFERED},
      {.name = "send without backup while a poll is answered late",
       .command = PanelCommand::SEND,
       .poll_on_its_way = true,
       .ends = Ends::FILE_IN_PANEL},
      {.name = "send with backup while a poll is answered late",
       .command = PanelCommand::SEND,
       .backup = true,
       .poll_on_its_way = true,
       .ends = Ends::FILE_IN_PANEL},
      {.name = "send of a Kestrin file to a Morvane panel",
       .command = PanelCommand::SEND,
       .backup = true,
       .file_code = 0xF1,
       .ends = Ends::REFUSED,
       .box = "Atentie / Fisierul incarcat este pentru un panou Kestrin, dar panoul conectat este "
              "un panou Morvane.\nTrimiterea nu a inceput; panoul nu a fost modificat."},
      {.name = "load of a file of no model",
       .command = PanelCommand::SEND,
       .file_code = 0xF3,
       .ends = Ends::REFUSED,
       .box = std::string("Eroare / ") + kMssInvalidText},
  };
  const PanelMemory memory = MemoryWithLineFeeds();
  const PanelMemory file_memory = FileMemory();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveBackups();
    sim.SetRepeatLine(c.repeat_line);
    sim.SetPollDelayMs(c.poll_on_its_way ? 300 : 0);
    sim.SetPaced(c.paced);
    Start(memory);
    SetChecks(c.backup, false);
    asked.clear();
    if (c.command == PanelCommand::SEND) {
      Bytes file = EncodeMemoryMss(MODEL_MORVANE, file_memory);
      file[1] = c.file_code;
      Load(WriteFile("trimis.mss", file));
    }
    std::memset(Link().State().receive_buffer.get(), 0x5A, kReceiveBufferSize);
    const PanelCounters before = sim.Counters().panel;
    if (c.poll_on_its_way) {
      Tick();
      ASSERT_TRUE(sim.WaitFor([&](const PortCounters& n) { return n.panel.polls > before.polls; },
                              std::chrono::seconds(5)));
      ASSERT_TRUE(Link().State().awaiting_reply);
    }
    Click(c.command == PanelCommand::READ ? READ_DB : SEND_DB);
    ASSERT_TRUE(RunTransfer());
    const PanelCounters after = sim.Counters().panel;
    std::string box;
    for (const DialogRequest& d : asked)
      if (d.kind != DialogRequest::FileSelect) box = d.title + " / " + d.text;
    EXPECT_EQ(box, c.box);
    EXPECT_EQ(Dimmed(SAVE_DB), c.ends == Ends::READ_OFFERED ? 0 : 1);
    switch (c.ends) {
      case Ends::READ_OFFERED: {
        const Bytes lines = LineFormOf(memory);
        EXPECT_EQ(0, std::memcmp(Link().State().receive_buffer.get(), lines.data(), lines.size()));
        EXPECT_EQ(Line(), "Citire terminata: baza de date poate fi salvata");
        break;
      }
      case Ends::FILE_IN_PANEL:
        EXPECT_EQ(sim.Memory(), file_memory);
        EXPECT_EQ(Backups().size(), c.backup ? 1u : 0u);
        break;
      case Ends::REFUSED:
      case Ends::ABANDONED:
        EXPECT_EQ(after.writes, before.writes);
        EXPECT_EQ(sim.Memory(), memory);
        EXPECT_TRUE(Backups().empty());
        break;
    }
    if (c.ends == Ends::REFUSED) {
      EXPECT_EQ(after.reads, before.reads);
    }
    ShutDown();
    Link().ResetState();
  }
}

// A load and a read pressed during a send do nothing: the panel ends up
// holding the file that the send began with.
TEST_F(JobsWithPanel, LoadAndReadDuringASendChangeNothing) {
  Start(MemoryWithLineFeeds());
  SetChecks(false, false);
  const PanelMemory first = FileMemory();
  Load(WriteFile("a.mss", EncodeMemoryMss(MODEL_MORVANE, first)));
  const std::string second =
      WriteFile("b.mss", EncodeMemoryMss(MODEL_MORVANE, MemoryWithLineFeeds()));
  sim.SetSlowMs(4);
  Click(SEND_DB);
  ASSERT_TRUE(WaitUntil([] { return Link().State().block_count >= 20; }));
  for (int control : {READ_DB, ERASE_PANEL, SEND_DB, LOAD_DB, SAVE_DB, NEW_DB, OPEN_DB})
    EXPECT_EQ(Dimmed(control), 1);
  EXPECT_EQ(Dimmed(CANCEL_TRANSFER), 0);
  file_answers.push_back(second);
  Click(LOAD_DB);
  Click(READ_DB);
  EXPECT_EQ(asked.size(), 1u);  // the first load's dialog only
  // Nor does a database file dropped on the window open the editor over the
  // send: it waits for the end, and a box says so.
  DropFiles(main_panel, LOAD_PATH, {second}, false);
  Settle();  // the drop is delivered once the gate is open
  EXPECT_EQ(LastBox(), std::string(kFileAfterTransferTitle) + " / " + kFileAfterTransferText);
  EXPECT_EQ(g_editor.editor_panel, 0);
  EXPECT_TRUE(Shown(main_panel));
  EXPECT_EQ(Link().State().transfer_mode, TRANSFER_SEND);
  ASSERT_TRUE(RunTransfer());
  EXPECT_EQ(sim.Memory(), first);
  EXPECT_EQ(sim.Counters().panel.reads, 0);
  EXPECT_EQ(Line(), "Trimitere terminata (neverificata)");
  for (int control : {READ_DB, ERASE_PANEL, LOAD_DB, NEW_DB, OPEN_DB})
    EXPECT_EQ(Dimmed(control), 0);
  EXPECT_EQ(Dimmed(SEND_DB), 1);  // a file must be loaded again
  EXPECT_EQ(Dimmed(CANCEL_TRANSFER), 1);
  Tick();  // the dropped file opens now
  ASSERT_GT(g_editor.editor_panel, 0);
  EXPECT_EQ(g_editor.file_path, second);
  DispatchPanelEvent(g_editor.editor_panel, EVENT_CLOSE, 0, 0);  // nothing changed: it closes
  EXPECT_EQ(g_editor.editor_panel, 0);
}

// The button a job dims while it runs gets the keyboard focus back at the end:
// the focus had moved on to the next control, a check box that Space switches.
TEST_F(JobsWithPanel, TheFocusComesBackToTheButtonThatStartedTheJob) {
  Start(MemoryWithLineFeeds());
  SetConfirmRead(false);
  SetActiveCtrl(main_panel, READ_DB);
  Click(READ_DB);
  ASSERT_TRUE(Link().State().transfer_active);
  EXPECT_NE(FocusedControl(main_panel), READ_DB);  // dimmed meanwhile
  ASSERT_TRUE(RunTransfer());
  EXPECT_EQ(FocusedControl(main_panel), READ_DB);
}

// "Citeste" right after a read was abandoned is refused until the panel has
// answered again: a late line of the abandoned read never becomes line 0.
TEST_F(JobsWithPanel, ReadRightAfterAnAbandonedReadWaitsForThePanel) {
  const PanelMemory memory = MemoryWithLineFeeds();
  Start(memory);
  sim.SetSlowMs(300);
  Click(READ_DB);
  Tick();
  Tick();
  Tick();
  EXPECT_EQ(LastBox(), "Eroare / " + FailureText(Phase::READ, PanelCommand::READ, 0, ""));
  Click(READ_DB);
  EXPECT_EQ(LastBox(), "Atentie / Panou neconectat");
  EXPECT_FALSE(Link().State().transfer_active);
  // The abandoned read's line 0 comes late, into an idle link.
  ASSERT_TRUE(WaitUntil([&] { return sim.Counters().panel.lines_sent == 1; }));
  sim.SetSlowMs(0);
  EXPECT_EQ(sim.Counters().panel.reads, 1);

  ASSERT_TRUE(PollAnswered());
  Click(READ_DB);
  ASSERT_TRUE(RunTransfer());
  EXPECT_EQ(Dimmed(SAVE_DB), 0);
  const Bytes lines = LineFormOf(memory);
  EXPECT_EQ(0, std::memcmp(Link().State().receive_buffer.get(), lines.data(), lines.size()));
}

TEST_F(JobsWithPanel, ReadWhileTheAdapterIsUnpluggedIsRefused) {
  Start(MemoryWithLineFeeds());
  const int port = Link().State().com_port;
  ASSERT_TRUE(sim.Unplug());
  ASSERT_TRUE(WaitUntil([&] { return !ComIsOpen(port); }));
  Click(READ_DB);
  EXPECT_EQ(LastBox(), "Atentie / Panou neconectat");
  EXPECT_FALSE(Link().State().transfer_active);
  EXPECT_EQ(Line(), "");
  EXPECT_EQ(Dimmed(READ_DB), 0);
  Tick();  // the poll cannot be written: the port is given up, and so are the commands
  Click(READ_DB);
  EXPECT_EQ(LastBox(), "Atentie / Panou neconectat");
  EXPECT_FALSE(Link().State().transfer_active);
}

TEST_F(JobsWithPanel, EraseAsksFirstAndNuSendsNothing) {
  const PanelMemory memory = MemoryWithLineFeeds();
  Start(memory);
  confirm_answer = 0;
  Click(ERASE_PANEL);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, DialogRequest::Confirm);
  EXPECT_EQ(asked[0].title, "Atentie");
  EXPECT_EQ(asked[0].text, EraseQuestionText(true));
  EXPECT_TRUE(asked[0].defaultNo);
  EXPECT_FALSE(Link().State().transfer_active);
  Tick();
  ASSERT_TRUE(WaitForPolls(2));
  EXPECT_EQ(sim.Counters().panel.reads, 0);
  EXPECT_EQ(sim.Counters().panel.writes, 0);
  EXPECT_EQ(sim.Memory(), memory);
  EXPECT_TRUE(Backups().empty());
}

// A send with both checks on: the panel's memory before the send is saved as a
// .mss file in the backup folder, the file is written, read back and found equal.
TEST_F(JobsWithPanel, SendWithBackupAndReadBack) {
  const PanelMemory before = MemoryWithLineFeeds();
  Start(before);
  const PanelMemory memory = FileMemory();
  Load(WriteFile("trimis.mss", EncodeMemoryMss(MODEL_MORVANE, memory)));
  // A backup folder left open to others by an earlier version.
  const std::string folder = BackupFolder();
  ASSERT_EQ(MakeFolder(folder), PLAT_OK);
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  Click(SEND_DB);
  EXPECT_EQ(Line(), "Copie de siguranta 0/256 (0%)");
  ASSERT_TRUE(RunTransfer());

  EXPECT_EQ(sim.Memory(), memory);
  EXPECT_EQ(sim.Counters().panel.reads_completed, 2);
  EXPECT_EQ(sim.Counters().panel.writes_completed, 1);
  EXPECT_EQ(asked.size(), 1u);  // the load's only
  const std::vector<std::string> backups = Backups();
  ASSERT_EQ(backups.size(), 1u);
  // Named by the building: the first line of the panel's address text as it
  // shows it, in Windows-1250.
  EXPECT_NE(backups[0].find("_Morvane_đ-Ml-ŞÉč-Ed-Á.mss"), std::string::npos) << backups[0];
  Bytes expected = EncodeMemoryMss(MODEL_MORVANE, before);
  expected.back() = 0x1C;  // as every file saved from a read
  EXPECT_EQ(ReadFile(backups[0]), expected);
  EXPECT_EQ(Line(), DoneText(PanelCommand::SEND, true, backups[0]));
  // Residents' names and codes: for the user's eyes only.
  struct stat st {};
  ASSERT_EQ(stat(backups[0].c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // The backup is a database that the load accepts.
  Load(backups[0]);
  EXPECT_EQ(Text(LOAD_TYPE), "Panou bloc Morvane");
  EXPECT_EQ(Dimmed(SEND_DB), 0);
}

// Backups already there under the names of this minute (the clock set back,
// another program's backup in the same second) stay as they were: the new
// backup takes the next free name.
TEST_F(JobsWithPanel, ABackupNeverReplacesABackup) {
  const PanelMemory before = MemoryWithLineFeeds();
  Start(before);
  SetChecks(true, false);
  const std::string folder = BackupFolder();
  ASSERT_EQ(MakeFolder(folder), PLAT_OK);
  const Bytes older{'o', 'l', 'd'};
  std::vector<std::string> taken;
  const std::time_t now = std::time(nullptr);
  for (std::time_t t = now - 2; t < now + 60; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    for (int copy : {1, 2}) {
      taken.push_back(folder + "/" +
                      BackupFileName(local, MODEL_MORVANE, "đ Ml ŞÉč Ed Á", false, copy));
      std::ofstream(taken.back(), std::ios::binary).write("old", 3);
    }
  }
  Load(WriteFile("trimis.mss", EncodeMemoryMss(MODEL_MORVANE, FileMemory())));
  Click(SEND_DB);
  ASSERT_TRUE(RunTransfer());
  EXPECT_EQ(sim.Memory(), FileMemory());
  for (const std::string& path : taken) EXPECT_EQ(ReadFile(path), older) << path;
  const std::vector<std::string> backups = Backups();
  ASSERT_EQ(backups.size(), taken.size() + 1);
  std::string made;
  for (const std::string& path : backups)
    if (std::find(taken.begin(), taken.end(), path) == taken.end()) made = path;
  EXPECT_NE(made.find("_Morvane_đ-Ml-ŞÉč-Ed-Á_3.mss"), std::string::npos) << made;
  Bytes expected = EncodeMemoryMss(MODEL_MORVANE, before);
  expected.back() = 0x1C;
  EXPECT_EQ(ReadFile(made), expected);
  EXPECT_EQ(Line(), DoneText(PanelCommand::SEND, false, made));
}

// The loaded file changed on disk before "Trimite" (same size, a later time;
// then another size): the user is asked, "Nu" sends nothing, "Da" sends the
// file as it was loaded.
TEST_F(JobsWithPanel, ASendOfAFileChangedSinceItsLoadAsksFirst) {
  const PanelMemory before = MemoryWithLineFeeds();
  Start(before);
  SetChecks(false, false);
  const PanelMemory loaded = FileMemory();
  const std::string path = WriteFile("trimis.mss", EncodeMemoryMss(MODEL_MORVANE, loaded));
  Load(path);
  const auto stamp = std::filesystem::last_write_time(path);
  PanelMemory newer = loaded;
  newer[100] ^= 0xFF;
  WriteFile("trimis.mss", EncodeMemoryMss(MODEL_MORVANE, newer));
  std::filesystem::last_write_time(path, stamp + std::chrono::seconds(2));
  const std::string question = ChangedFileQuestionText(path);
  EXPECT_EQ(question.rfind("Fisierul " + path + " s-a schimbat dupa incarcare.\n", 0), 0u);

  confirm_answer = 0;
  Click(SEND_DB);
  ASSERT_EQ(asked.back().kind, DialogRequest::Confirm);
  EXPECT_EQ(asked.back().text, question);
  EXPECT_TRUE(asked.back().defaultNo);
  EXPECT_FALSE(Link().State().transfer_active);
  EXPECT_EQ(Dimmed(SEND_DB), 0);
  Tick();
  ASSERT_TRUE(WaitForPolls(2));
  EXPECT_EQ(sim.Counters().panel.writes, 0);

  Bytes longer = EncodeMemoryMss(MODEL_MORVANE, newer);
  longer.push_back(0x00);
  WriteFile("trimis.mss", longer);
  std::filesystem::last_write_time(path, stamp);
  ASSERT_TRUE(PollAnswered());
  confirm_answer = 1;
  const std::size_t asked_before = asked.size();
  Click(SEND_DB);
  ASSERT_EQ(asked.size(), asked_before + 1);
  EXPECT_EQ(asked.back().text, question);
  ASSERT_TRUE(RunTransfer());
  EXPECT_EQ(sim.Memory(), loaded);
}

// "Incarca" again, then cancelled or refused: the file loaded before is still
// what "Trimite" compares with, so an unchanged file is sent without a
// question (a cancelled load used to leave an empty name: "Fisierul  s-a
// schimbat dupa incarcare").
TEST_F(JobsWithPanel, ACancelledOrRefusedLoadLeavesTheLoadedFileAsItWas) {
  Start(MemoryWithLineFeeds());
  SetChecks(false, false);
  const std::string path = WriteFile("trimis.mss", EncodeMemoryMss(MODEL_MORVANE, FileMemory()));
  Load(path);
  file_answers.push_back("");
  Click(LOAD_DB);
  Load(WriteFile("scurt.mss", Bytes(100, 0x00)));
  ASSERT_EQ(Boxes("Eroare"), 1u);
  const std::size_t asked_before = asked.size();
  Click(SEND_DB);
  ASSERT_TRUE(RunTransfer());
  for (std::size_t i = asked_before; i < asked.size(); ++i)
    EXPECT_NE(asked[i].kind, DialogRequest::Confirm) << asked[i].text;
  EXPECT_EQ(sim.Memory(), FileMemory());
  EXPECT_EQ(Text(LOAD_PATH), "");  // a send that ended well withdraws the file
}

// SIGTERM or SIGHUP during each phase of a send ends the program as its close
// box does, without a question: the job stops as "Opreste" stops it (a write
// between two blocks: the panel holds N or N+1 lines), its last line, naming
// the backup, goes to the error stream, and the port is free afterwards.
TEST_F(JobsWithPanel, ASignalDuringTheBackupEndsTheProgramWithThePanelUntouched) {
  const std::string said = SignalDuring(Phase::BACKUP, SIGTERM);
  EXPECT_EQ(said, "talvorn: " + EndedText(Phase::BACKUP, PanelCommand::SEND, true, 0) + "\n");
  EXPECT_TRUE(Backups().empty());
  EXPECT_EQ(sim.Counters().panel.writes, 0);
  EXPECT_EQ(sim.Memory(), MemoryWithLineFeeds());
  ExpectPortFree();
}

TEST_F(JobsWithPanel, ASignalDuringTheWriteStopsItBetweenBlocksAndNamesTheBackup) {
  const std::string said = SignalDuring(Phase::WRITE, SIGTERM);
  ASSERT_EQ(Backups().size(), 1u);
  Bytes backup = EncodeMemoryMss(MODEL_MORVANE, MemoryWithLineFeeds());
  backup.back() = 0x1C;
  EXPECT_EQ(ReadFile(Backups()[0]), backup);
  sim.WaitFor([](const PortCounters&) { return false; }, std::chrono::milliseconds(200));
  const int taken = sim.Counters().panel.blocks_stored;
  const std::string with_taken =
      EndedText(Phase::WRITE, PanelCommand::SEND, true, taken, Backups()[0]);
  const std::string with_one_less =
      EndedText(Phase::WRITE, PanelCommand::SEND, true, taken - 1, Backups()[0]);
  EXPECT_TRUE(said == "talvorn: " + with_taken + "\n" || said == "talvorn: " + with_one_less + "\n")
      << said << " (the panel took " << taken << ")";
  EXPECT_GE(taken, 10);
  EXPECT_LT(taken, 256);
  ExpectPortFree();
}

TEST_F(JobsWithPanel, ASignalDuringTheReadBackLeavesTheFileSentUnverified) {
  const std::string said = SignalDuring(Phase::VERIFY, SIGHUP);
  ASSERT_EQ(Backups().size(), 1u);
  EXPECT_EQ(said, "talvorn: " +
                      EndedText(Phase::VERIFY, PanelCommand::SEND, true, 0, Backups()[0]) + "\n");
  EXPECT_EQ(sim.Memory(), FileMemory());
  ExpectPortFree();
}

// The difference box and the line name the backup, and the file stays loaded
// for the next "Trimite".
TEST_F(JobsWithPanel, ReadBackCatchesAPanelThatStoresAWrongByte) {
  Start(MemoryWithLineFeeds());
  SetChecks(true, true);
  sim.SetWrongByte(32 * 77 + 5);
  Load(WriteFile("trimis.mss", EncodeMemoryMss(MODEL_MORVANE, FileMemory())));
  Click(SEND_DB);
  ASSERT_TRUE(RunTransfer());
  EXPECT_EQ(sim.Counters().panel.writes_completed, 1);
  const std::vector<std::string> backups = Backups();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(LastBox(), "Eroare / " + DifferenceText({.lines = 1, .first_line = 77}, backups[0]));
  EXPECT_NE(LastBox().find("Copia de siguranta a memoriei dinainte: " + backups[0]),
            std::string::npos);
  EXPECT_EQ(Line(), DifferingText({.lines = 1, .first_line = 77}, backups[0]));
  EXPECT_EQ(Dimmed(SEND_DB), 0);
  EXPECT_EQ(Text(LOAD_PATH), PathOf("trimis.mss"));
}

// The backup cannot be saved, or its read fails: the write never starts, no
// backup file is left, the user is told, and the loaded file stays loaded.
TEST_F(JobsWithPanel, FailedBackupStartsNoWrite) {
  const PanelMemory memory = MemoryWithLineFeeds();
  Start(memory);
  Load(WriteFile("trimis.mss", EncodeMemoryMss(MODEL_MORVANE, FileMemory())));
  // A file where the backup folder should be.
  ASSERT_EQ(MakeFolder(AppDataFolder()), PLAT_OK);
  const std::string blocker = BackupFolder();
  std::ofstream(blocker) << "x";

  Click(SEND_DB);
  ASSERT_TRUE(RunTransfer());
  ASSERT_EQ(Boxes("Eroare"), 1u);
  EXPECT_EQ(asked.back().text,
            BackupFailedText(
                PanelCommand::SEND,
                "Fisierul " + blocker + " nu poate fi scris: O parte a caii nu este un folder"));
  EXPECT_EQ(sim.Counters().panel.writes, 0);
  EXPECT_EQ(sim.Memory(), memory);
  EXPECT_EQ(Dimmed(SEND_DB), 0);
  EXPECT_EQ(Text(LOAD_PATH), PathOf("trimis.mss"));
  std::filesystem::remove(blocker);

  sim.SetStopAfter(40);
  Click(SEND_DB);
  ASSERT_TRUE(WaitUntil([&] { return sim.Counters().panel.lines_sent >= 40 + 256; }));
  for (int tick = 0; tick < 3 && Link().State().transfer_active; ++tick) Tick();
  EXPECT_EQ(LastBox(), "Eroare / " + FailureText(Phase::BACKUP, PanelCommand::SEND, 40, ""));
  EXPECT_EQ(sim.Counters().panel.writes, 0);
  EXPECT_TRUE(Backups().empty());
  EXPECT_EQ(Dimmed(SEND_DB), 0);
  EXPECT_EQ(Line(), "Copie de siguranta esuata: panoul nu a fost modificat");
}

// Escape stops a read at once; "Opreste" stops a send only after "Da" to a
// question that says what the panel will hold and where the backup is.
TEST_F(JobsWithPanel, StoppingAReadAndASend) {
  Start(MemoryWithLineFeeds());
  sim.SetSlowMs(4);
  Click(READ_DB);
  ASSERT_TRUE(WaitUntil([] { return Link().State().block_count >= 5; }));
  PressKey(main_panel, 0, VKEY_ESCAPE);
  EXPECT_FALSE(Link().State().transfer_active);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(Line(), "Citire oprita: nimic nu a fost salvat");
  EXPECT_EQ(Dimmed(SAVE_DB), 1);
  EXPECT_EQ(Dimmed(CANCEL_TRANSFER), 1);

  ASSERT_TRUE(PollAnswered());
  Load(WriteFile("trimis.mss", EncodeMemoryMss(MODEL_MORVANE, FileMemory())));
  Click(SEND_DB);
  ASSERT_TRUE(WaitUntil([] { return !Backups().empty() && Link().State().block_count >= 10; }));
  confirm_answer = 0;
  Click(CANCEL_TRANSFER);
  ASSERT_EQ(asked.back().kind, DialogRequest::Confirm);
  EXPECT_TRUE(asked.back().defaultNo);
  EXPECT_EQ(asked.back().text.rfind("Opriti trimiterea?\nPanoul a primit doar ", 0), 0u);
  EXPECT_NE(asked.back().text.find("Copia de siguranta a memoriei dinainte: " + Backups()[0]),
            std::string::npos);
  EXPECT_TRUE(Link().State().transfer_active);  // "Nu": it goes on
  const int blocks = Link().State().block_count;
  ASSERT_TRUE(WaitUntil([&] { return Link().State().block_count > blocks + 5; }));
  confirm_answer = 1;
  const int acknowledged = Link().State().block_count;
  Click(CANCEL_TRANSFER);
  EXPECT_FALSE(Link().State().transfer_active);
  // The block on its way when the user stopped may still be stored: the
  // panel holds one line more than it acknowledged, or not.
  sim.WaitFor([&](const PortCounters& n) { return n.panel.blocks_stored > acknowledged; },
              std::chrono::milliseconds(200));
  const int taken = sim.Counters().panel.blocks_stored;
  EXPECT_GE(taken, acknowledged);
  EXPECT_LE(taken, acknowledged + 1);
  EXPECT_EQ(Line(), EndedText(Phase::WRITE, PanelCommand::SEND, true, acknowledged, Backups()[0]));
  EXPECT_NE(Line().find(std::to_string(acknowledged) + " sau " + std::to_string(acknowledged + 1)),
            std::string::npos);
  EXPECT_EQ(Dimmed(READ_DB), 0);
  // The send did not complete: the file stays loaded for the next "Trimite".
  EXPECT_EQ(Dimmed(SEND_DB), 0);
  EXPECT_EQ(Text(LOAD_PATH), PathOf("trimis.mss"));
}

// The adapter unplugged during a send: the failure box says what the panel may
// hold, the status line shows the lost link as soon as the box is closed, and
// the file stays loaded so that the send can be given again.
TEST_F(JobsWithPanel, AnUnplugDuringASendShowsAtOnceAndKeepsTheFile) {
  StartSlowSend(false, false);
  ASSERT_TRUE(WaitUntil([] { return Link().State().block_count >= 10; }));
  const int port = Link().State().com_port;
  ASSERT_TRUE(sim.Unplug());
  ASSERT_TRUE(WaitUntil([&] { return !ComIsOpen(port); }));
  const int acknowledged = Link().State().block_count;
  std::string status_behind_box;
  while_box_open = [&](const DialogRequest&) { status_behind_box = Status(); };
  for (int tick = 0; tick < 4 && Link().State().transfer_active; ++tick) Tick();
  EXPECT_FALSE(Link().State().transfer_active);
  EXPECT_EQ(LastBox(),
            "Eroare / " + FailureText(Phase::WRITE, PanelCommand::SEND, acknowledged, ""));
  EXPECT_EQ(status_behind_box, "Panou neconectat");
  EXPECT_EQ(Status(), "Panou neconectat");
  EXPECT_EQ(Dimmed(SEND_DB), 0);
  EXPECT_EQ(Text(LOAD_PATH), PathOf("trimis.mss"));
  EXPECT_EQ(Line(), EndedText(Phase::WRITE, PanelCommand::SEND, false, acknowledged));
}

// A panel that falls silent during a send: behind the failure box, and until
// it has answered a poll again, the status line says what a command's
// refusal says; once it has answered, both let the send go.
TEST_F(JobsWithPanel, TheStatusLineAndTheRefusalsReadOneState) {
  StartSlowSend(false, false);
  ASSERT_TRUE(WaitUntil([] { return Link().State().block_count >= 10; }));
  sim.SetSilent(true);
  std::string status_behind_box;
  while_box_open = [&](const DialogRequest&) {
    status_behind_box = Status();
    sim.SetSilent(false);  // the panel answers again while the box is open
  };
  for (int tick = 0; tick < 4 && Link().State().transfer_active; ++tick) Tick();
  ASSERT_FALSE(Link().State().transfer_active);
  EXPECT_EQ(status_behind_box, "Panou neconectat");
  while_box_open = nullptr;
  sim.SetSlowMs(0);
  Click(SEND_DB);
  EXPECT_EQ(LastBox(), "Atentie / Panou neconectat");
  EXPECT_EQ(Status(), "Panou neconectat");
  ASSERT_TRUE(PollAnswered());
  EXPECT_EQ(Status(), kProgramming);
  Click(SEND_DB);
  ASSERT_TRUE(RunTransfer());
  EXPECT_EQ(sim.Memory(), FileMemory());
}

// Once the read is saved, the job's line says so, with the file's name.
TEST_F(JobsWithPanel, TheLineFollowsTheSaveOfARead) {
  Start(MemoryWithLineFeeds());
  Click(READ_DB);
  ASSERT_TRUE(RunTransfer());
  EXPECT_EQ(Line(), "Citire terminata: baza de date poate fi salvata");
  file_answers.push_back(PathOf("citit.mss"));
  Click(SAVE_DB);
  EXPECT_EQ(Line(), "Baza de date citita a fost salvata: citit.mss");
  EXPECT_EQ(Dimmed(SAVE_DB), 1);
}

// Closing the main window during a transfer asks first: "Nu" keeps the
// program and the transfer running, "Da" ends the program.
TEST_F(JobsWithPanel, CloseDuringATransferAsksFirst) {
  Start(MemoryWithLineFeeds());
  SetChecks(false, false);
  const PanelMemory memory = FileMemory();
  Load(WriteFile("trimis.mss", EncodeMemoryMss(MODEL_MORVANE, memory)));
  sim.SetSlowMs(4);
  Click(SEND_DB);
  ASSERT_TRUE(WaitUntil([] { return Link().State().block_count >= 10; }));
  confirm_answer = 0;
  CloseWindowByUser(main_panel);
  ASSERT_EQ(asked.back().kind, DialogRequest::Confirm);
  EXPECT_TRUE(asked.back().defaultNo);
  EXPECT_EQ(asked.back().title, "Atentie");
  EXPECT_EQ(asked.back().text.rfind(
                "Un transfer este in curs. Daca inchideti programul, transferul se opreste.\n"
                "Panoul a primit doar ",
                0),
            0u);
  EXPECT_NE(Link().State().receive_buffer, nullptr);
  ASSERT_TRUE(RunTransfer());
  EXPECT_EQ(sim.Memory(), memory);

  Click(READ_DB);
  ASSERT_TRUE(WaitUntil([] { return Link().State().block_count >= 10; }));
  confirm_answer = 1;
  CloseWindowByUser(main_panel);
  EXPECT_EQ(asked.back().text, CloseQuestionText(Phase::READ, PanelCommand::READ, 0, ""));
  EXPECT_EQ(Link().State().receive_buffer, nullptr);  // "Da": the program ends
  // The history tells both: the send that went on, the read cut by the close.
  std::string error;
  const History history = ReadHistoryFile(HistoryFilePath(), &error);
  ASSERT_EQ(history.entries.size(), 2u) << error;
  EXPECT_EQ(history.entries[0].outcome, HistoryOutcome::COMPLETE);
  EXPECT_EQ(history.entries[1].command, HistoryCommand::READ);
  EXPECT_EQ(history.entries[1].outcome, HistoryOutcome::STOPPED);
  EXPECT_EQ(history.entries[1].phase, "read");
}

}  // namespace
