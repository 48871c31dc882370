// A whole transfer started on the program's link, over the platform's real serial port,
// with the panel simulator at the other end of a pseudo-terminal answering at
// 9600 baud, one byte at a time.
#include <cstdint>
#include <vector>

#include "db/mss_file.h"
#include "tests/link/link_fixture.h"
#include "tests/support/sim_memory.h"

namespace {

using namespace panel_sim;

using Transfer = LinkFixture;

TEST_F(Transfer, EraseWritesEveryLineAndStopsAtTheEndMessage) {
  sim.LoadMemory(MemoryWithLineFeeds());
  sim.SetProgramming(true);
  PlugAdapterIn();
  StartProgram();
  ASSERT_TRUE(WaitForStatus("Panou Bloc Morvane : Mod Programare"));
  sim.ClearLogs();

  // A loaded file stays where it is: the erase image has a buffer of its own.
  const std::vector<std::uint8_t> loaded(::kMssFileLength, 0x11);
  Link().LoadSendData(loaded, LoadedFile{});
  ASSERT_TRUE(Link().StartWrite(true));

  ASSERT_TRUE(WaitUntil([] { return !Link().State().transfer_active; }, 30000));
  EXPECT_TRUE(asked.empty());
  PanelMemory erased;
  erased.fill(0xFF);
  EXPECT_EQ(sim.Memory(), erased);
  EXPECT_EQ(sim.Counters().panel.blocks_stored, 256);
  EXPECT_EQ(sim.Counters().panel.writes_completed, 1);
  EXPECT_EQ(sim.ReceivedBytes().size(), 5u + 256 * 35);
  int blocks = 0;
  GetCtrlVal(main_panel, ui::panel::NUMERIC, &blocks);
  EXPECT_EQ(blocks, 255);
  EXPECT_EQ(Link().State().send_buffer, loaded);
}

}  // namespace
