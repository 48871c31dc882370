// The record side of EndTransfer, ResetLink and ShowProgress, kept apart from
// the window so that the receive decisions can use them without a platform.
#include "protocol/link_state.h"

void EndTransferFields(LinkState& link) {
  link.block_count = 0;
  link.image_offset = 0;
  link.transfer_mode = TRANSFER_IDLE;
  link.transfer_active = false;
  link.awaiting_reply = false;
  link.read_in_progress = false;
}

void AbandonTransferFields(LinkState& link) {
  EndTransferFields(link);
  link.panel_answered = false;
}

void ResetLinkFields(LinkState& link, bool clear_model) {
  link.block_count = 0;
  link.image_offset = 0;
  link.transfer_mode = TRANSFER_IDLE;
  if (clear_model) link.panel_model = MODEL_NONE;
  link.programming_mode = false;
  link.awaiting_reply = false;
  link.reconnect_ticks = 1;
  link.read_in_progress = false;
  // transfer_active stays: a running transfer is left to the watchdog.
}

double ProgressPercent(int block_count) { return 0.39 * static_cast<double>(block_count); }

std::span<const std::uint8_t> SendData(const LinkState& link) {
  return link.sending_erase ? link.erase_buffer : link.send_buffer;
}
