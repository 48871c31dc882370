// A transfer job without the main window: the job on the program's link,
// against the panel simulator on a real pseudo-terminal, tells what happened
// as events, here recorded in place of the window that would show them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "db/mss_file.h"
#include "link/panel_port.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "tests/support/temp_folder.h"
#include "tools/panel_sim/panel_sim.h"
#include "transfer/job_presenter.h"
#include "transfer/link_record.h"
#include "transfer/transfer_job.h"

namespace {

using Kind = JobEvent::Kind;
constexpr int kPort = 5;

struct Told {
  JobEvent event;
  int lines;  // the link's block count when it was told
};
std::vector<Told> g_told;

void Record(const JobEvent& event) { g_told.push_back({event, Link().State().block_count}); }

// What receiveCB does for the job, without the window's part.
void Served(int, int, void*) { OnChunkServed(Link().ServeWaiting().outcome); }

panel_sim::PanelMemory Pattern() {
  panel_sim::PanelMemory m{};
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = static_cast<std::uint8_t>(i * 7 + i / 32);
  return m;
}

// The .mss file of `memory`, as a read of a Morvane panel holding it would save it.
std::vector<std::uint8_t> FileOf(const panel_sim::PanelMemory& memory) {
  std::vector<std::uint8_t> lines;
  for (std::size_t n = 0; n < kImageLines; ++n) {
    lines.insert(lines.end(), memory.begin() + n * 32, memory.begin() + (n + 1) * 32);
    lines.insert(lines.end(), {0x0D, 0x0A});
  }
  lines.resize(kReceiveBufferSize);
  return SavedFileBytes(MODEL_MORVANE, lines.data());
}

class JobEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    std::filesystem::remove_all(AppDataFolder());
    Link().ResetState();
    g_told.clear();
    SetJobPresenter(Record);
    sim.SetLinkPath(folder.filePath("adapter"));
    sim.SetProgramming(true);
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    SetComPortDevice(kPort, sim.Path());
    ASSERT_EQ(OpenPanelPort(kPort), PLAT_OK);
    InstallComCallback(kPort, LWRS_RXFLAG, 1, '\n', Served, nullptr);
    Link().UsePort(kPort);
    Link().AllocateReceiveBuffer();
    ASSERT_TRUE(Link().Poll());
    ASSERT_TRUE(SettleUntil([] { return Link().State().panel_answered; }, 5000));
  }
  void TearDown() override {
    SetJobPresenter(PresentJobInMainWindow);
    Link().ClosePort();
    sim.Stop();
    Link().ResetState();
  }

  // The job runs to its end; the watchdog's reply countdown ticks after each
  // half second without progress, so that a loaded machine cannot make the
  // panel look silent.
  bool RunJob() {
    using Clock = std::chrono::steady_clock;
    int lines = -1;
    Clock::time_point since = Clock::now();
    return SettleUntil(
        [&] {
          if (!JobRunning()) return true;
          if (Link().State().block_count != lines) {
            lines = Link().State().block_count;
            since = Clock::now();
          } else if (Clock::now() - since > std::chrono::milliseconds(500)) {
            since = Clock::now();
            if (Link().ReplyTimeUp()) AbandonTransfer();
          }
          return false;
        },
        60000);
  }

  std::vector<Kind> Kinds() const {
    std::vector<Kind> kinds;
    for (const Told& t : g_told)
      if (t.event.kind != Kind::LINE) kinds.push_back(t.event.kind);
    return kinds;
  }
  const JobEvent& Last(Kind kind) const {
    const auto found = std::find_if(g_told.rbegin(), g_told.rend(),
                                    [&](const Told& t) { return t.event.kind == kind; });
    EXPECT_NE(found, g_told.rend());
    return found->event;
  }

  TempFolder folder;
  panel_sim::PanelSimulator sim;
};

TEST_F(JobEvents, AConfirmedReadEndsOfferingTheRead) {
  sim.LoadMemory(Pattern());
  ASSERT_TRUE(StartJob(PanelCommand::READ, {.backup = false, .verify = false, .confirm = true}));
  ASSERT_TRUE(RunJob());
  EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::READ_STARTED, Kind::STARTED, Kind::READ_STARTED,
                                        Kind::ENDED, Kind::READ_OFFERED}));
  EXPECT_EQ(Last(Kind::ENDED).text, DoneText(PanelCommand::READ, true, ""));
  EXPECT_EQ(sim.Counters().panel.reads_completed, 2);
  // The progress was told as it went, the last of it the whole confirming read.
  EXPECT_EQ(Last(Kind::LINE).text, ActivityText(Phase::CONFIRM, PanelCommand::READ, 256));
}

TEST_F(JobEvents, ASendWithBackupAndReadBackNamesTheBackupAndWithdrawsTheFile) {
  const panel_sim::PanelMemory before = Pattern();
  sim.LoadMemory(before);
  panel_sim::PanelMemory other{};
  other.fill(0x42);
  Link().LoadSendData(FileOf(other), LoadedFile{});
  ASSERT_TRUE(StartJob(PanelCommand::SEND, {.backup = true, .verify = true, .confirm = false}));
  ASSERT_TRUE(RunJob());
  EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::READ_STARTED, Kind::STARTED, Kind::READ_STARTED,
                                        Kind::FILE_WITHDRAWN, Kind::ENDED}));
  EXPECT_EQ(sim.Memory(), other);
  // The line names the backup written, which holds the panel's memory from before.
  const std::string ended = Last(Kind::ENDED).text;
  const std::string backups = AppDataFolder() + "/backups";
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(backups))
    files.push_back(entry.path().string());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(ended, DoneText(PanelCommand::SEND, true, files[0]));
}

TEST_F(JobEvents, APanelThatFallsSilentInTheWriteIsToldBeforeTheTransferEnds) {
  sim.SetStopAfter(10);
  Link().LoadSendData(FileOf(Pattern()), LoadedFile{});
  ASSERT_TRUE(StartJob(PanelCommand::SEND, {.backup = false, .verify = false, .confirm = false}));
  ASSERT_TRUE(RunJob());
  EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::STARTED, Kind::PANEL_SILENT, Kind::BOX,
                                        Kind::GIVEN_UP, Kind::ENDED}));
  // The box came while the transfer still stood, with the lines the panel took.
  const auto box = std::find_if(g_told.begin(), g_told.end(),
                                [](const Told& t) { return t.event.kind == Kind::BOX; });
  ASSERT_NE(box, g_told.end());
  const int taken = box->lines;
  EXPECT_GT(taken, 0);
  EXPECT_EQ(box->event.title, "Eroare");
  EXPECT_EQ(box->event.text, FailureText(Phase::WRITE, PanelCommand::SEND, taken, ""));
  EXPECT_EQ(Last(Kind::ENDED).text, EndedText(Phase::WRITE, PanelCommand::SEND, false, taken, ""));
  const int stored = sim.Counters().panel.blocks_stored;
  EXPECT_TRUE(stored == taken || stored == taken + 1) << stored;
  EXPECT_FALSE(Link().State().panel_answered);
}

}  // namespace
