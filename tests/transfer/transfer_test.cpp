// Whole transfers over a real QSerialPort, with the panel simulator at the
// other end of a pseudo-terminal answering at 9600 baud, one byte at a time.
#include <algorithm>
#include <cstring>

#include "tests/link/link_fixture.h"
#include "tests/support/erase_image.h"
#include "tests/support/sim_memory.h"
#include "transfer/receive.h"

namespace {

using namespace panel_sim;

using Transfer = LinkFixture;

void Write(Message m) {
  const MessageBytes bytes = MessageBytesOf(m);
  ComWrt(g_link.com_port, reinterpret_cast<const char*>(bytes.data()), 5);
}

int CountMessages(const std::vector<std::uint8_t>& log, Message m) {
  const MessageBytes bytes = MessageBytesOf(m);
  int n = 0;
  for (std::size_t i = 0; i + 5 <= log.size(); ++i)
    n += std::equal(bytes.begin(), bytes.end(), log.begin() + i);
  return n;
}

TEST_F(Transfer, PacedReadOfLinesWithLineFeedsStoresTheWholeImage) {
  const PanelMemory memory = MemoryWithLineFeeds();
  sim.LoadMemory(memory);
  sim.SetProgramming(true);
  sim.SetPaced(true);
  PlugAdapterIn();
  StartProgram();
  ASSERT_TRUE(WaitForStatus("Panou Bloc Morvane : Mod Programare"));
  std::memset(g_link.receive_buffer.get(), 0x5A, kReceiveBufferSize);
  sim.ClearLogs();

  // Started as the read command starts it.
  g_link.transfer_mode = TRANSFER_READ;
  g_link.transfer_active = true;
  g_link.reply_ticks = 2;
  Write(Message::MSG_READ);
  ASSERT_TRUE(RunTransfer());

  EXPECT_TRUE(dialogs.empty());
  for (std::size_t n = 0; n < kImageLines; ++n) {
    const ImageLine line = LineOfMemory(memory, n);
    ASSERT_EQ(0, std::memcmp(g_link.receive_buffer.get() + n * kImageLineLength, line.data(),
                             line.size()))
        << "line " << n;
  }
  const MessageBytes end = MessageBytesOf(Message::MSG_END);
  EXPECT_EQ(0, std::memcmp(g_link.receive_buffer.get() + kLineFormLength, end.data(), 5));
  EXPECT_EQ(g_link.receive_buffer[kLineFormLength + 5], 0x5A);

  const std::vector<std::uint8_t> received = sim.ReceivedBytes();
  EXPECT_EQ(CountMessages(received, Message::MSG_READ), 257);
  EXPECT_EQ(CountMessages(received, Message::MSG_POLL), 0);
  EXPECT_EQ(received.size(), 257u * 5);
  EXPECT_EQ(sim.Counters().panel.reads_completed, 1);

  int dimmed = 1, blocks = 0;
  double progress = -1;
  GetCtrlAttribute(main_panel, ui::panel::SAVE_DB, ATTR_DIMMED, &dimmed);
  GetCtrlVal(main_panel, ui::panel::NUMERIC, &blocks);
  GetCtrlVal(main_panel, ui::panel::NUMERICSLIDE, &progress);
  EXPECT_EQ(dimmed, 0);
  EXPECT_EQ(blocks, 256);
  EXPECT_EQ(progress, 0.0);
}

TEST_F(Transfer, EraseWritesEveryLineAndStopsAtTheEndMessage) {
  sim.LoadMemory(MemoryWithLineFeeds());
  sim.SetProgramming(true);
  PlugAdapterIn();
  StartProgram();
  ASSERT_TRUE(WaitForStatus("Panou Bloc Morvane : Mod Programare"));
  sim.ClearLogs();

  // The erase image in an 8710-byte buffer, sent as the erase command sends it.
  g_link.send_buffer = EraseSendData();
  g_link.transfer_mode = TRANSFER_SEND;
  g_link.transfer_active = true;
  Write(Message::MSG_WRITE);
  g_link.block_count = 0;
  g_link.image_offset = 0;
  g_link.reply_ticks = 2;
  std::vector<std::uint8_t> block(35, kStartByte);
  std::copy_n(g_link.send_buffer.begin(), 34, block.begin() + 1);
  ComWrt(g_link.com_port, reinterpret_cast<const char*>(block.data()), 35);

  ASSERT_TRUE(WaitUntil([] { return !g_link.transfer_active; }, 30000));
  EXPECT_TRUE(dialogs.empty());
  PanelMemory erased;
  erased.fill(0xFF);
  EXPECT_EQ(sim.Memory(), erased);
  EXPECT_EQ(sim.Counters().panel.blocks_stored, 256);
  EXPECT_EQ(sim.Counters().panel.writes_completed, 1);
  EXPECT_EQ(sim.ReceivedBytes().size(), 5u + 256 * 35);
  int blocks = 0;
  GetCtrlVal(main_panel, ui::panel::NUMERIC, &blocks);
  EXPECT_EQ(blocks, 255);
}

}  // namespace
