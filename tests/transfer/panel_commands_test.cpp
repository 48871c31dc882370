// Read, erase and send through the main window's buttons, against the panel
// simulator on a real pseudo-terminal: what goes over the wire, what the panel
// ends up holding and what the window shows.
#include <cstring>

#include "tests/support/message_bytes.h"
#include "tests/support/sim_memory.h"
#include "tests/transfer/commands_fixture.h"
#include "transfer/panel_commands.h"
#include "transfer/transfer_job.h"

namespace {

using namespace panel_sim;

using namespace ui::panel;
using Commands = CommandsFixture;

const char* const kMorvaneProgramming = "Panou Bloc Morvane : Mod Programare";
const char* const kKestrinProgramming = "Panou Bloc Kestrin : Mod Programare";
const std::string kNotProgramming = kNotProgrammingText;

// What the PC sent holds polls and nothing else.
bool OnlyPolls(const Bytes& sent) {
  const Bytes poll = Msg(Message::MSG_POLL);
  if (sent.size() % 5 != 0) return false;
  for (std::size_t i = 0; i < sent.size(); i += 5)
    if (!std::equal(poll.begin(), poll.end(), sent.begin() + static_cast<long>(i))) return false;
  return true;
}

// A memory unlike the erased one and unlike MemoryWithLineFeeds.
PanelMemory FileMemory() {
  PanelMemory m{};
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = static_cast<std::uint8_t>(i * 13 + i / 32 + 1);
  m[40] = 0x0A;
  m[41] = 0x0D;
  return m;
}

PanelMemory Erased() {
  PanelMemory m;
  m.fill(0xFF);
  return m;
}

TEST_F(Commands, FirstBlocksOfAnEraseAndASendByteForByte) {
  sim.SetProgramming(true);
  StartWithPanel(kMorvaneProgramming);
  SetChecks(false, false);  // the bare writes: no backup read before them
  const Bytes file = EncodeMemoryMss(MODEL_MORVANE, FileMemory());
  Load(WriteFile("morvane.mss", file));
  ASSERT_EQ(Dimmed(SEND_DB), 0);
  sim.SetSilent(true);  // the panel takes nothing: only the opening bytes go out
  sim.ClearLogs();

  Click(ERASE_PANEL);
  const Bytes erase_start =
      Msg(Message::MSG_WRITE) + Bytes{0x1C} + Bytes(32, 0xFF) + Bytes{0x0D, 0x0A};
  ASSERT_TRUE(WaitUntil([&] { return sim.ReceivedBytes().size() >= 40; }));
  EXPECT_EQ(sim.ReceivedBytes(), erase_start);
  EXPECT_EQ(Link().State().transfer_mode, TRANSFER_SEND);
  EXPECT_TRUE(Link().State().transfer_active);
  EXPECT_EQ(Link().State().block_count, 0);
  EXPECT_EQ(Link().State().image_offset, 0);
  EXPECT_EQ(Link().State().reply_ticks, 2);
  EXPECT_EQ(Dimmed(SEND_DB), 1);  // dimmed while the erase runs; the loaded file is still there

  // The erase is stopped; the next write waits for the panel to answer again.
  Click(CANCEL_TRANSFER);
  EXPECT_FALSE(Link().State().transfer_active);
  EXPECT_EQ(Dimmed(SEND_DB), 0);
  sim.SetSilent(false);
  ASSERT_TRUE(PollAnswered());
  sim.SetSilent(true);
  sim.ClearLogs();
  Click(SEND_DB);
  const Bytes send_start =
      Msg(Message::MSG_WRITE) + Bytes{0x1C} + Bytes(file.begin() + 5, file.begin() + 39);
  ASSERT_TRUE(WaitUntil([&] { return sim.ReceivedBytes().size() >= 40; }));
  EXPECT_EQ(sim.ReceivedBytes(), send_start);
  EXPECT_EQ(Link().State().image_offset, 5);
  EXPECT_EQ(Link().State().reply_ticks, 2);
  EXPECT_EQ(Dimmed(SEND_DB), 1);
  // The file stays loaded until the send has ended well.
  EXPECT_EQ(Text(LOAD_TYPE), "Panou bloc Morvane");
  EXPECT_EQ(Text(LOAD_PATH), PathOf("morvane.mss"));
  // The file dialog, the erase's question and the question before stopping it.
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].kind, DialogRequest::FileSelect);
  EXPECT_EQ(asked[1].text, EraseQuestionText(false));
  EXPECT_EQ(asked[2].text, StopQuestionText(PanelCommand::ERASE, 0, ""));
}

TEST_F(Commands, RefusedBeforeAnyStatusAndInWaitingModeWithNothingButPollsSent) {
  sim.SetSilent(true);
  PlugAdapterIn();
  StartProgram();
  const Bytes file = EncodeMemoryMss(MODEL_MORVANE, FileMemory());
  Load(WriteFile("morvane.mss", file));
  ASSERT_TRUE(WaitUntil([&] { return Polls() >= 1; }));

  struct Case {
    int button;
    const char* title;
  };
  const auto press_all = [&](const Case(&cases)[3], const std::string& text) {
    for (const Case& c : cases) {
      const std::size_t before = asked.size();
      Click(c.button);
      ASSERT_EQ(asked.size(), before + 1);
      EXPECT_EQ(asked.back().title, c.title);
      EXPECT_EQ(asked.back().text, text);
    }
  };
  const Case no_panel[] = {{READ_DB, "Atentie"}, {ERASE_PANEL, "Atentie"}, {SEND_DB, "Atentie"}};
  press_all(no_panel, "Panou neconectat");

  sim.SetSilent(false);
  Tick();
  ASSERT_TRUE(WaitForStatus("Panou Bloc Morvane : in asteptare"));
  const Case waiting[] = {{READ_DB, "Atentie"}, {ERASE_PANEL, "Atention"}, {SEND_DB, "Atention"}};
  press_all(waiting, kNotProgramming);

  // Give anything that was sent time to arrive behind one more poll's answer.
  const int statuses = sim.Counters().panel.statuses_sent;
  Tick();
  ASSERT_TRUE(WaitUntil([&] { return sim.Counters().panel.statuses_sent > statuses; }));
  EXPECT_TRUE(OnlyPolls(sim.ReceivedBytes()));
  EXPECT_FALSE(Link().State().transfer_active);
  // A refused erase leaves the loaded file to send.
  EXPECT_EQ(Link().State().send_buffer, file);
  EXPECT_EQ(Dimmed(SEND_DB), 0);
}

// The read of a Morvane panel whose lines hold 0x0A and 0x0D, paced at 9600
// baud, then the save: the file is the header, the memory in line form and
// the 0x1C of the end message. A second save needs a new read. The saved file
// sent back to a blank panel restores its memory.
TEST_F(Commands, PacedReadThenSaveWritesTheHeaderTheLinesAndTheEndByte) {
  const PanelMemory memory = MemoryWithLineFeeds();
  sim.LoadMemory(memory);
  sim.SetProgramming(true);
  StartWithPanel(kMorvaneProgramming);

  // A first read, unpaced, makes the save available; the next read withdraws
  // it until it completes.
  Click(READ_DB);
  ASSERT_TRUE(RunTransfer());
  ASSERT_EQ(Dimmed(SAVE_DB), 0);
  std::memset(Link().State().receive_buffer.get(), 0x5A, kReceiveBufferSize);
  sim.SetPaced(true);
  sim.ClearLogs();
  Click(READ_DB);
  EXPECT_EQ(Dimmed(SAVE_DB), 1);
  EXPECT_EQ(Link().State().reply_ticks, 2);
  ASSERT_TRUE(RunTransfer());
  EXPECT_EQ(sim.ReceivedBytes().size(), 257u * 5);
  EXPECT_EQ(sim.Counters().panel.reads_completed, 2);
  ASSERT_EQ(Dimmed(SAVE_DB), 0);
  EXPECT_TRUE(asked.empty());

  const std::string path = PathOf("citit.mss");
  file_answers.push_back(path);
  Click(SAVE_DB);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].buttonCode, 1);
  const Bytes expected = EncodeMemoryMss(MODEL_MORVANE, memory);
  Bytes saved = ReadFile(path);
  ASSERT_EQ(saved.size(), 8710u);
  EXPECT_TRUE(std::equal(saved.begin(), saved.end() - 1, expected.begin()));
  EXPECT_EQ(saved.back(), 0x1C);

  EXPECT_EQ(Dimmed(SAVE_DB), 1);
  EXPECT_EQ(Status(), "Panou neconectat");
  EXPECT_EQ(Link().State().panel_model, MODEL_NONE);
  Click(SAVE_DB);  // dimmed: nothing happens
  EXPECT_EQ(asked.size(), 1u);

  // The saved file, loaded and sent to a blank panel, becomes its memory.
  sim.LoadMemory(PanelMemory{});
  sim.SetPaced(false);
  Tick();
  ASSERT_TRUE(WaitForStatus(kMorvaneProgramming));
  Load(path);
  Click(SEND_DB);
  ASSERT_TRUE(RunTransfer());
  EXPECT_EQ(sim.Memory(), memory);
}

// A file read back from a panel is loaded and sent to a blank panel of
// either model; the panel ends up holding the file's image.
TEST_F(Commands, LoadedFileSentToABlankPanelBecomesItsMemory) {
  struct Case {
    PanelModel model;
    bool paced;
    const char* status;
  } cases[] = {{MODEL_KESTRIN, false, kKestrinProgramming},
               {MODEL_MORVANE, true, kMorvaneProgramming}};
  sim.SetProgramming(true);
  StartWithPanel(kMorvaneProgramming);
  SetChecks(false, false);  // the bare send
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    sim.SetModel(c.model);
    sim.LoadMemory(Erased());
    sim.SetPaced(c.paced);
    Tick();
    ASSERT_TRUE(WaitForStatus(c.status));
    const PanelMemory memory = c.model == MODEL_KESTRIN ? FileMemory() : MemoryWithLineFeeds();
    Load(WriteFile("trimis.mss", EncodeMemoryMss(c.model, memory)));
    EXPECT_EQ(Text(LOAD_TYPE),
              c.model == MODEL_KESTRIN ? "Panou bloc Kestrin" : "Panou bloc Morvane");
    EXPECT_EQ(Text(LOAD_PATH), PathOf("trimis.mss"));
    const int completed = sim.Counters().panel.writes_completed;
    Click(SEND_DB);
    ASSERT_TRUE(RunTransfer());
    EXPECT_EQ(sim.Counters().panel.writes_completed, completed + 1);
    EXPECT_EQ(sim.Memory(), memory);
    int blocks = 0;
    GetCtrlVal(main_panel, NUMERIC, &blocks);
    EXPECT_EQ(blocks, 255);
  }
  for (const DialogRequest& d : asked) EXPECT_EQ(d.kind, DialogRequest::FileSelect);
}

TEST_F(Commands, EraseBlanksThePanelAndALaterSendStillTransmitsTheLoadedFile) {
  sim.LoadMemory(MemoryWithLineFeeds());
  sim.SetProgramming(true);
  StartWithPanel(kMorvaneProgramming);
  SetChecks(false, false);
  const PanelMemory memory = FileMemory();
  Load(WriteFile("fisier.mss", EncodeMemoryMss(MODEL_MORVANE, memory)));

  Click(ERASE_PANEL);
  ASSERT_TRUE(RunTransfer());
  EXPECT_EQ(sim.Memory(), Erased());
  EXPECT_EQ(Dimmed(SEND_DB), 0);
  EXPECT_EQ(Text(LOAD_PATH), PathOf("fisier.mss"));

  Click(SEND_DB);
  ASSERT_TRUE(RunTransfer());
  EXPECT_EQ(sim.Memory(), memory);
  EXPECT_EQ(sim.Counters().panel.writes_completed, 2);
  ASSERT_EQ(asked.size(), 2u);  // the load's file dialog and the erase's question
  EXPECT_EQ(asked[1].kind, DialogRequest::Confirm);
  EXPECT_EQ(asked[1].title, "Atentie");
}

// A status message in the middle of a read, or a panel that falls silent:
// the read is abandoned at the third tick after the PC's last transmission,
// and nothing is offered for saving.
TEST_F(Commands, ReadThatThePanelStopsServingIsAbandonedAtTheThirdTick) {
  struct Case {
    const char* name;
    bool status_midway;
  } cases[] = {{"status message midway", true}, {"silent panel", false}};
  sim.SetProgramming(true);
  StartWithPanel(kMorvaneProgramming);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim.SetStatusAfter(c.status_midway ? 10 : kFaultOff);
    sim.SetSilent(!c.status_midway);
    asked.clear();
    const int statuses = sim.Counters().panel.statuses_sent;
    Click(READ_DB);
    if (c.status_midway) {
      ASSERT_TRUE(WaitUntil([&] {
        return sim.Counters().panel.statuses_sent > statuses &&
               Link().State().transfer_mode == TRANSFER_IDLE;
      }));
      EXPECT_EQ(Link().State().block_count, 10);
    } else {
      ASSERT_TRUE(WaitUntil([&] { return sim.Counters().panel.reads > 0; }));
    }
    Tick();
    Tick();
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(Link().State().transfer_active);
    Tick();
    EXPECT_EQ(LastBox(), "Eroare / " + FailureText(Phase::READ, PanelCommand::READ, 0, ""));
    EXPECT_FALSE(Link().State().transfer_active);
    EXPECT_EQ(Dimmed(SAVE_DB), 1);
    EXPECT_EQ(Line(), "Citire esuata: nimic nu a fost salvat");
    sim.SetStatusAfter(kFaultOff);
    sim.SetSilent(false);
    ASSERT_TRUE(PollAnswered());  // polling again: the panel answers
    ASSERT_EQ(Status(), kMorvaneProgramming);
  }
}

// The adapter vanishes while a file is being sent: the watchdog abandons the
// send, then finds the port gone and closes it.
TEST_F(Commands, AdapterVanishingDuringASendEndsTheSendAndClosesThePort) {
  sim.SetProgramming(true);
  sim.SetPaced(true);
  StartWithPanel(kMorvaneProgramming);
  SetChecks(false, false);
  Load(WriteFile("fisier.mss", EncodeMemoryMss(MODEL_MORVANE, FileMemory())));
  Click(SEND_DB);
  ASSERT_TRUE(WaitUntil([] { return Link().State().block_count >= 10; }));
  sim.Unplug();
  ASSERT_TRUE(WaitUntil([] { return !ComIsOpen(Link().State().com_port); }));
  const int taken = Link().State().block_count;
  for (int tick = 0; tick < 3 && Link().State().transfer_active; ++tick) Tick();
  // What to check, and what the panel holds now: no backup was made.
  EXPECT_EQ(LastBox(), "Eroare / " + FailureText(Phase::WRITE, PanelCommand::SEND, taken, ""));
  EXPECT_NE(asked.back().text.find("Nu exista copie de siguranta."), std::string::npos);
  EXPECT_FALSE(Link().State().transfer_active);
  Tick();  // the poll cannot be written: the port is given up
  EXPECT_LT(Link().State().com_port, 1);
  EXPECT_LT(sim.Counters().panel.blocks_stored, 256);
}

}  // namespace
