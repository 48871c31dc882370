// The panel's link on the platform's serial port. What each chunk means is
// decided by ServeChunk (protocol/receive_rules.cpp).
#include "transfer/panel_link.h"

#include <optional>

#include "link/panel_port.h"
#include "platform/platform.h"

void PanelLink::AllocateReceiveBuffer() {
  state_.receive_buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kReceiveBufferSize);
}

void PanelLink::ReleaseReceiveBuffer() { state_.receive_buffer.reset(); }

void PanelLink::ClosePort() {
  if (state_.com_port > 0) CloseCom(state_.com_port);
  state_.com_port = 0;
}

void PanelLink::LoadSendData(std::span<const std::uint8_t> bytes, LoadedFile loaded) {
  state_.send_buffer.assign(bytes.begin(), bytes.end());
  state_.loaded = std::move(loaded);
}

// The panel's first answer gets the same allowance as every later one.
void PanelLink::Arm(TransferMode mode) {
  FlushInQ(state_.com_port);
  state_.transfer_mode = mode;
  state_.transfer_active = true;
  state_.reply_ticks = kReplyTicks;
}

bool PanelLink::Poll() {
  if (!WriteMessage(state_.com_port, Message::MSG_POLL)) return false;
  state_.awaiting_reply = true;
  return true;
}

bool PanelLink::StartRead() {
  Arm(TRANSFER_READ);
  return WriteMessage(state_.com_port, Message::MSG_READ);
}

// A write whose first block cannot go out has not started: the panel would
// wait for a block that never comes.
bool PanelLink::StartWrite(bool erase) {
  if (erase && state_.erase_buffer.empty()) state_.erase_buffer = EraseImage();
  state_.sending_erase = erase;
  const int offset = erase ? 0 : static_cast<int>(kMessageLength);
  Arm(TRANSFER_SEND);
  state_.block_count = 0;
  state_.image_offset = offset;
  const std::optional<DataBlock> block = DataBlockAt(SendData(state_), offset);
  return block && WriteMessage(state_.com_port, Message::MSG_WRITE) &&
         WriteAll(state_.com_port, *block);
}

ServedChunk PanelLink::ServeWaiting() { return Serve(ComRdWaiting(state_.com_port)); }

ServedChunk PanelLink::Serve(std::span<const std::uint8_t> chunk) {
  const int port = state_.com_port;
  ServedChunk served{ServeChunk(state_, chunk)};
  if (served.outcome.flush_input) FlushInQ(port);
  for (const auto& bytes : served.outcome.writes)
    if (!WriteAll(port, bytes)) served.written = false;
  return served;
}

bool PanelLink::ReplyTimeUp() {
  if (state_.reply_ticks == 0) return true;
  --state_.reply_ticks;
  return false;
}
