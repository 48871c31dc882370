// A transfer's first request.
#include "transfer/transfer_start.h"

#include <optional>

#include "link/panel_port.h"
#include "platform/platform.h"

namespace {

// The panel's first answer gets the same allowance as every later one.
void Arm(LinkState& link, TransferMode mode) {
  FlushInQ(link.com_port);
  link.transfer_mode = mode;
  link.transfer_active = true;
  link.reply_ticks = kReplyTicks;
}

}  // namespace

bool StartReadOn(LinkState& link) {
  Arm(link, TRANSFER_READ);
  return WriteMessage(link.com_port, Message::MSG_READ);
}

// A write whose first block cannot go out has not started: the panel would
// wait for a block that never comes.
bool StartWriteOn(LinkState& link, int offset) {
  Arm(link, TRANSFER_SEND);
  link.block_count = 0;
  link.image_offset = offset;
  const std::optional<DataBlock> block = DataBlockAt(SendData(link), offset);
  return block && WriteMessage(link.com_port, Message::MSG_WRITE) &&
         WriteAll(link.com_port, *block);
}
