// The history through the main window, against the simulator on a real
// pseudo-terminal: a read, a send that the panel stops answering at line 120
// (its entry written before its box is shown), the next send's backup named
// by the building and marked partial, and "Istoric" with its list, a restore
// after its one question and "Deschide in editor" (tests/app/history_view_test.cpp
// has the view without a panel, on both platforms).
#include <algorithm>
#include <filesystem>

#include "app/history_view.h"
#include "db/mss_file.h"
#include "editor/editor_state.h"
#include "tests/support/sim_memory.h"
#include "tests/transfer/commands_fixture.h"
#include "transfer/history.h"
#include "transfer/transfer_job.h"

namespace {

using namespace panel_sim;
using namespace ui::panel;

const char* const kProgramming = "Panou Bloc Morvane : Mod Programare";

PanelMemory WithAddress(PanelMemory memory, const std::string& text) {
  PanelImage image;
  std::copy(memory.begin(), memory.end(), image.bytes.begin());
  AddressText address;
  address.fill(' ');
  std::copy(text.begin(), text.end(), address.begin());
  WriteAddressText(image, address);
  std::copy_n(image.bytes.begin(), memory.size(), memory.begin());
  return memory;
}

std::vector<HistoryEntry> Entries() {
  std::string error;
  return ReadHistoryFile(HistoryFilePath(), &error).entries;
}

class HistoryWindow : public CommandsFixture {
 protected:
  void SetUp() override {
    CommandsFixture::SetUp();
    std::error_code ignored;
    std::filesystem::remove_all(AppDataFolder(), ignored);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(AppDataFolder(), ignored);
    CommandsFixture::TearDown();
  }

  DialogAnswer Answer(const DialogRequest& r) override {
    if (r.kind == DialogRequest::Message) entries_at_box.push_back(Entries().size());
    if (r.kind == DialogRequest::List) {
      list = r.lines;
      for (std::size_t i = 0; i < r.lines.size(); ++i)
        if (r.lines[i].find(choose) != std::string::npos) return {static_cast<int>(i) + 1, {}};
      return {0, {}};
    }
    if (r.kind == DialogRequest::Choice) return {button, {}};
    return CommandsFixture::Answer(r);
  }

  // Waits until a write has stopped at the panel's silence, then lets the
  // watchdog give it up.
  void RunUntilGivenUp(int blocks) {
    ASSERT_TRUE(WaitUntil([&] { return Link().State().block_count >= blocks; }));
    for (int tick = 0; tick < 5 && Link().State().transfer_active; ++tick) Tick();
    ASSERT_FALSE(Link().State().transfer_active);
  }

  std::vector<std::size_t> entries_at_box;  // history entries when each box was shown
  std::vector<std::string> list;            // the last list shown
  std::string choose;                       // the list's line to choose, by a part of it
  int button = 3;                           // the three-button question's answer
};

TEST_F(HistoryWindow, TellsEachTransferAndPutsABackupBack) {
  const PanelMemory before = WithAddress(MemoryWithLineFeeds(), "Str. Lalelor 7  Bloc A");
  PanelMemory sent = WithAddress(MemoryWithLineFeeds(), "Str. Lalelor 7  Bloc A");
  for (std::size_t i = 4930; i < 7930; ++i) sent[i] = static_cast<std::uint8_t>(i * 7);
  sim.LoadMemory(before);
  sim.SetProgramming(true);
  StartWithPanel(kProgramming);
  SetConfirmRead(false);

  Click(READ_DB);
  ASSERT_TRUE(RunTransfer());
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0].command, HistoryCommand::READ);
  EXPECT_EQ(Entries()[0].program, HistoryProgram::WINDOW);
  EXPECT_EQ(Entries()[0].address, "Str. Lalelor 7");
  EXPECT_EQ(Entries()[0].outcome, HistoryOutcome::COMPLETE);

  // Cut at line 120: the entry is in the history before the box says so.
  ASSERT_TRUE(PollAnswered());
  SetChecks(false, true);
  const std::string file = WriteFile("lalelor.mss", EncodeMemoryMss(MODEL_MORVANE, sent));
  Load(file);
  sim.SetStopAfter(120);
  asked.clear();
  entries_at_box.clear();
  Click(SEND_DB);
  RunUntilGivenUp(120);
  ASSERT_EQ(entries_at_box.size(), 1u) << LastBox();
  EXPECT_EQ(entries_at_box[0], 2u);
  const HistoryEntry cut = Entries()[1];
  EXPECT_EQ(cut.command, HistoryCommand::SEND);
  EXPECT_EQ(cut.file, file);
  EXPECT_EQ(cut.outcome, HistoryOutcome::FAILED);
  EXPECT_EQ(cut.phase, "write");
  EXPECT_EQ(cut.lines, 120);
  EXPECT_EQ(cut.reason,
            FailureText(Phase::WRITE, PanelCommand::SEND, 120, "")
                .substr(0, FailureText(Phase::WRITE, PanelCommand::SEND, 120, "").find('\n')));

  // The next backup is of a half-written panel: its name and its entry say so.
  sim.SetStopAfter(kFaultOff);
  ASSERT_TRUE(PollAnswered());
  SetChecks(true, true);
  Click(SEND_DB);
  ASSERT_TRUE(RunTransfer());
  ASSERT_EQ(Entries().size(), 3u);
  const HistoryEntry again = Entries()[2];
  EXPECT_EQ(again.outcome, HistoryOutcome::COMPLETE);
  EXPECT_TRUE(again.verified);
  EXPECT_TRUE(again.partial);
  const std::string backup = again.backup;
  EXPECT_NE(backup.find("_Morvane_Str-Lalelor-7_partial.mss"), std::string::npos) << backup;
  EXPECT_EQ(sim.Memory(), sent);

  // "Istoric": newest first by building; the backup's line put back after one question.
  const std::string name = std::filesystem::path(backup).filename().string();
  choose = "(panou scris partial)";
  button = 1;  // "Restaureaza"
  asked.clear();
  Click(HISTORY);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0], "[Dosarul copiilor] deschide dosarul copiilor de siguranta");
  EXPECT_EQ(list[1], "Str. Lalelor 7 (Morvane)");
  EXPECT_EQ(list[2].substr(24), "Trimitere (fereastra): completa, verificata | copie: " + name +
                                    " (panou scris partial) | fisier: " + file);
  EXPECT_EQ(list[3].substr(24),
            "Trimitere (fereastra): esuata dupa 120 sau 121 din 256 linii, panou scris partial: " +
                cut.reason + " | fisier: " + file);
  EXPECT_EQ(list[4].substr(24), "Citire (fereastra): completa");
  const auto question = std::find_if(asked.begin(), asked.end(), [](const DialogRequest& r) {
    return r.kind == DialogRequest::Confirm;
  });
  ASSERT_NE(question, asked.end());
  EXPECT_EQ(question->text, RestoreQuestionText("Str. Lalelor 7 (Morvane)", BackupTimeText(name)));
  EXPECT_TRUE(question->defaultNo);
  ASSERT_TRUE(RunTransfer());
  PanelMemory restored{};
  const MssDecodeResult decoded = DecodeMssFile(ReadFile(backup));
  std::copy_n(decoded.image.bytes.begin(), restored.size(), restored.begin());
  EXPECT_EQ(sim.Memory(), restored);
  ASSERT_EQ(Entries().size(), 4u);
  EXPECT_EQ(Entries()[3].command, HistoryCommand::RESTORE);
  EXPECT_EQ(Entries()[3].file, backup);
  EXPECT_TRUE(Entries()[3].verified);

  // "Nu" to the question sends nothing.
  ASSERT_TRUE(PollAnswered());
  confirm_answer = 0;
  Click(HISTORY);
  EXPECT_FALSE(Link().State().transfer_active);
  EXPECT_EQ(Entries().size(), 4u);

  // "Deschide in editor": the backup as a new, unsaved database.
  button = 2;
  Click(HISTORY);
  ASSERT_GT(g_editor.editor_panel, 0);
  EXPECT_TRUE(Shown(g_editor.editor_panel));
  EXPECT_EQ(g_editor.model, MODEL_MORVANE);
}

}  // namespace
