// The connection watchdog through its four states, on the platform's real serial
// port and a panel simulator at the other end of a pseudo-terminal; ticks fired by the test.
#include "transfer/watchdog.h"

#ifndef _WIN32
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <memory>

#include "tests/link/link_fixture.h"
#include "transfer/transfer_job.h"

namespace {

using Watchdog = LinkFixture;

const char* const kNoAdapter = "Interfata seriala neconectata";
const char* const kNoPanel = "Panou neconectat";
const char* const kMorvaneWaiting = "Panou Bloc Morvane : in asteptare";

TEST_F(Watchdog, StartsWithoutAdapterAndOpensItOnTheSecondTick) {
  StartProgram();
  EXPECT_EQ(Status(), kNoAdapter);
  EXPECT_LT(Link().State().com_port, 1);
  EXPECT_EQ(Link().State().reconnect_ticks, 1);
  EXPECT_EQ(WatchdogStateOf(Link().State()), WatchdogState::NoPortWaiting);

  PlugAdapterIn();
  Tick();  // waiting
  EXPECT_LT(Link().State().com_port, 1);
  EXPECT_EQ(WatchdogStateOf(Link().State()), WatchdogState::NoPortSearching);
  Tick();  // discovery finds it, opens the port and polls
  EXPECT_GT(Link().State().com_port, 0);
  EXPECT_TRUE(ComIsOpen(Link().State().com_port));
  EXPECT_EQ(Link().State().reconnect_ticks, 1);
  EXPECT_TRUE(Link().State().awaiting_reply);
  ASSERT_TRUE(WaitForStatus(kMorvaneWaiting));
  EXPECT_EQ(Polls(), 1);
  EXPECT_FALSE(Link().State().awaiting_reply);
  EXPECT_EQ(Link().State().panel_model, MODEL_MORVANE);
}

TEST_F(Watchdog, StartUpWithAdapterPollsBeforeTheFirstTick) {
  sim.SetSilent(true);
  PlugAdapterIn();
  StartProgram();
  EXPECT_GT(Link().State().com_port, 0);
  EXPECT_EQ(Link().State().reconnect_ticks, 1);
  EXPECT_EQ(Status(), "");
  ASSERT_TRUE(WaitForPolls(1));
  EXPECT_TRUE(Link().State().awaiting_reply);

  Tick();  // the start-up poll went unanswered
  EXPECT_EQ(Status(), kNoPanel);
  ASSERT_TRUE(WaitForPolls(2));

  // The panel comes to life in programming mode as a Kestrin.
  sim.SetSilent(false);
  sim.SetModel(MODEL_KESTRIN);
  sim.SetProgramming(true);
  Tick();
  ASSERT_TRUE(WaitForStatus("Panou Bloc Kestrin : Mod Programare"));
  EXPECT_EQ(Link().State().panel_model, MODEL_KESTRIN);
  EXPECT_TRUE(Link().State().programming_mode);

  // A panel that answers every poll never shows as not connected.
  for (int i = 0; i < 3; ++i) {
    Tick();
    ASSERT_TRUE(WaitForPolls(4 + i));
    ASSERT_TRUE(WaitUntil([] { return !Link().State().awaiting_reply; }));
    EXPECT_EQ(Status(), "Panou Bloc Kestrin : Mod Programare");
  }
}

TEST_F(Watchdog, SilentTransferIsAbandonedAtTheThirdTickAfterTheBoxIsClosed) {
  sim.SetProgramming(true);
  PlugAdapterIn();
  StartProgram();
  ASSERT_TRUE(WaitForStatus("Panou Bloc Morvane : Mod Programare"));
  sim.SetSilent(true);
  const int polls = Polls();

  // A read alone, without a job around it.
  ASSERT_TRUE(Link().StartRead());
  SetCtrlVal(main_panel, ui::panel::NUMERICSLIDE, 40.0);
  ASSERT_TRUE(WaitUntil([&] { return sim.Counters().panel.reads == 1; }));  // ignored while silent

  Tick();
  Tick();
  EXPECT_EQ(Link().State().reply_ticks, 0);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(WatchdogStateOf(Link().State()), WatchdogState::Transfer);
  Tick();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, DialogRequest::Message);
  EXPECT_EQ(asked[0].title, "Eroare");
  EXPECT_EQ(asked[0].text, FailureText(Phase::READ, PanelCommand::READ, 0, ""));
  EXPECT_TRUE(transfer_active_at_dialog[0]);  // ended only once the box was closed
  EXPECT_FALSE(Link().State().transfer_active);
  EXPECT_EQ(Link().State().transfer_mode, TRANSFER_IDLE);
  double progress = -1;
  GetCtrlVal(main_panel, ui::panel::NUMERICSLIDE, &progress);
  EXPECT_EQ(progress, 0.0);

  // Straight back to polling; none went out during the transfer.
  sim.SetSilent(false);
  Tick();
  ASSERT_TRUE(WaitForPolls(polls + 1));
  ASSERT_TRUE(WaitUntil([] { return !Link().State().awaiting_reply; }));
  EXPECT_EQ(Polls(), polls + 1);
  EXPECT_EQ(sim.Counters().panel.reads, 1);
}

TEST_F(Watchdog, StatusInTheMiddleOfAReadStallsItUntilTheCountdownEndsIt) {
  sim.SetProgramming(true);
  sim.SetStatusAfter(3);
  PlugAdapterIn();
  StartProgram();
  ASSERT_TRUE(WaitForStatus("Panou Bloc Morvane : Mod Programare"));

  ASSERT_TRUE(Link().StartRead());

  ASSERT_TRUE(WaitUntil([] { return Link().State().transfer_mode == TRANSFER_IDLE; }));
  EXPECT_TRUE(Link().State().transfer_active);
  EXPECT_EQ(Link().State().block_count, 3);
  EXPECT_EQ(sim.Counters().panel.reads, 4);
  Tick();
  Tick();
  EXPECT_TRUE(asked.empty());
  Tick();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, FailureText(Phase::READ, PanelCommand::READ, 0, ""));
  EXPECT_FALSE(Link().State().transfer_active);
}

TEST_F(Watchdog, UnpluggedAdapterIsGivenUpClosedAndReopenedWhenItComesBack) {
  PlugAdapterIn();
  StartProgram();
  ASSERT_TRUE(WaitForStatus(kMorvaneWaiting));
  const int port = Link().State().com_port;

  ASSERT_TRUE(sim.Unplug());
  ASSERT_TRUE(WaitUntil([&] { return !ComIsOpen(port); }));
  Tick();  // the poll cannot be written: the port is given up and closed
  EXPECT_EQ(Link().State().com_port, 0);
  EXPECT_LT(GetInQLen(port), 0);  // no such port any more
  EXPECT_EQ(Status(), kMorvaneWaiting);
  EXPECT_EQ(Link().State().panel_model, MODEL_MORVANE);  // kept

  Tick();  // waiting
  EXPECT_EQ(Link().State().com_port, 0);
  Tick();  // discovery: nothing there
  EXPECT_LT(Link().State().com_port, 1);
  EXPECT_EQ(Status(), kNoAdapter);

  ASSERT_TRUE(sim.Plug());
  const int polls = Polls();
  Tick();  // waiting
  EXPECT_LT(Link().State().com_port, 1);
  Tick();  // found again: reopened and polled at once
  EXPECT_EQ(Link().State().com_port, port);
  EXPECT_TRUE(ComIsOpen(port));
  ASSERT_TRUE(WaitForStatus(kMorvaneWaiting));
  EXPECT_EQ(Polls(), polls + 1);
}

// Two cables, the first one's port gone: the second is used; when neither
// can be, the status line names each port with its reason.
TEST_F(Watchdog, EachListedAdapterIsTriedInTurn) {
#ifdef _WIN32
  const std::string gone = "COM250", also_gone = "COM251";
#else
  const std::string gone = folder.filePath("gone"), also_gone = folder.filePath("also-gone");
#endif
  auto second = std::make_shared<std::string>(sim.Path());
  SetD2xxDeviceSourceForTesting([gone, second] {
    return std::vector<D2xxTestDevice>{{"FT232R USB UART", false, gone, {}, {}},
                                       {"FT232R USB UART", false, *second, {}, {}}};
  });
  StartProgram();
  ASSERT_TRUE(WaitForStatus(kMorvaneWaiting));
  const int port = Link().State().com_port;
  EXPECT_EQ(ComPortDevice(port), sim.Path());

  *second = also_gone;
  ASSERT_TRUE(sim.Unplug());
  ASSERT_TRUE(WaitUntil([&] { return !ComIsOpen(port); }));
  Tick();  // given up
  Tick();  // waiting
  Tick();  // discovery: both listed, neither opens
  EXPECT_LT(Link().State().com_port, 1);
  EXPECT_EQ(Status(), gone + ": Portul interfetei nu poate fi deschis; " + also_gone +
                          ": Portul interfetei nu poate fi deschis");
}

TEST_F(Watchdog, ResetLinkAfterASaveShowsNoPanelUntilTheNextStatus) {
  PlugAdapterIn();
  StartProgram();
  ASSERT_TRUE(WaitForStatus(kMorvaneWaiting));
  SetCtrlAttribute(main_panel, ui::panel::SAVE_DB, ATTR_DIMMED, 0);
  Link().HoldForJob();
  ResetLink(true);
  int dimmed = 0;
  GetCtrlAttribute(main_panel, ui::panel::SAVE_DB, ATTR_DIMMED, &dimmed);
  EXPECT_EQ(dimmed, 1);
  EXPECT_EQ(Status(), kNoPanel);
  EXPECT_EQ(Link().State().panel_model, MODEL_NONE);
  EXPECT_TRUE(Link().State().transfer_active);
  EXPECT_EQ(Link().State().reconnect_ticks, 1);
}

TEST_F(Watchdog, ProgressDisplaysFollowTheBlockCount) {
  StartProgram();
  double progress = -1;
  int blocks = -1;
  for (int count : {255, 256}) {
    ShowProgress(count);
    GetCtrlVal(main_panel, ui::panel::NUMERICSLIDE, &progress);
    GetCtrlVal(main_panel, ui::panel::NUMERIC, &blocks);
    EXPECT_DOUBLE_EQ(progress, 0.39 * count);
    EXPECT_EQ(blocks, count);
  }
  EndTransfer();
  GetCtrlVal(main_panel, ui::panel::NUMERICSLIDE, &progress);
  GetCtrlVal(main_panel, ui::panel::NUMERIC, &blocks);
  EXPECT_EQ(progress, 0.0);
  EXPECT_EQ(blocks, 256);  // the block count keeps its last value
}

#ifndef _WIN32
std::string OwnProcessName() {
  std::ifstream comm("/proc/self/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}
#endif

// Another program holds the adapter's port: the status says so at start-up and
// keeps that one text while the port stays held (no poll goes out); once the
// port is free, the next search opens it as usual.
TEST_F(Watchdog, PortHeldByAnotherProgramIsToldUntilItIsFreed) {
  // Held as a serial program holds it for its own use: the port locked.
  constexpr int kOther = 200;
  SetComPortDevice(kOther, sim.Path());
  ASSERT_EQ(OpenComConfig(kOther, "", 9600, 0, 8, 1, 48, 48), PLAT_OK);
  PlugAdapterIn();
  StartProgram();
#ifdef _WIN32
  // Windows does not tell which program holds a port.
  const std::string held = "Portul este folosit de alt program";
#else
  // The holder shows by name and process to its own user; here that is this test.
  const std::string held =
      "Portul este folosit de " + OwnProcessName() + " (procesul " + std::to_string(getpid()) + ")";
#endif
  EXPECT_EQ(Status(), held);
  for (int tick = 0; tick < 6; ++tick) {
    Tick();
    EXPECT_EQ(Status(), held) << "tick " << tick;
  }
  EXPECT_EQ(Polls(), 0);

  CloseCom(kOther);
  for (int tick = 0; tick < 3 && !ComIsOpen(Link().State().com_port); ++tick) Tick();
  ASSERT_TRUE(ComIsOpen(Link().State().com_port));
  ASSERT_TRUE(WaitForStatus(kMorvaneWaiting));
}

#ifndef _WIN32
// brltty takes some FTDI chips for braille displays: it claims the chip over
// USB, the serial driver lets go and the tty vanishes, while discovery still
// lists the adapter. A Linux driver: Windows has none that claims the chip.
TEST_F(Watchdog, AdapterClaimedByTheBrailleDriverIsTold) {
  auto tty = std::make_shared<std::string>();  // none while the chip is claimed
  SetD2xxDeviceSourceForTesting([tty] {
    return std::vector<D2xxTestDevice>{{"FT232R USB UART", false, *tty, {}, {}}};
  });
  StartProgram();
  EXPECT_EQ(Status(), kNoAdapter);  // no braille driver: nothing more to tell

  const std::string brltty = folder.filePath("brltty");  // a process by that name
  std::filesystem::create_symlink("/bin/sleep", brltty);
  char* const args[] = {const_cast<char*>(brltty.c_str()), const_cast<char*>("600"), nullptr};
  // Ended however the test ends: a stray one would mislead the next test for minutes.
  struct Driver {
    pid_t pid = 0;
    void End() {
      if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
      pid = 0;
    }
    ~Driver() { End(); }
  } driver;
  ASSERT_EQ(posix_spawn(&driver.pid, brltty.c_str(), nullptr, nullptr, args, environ), 0);
  // posix_spawn may return before the child's exec: until then the system
  // names it after this test program.
  const std::string comm = "/proc/" + std::to_string(driver.pid) + "/comm";
  ASSERT_TRUE(WaitUntil([&] {
    std::ifstream in(comm);
    std::string name;
    return std::getline(in, name) && name == "brltty";
  }));
  Tick();
  Tick();
  EXPECT_EQ(Status(), "Interfata ocupata de brltty (afisaj braille)");

  driver.End();
  *tty = sim.Path();
  Tick();
  Tick();
  ASSERT_TRUE(ComIsOpen(Link().State().com_port));
  ASSERT_TRUE(WaitForStatus(kMorvaneWaiting));
}
#endif

}  // namespace
