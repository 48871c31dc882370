// Decisions of the receive handler for one chunk. While reading, the handler
// does not take a chunk for a line: at 9600 baud an image line that holds a
// 0x0A byte arrives in pieces, one notification per 0x0A. It appends every
// byte, asks for the next line only once the current 34-byte line is whole,
// and leaves the input queue alone while a line is incomplete. A read is
// complete only when MSG_END follows the 256th line; before that, MSG_END at
// the start of a line is image data. For the same reason a piece that
// continues an incomplete line is image data even when its first bytes read as
// a status message: status messages are looked for at line boundaries only.
//
// Every line must have the line form: 0x0D 0x0A as its bytes 32 and 33. Bytes
// on the cable that belong to no line (noise, a panel resetting) shift the
// count, and every later line would be stored shifted: a line without the form
// gives the read up at once, so that a misaligned database is never offered.
// Behind the 256th line only the end message, alone, completes the read:
// anything else there (a line sent twice, stray bytes) means that one line too
// many came, so every line from the extra one on would be stored one place
// late. Such a read is given up as well.
#include "protocol/receive_rules.h"

namespace {

constexpr long long kLine = static_cast<long long>(kImageLineLength);     // 34
constexpr int kLines = static_cast<int>(kImageLines);                     // 256
constexpr long long kLineForm = static_cast<long long>(kLineFormLength);  // 8704

std::vector<std::uint8_t> BytesOf(Message m) {
  const MessageBytes b = MessageBytesOf(m);
  return {b.begin(), b.end()};
}

void StoreByte(LinkState& link, std::uint8_t byte) {
  if (link.receive_buffer && link.image_offset >= 0 &&
      static_cast<std::size_t>(link.image_offset) < kReceiveBufferSize) {
    link.receive_buffer[static_cast<std::size_t>(link.image_offset)] = byte;
  }
}

// The line just completed ends in 0x0D 0x0A. Without a receive buffer nothing
// is stored, so nothing can be offered either.
bool EndsInLineForm(const LinkState& link) {
  if (!link.receive_buffer) return true;
  const std::size_t end = static_cast<std::size_t>(link.image_offset);
  if (end < 2 || end > kReceiveBufferSize) return false;
  return link.receive_buffer[end - 2] == 0x0D && link.receive_buffer[end - 1] == 0x0A;
}

// The read is given up on the spot: nothing of it may be offered, nothing more is asked.
void LoseLineForm(LinkState& link, ReceiveOutcome& out) {
  AbandonTransferFields(link);
  out = ReceiveOutcome{};
  out.transfer_ended = true;
  out.line_form_lost = true;
}

// A read has stored part of a line: what comes next is the rest of it.
bool InsideALine(const LinkState& link) {
  if (link.transfer_mode != TRANSFER_READ || !link.read_in_progress) return false;
  const long long fill = static_cast<long long>(link.image_offset) - link.block_count * kLine;
  return fill > 0 && fill < kLine;
}

void ApplyStatus(LinkState& link, PanelStatus status, ReceiveOutcome& out) {
  link.reconnect_ticks = 1;
  link.panel_answered = true;
  out.status_text = StatusText(status);
  link.panel_model = status.model;
  link.awaiting_reply = false;
  link.programming_mode = status.programming;
  link.transfer_mode = TRANSFER_IDLE;
}

// An acknowledgement brings the next block, 34 bytes further on, but only when
// the whole block lies inside the send data; otherwise nothing is sent and the
// watchdog's countdown ends the transfer.
void ServeSend(LinkState& link, std::span<const std::uint8_t> chunk, ReceiveOutcome& out) {
  if (Matches(chunk, Message::MSG_WRITE)) {
    const long long next = static_cast<long long>(link.image_offset) + kLine;
    const std::optional<DataBlock> block = DataBlockAt(SendData(link), next);
    if (!block) return;
    link.reply_ticks = kReplyTicks;
    ++link.block_count;
    link.image_offset = static_cast<int>(next);
    out.show_progress = true;
    out.writes.emplace_back(block->begin(), block->end());
  } else if (IsExactlyEnd(chunk)) {
    EndTransferFields(link);
    out.transfer_ended = true;
  }
}

void ServeRead(LinkState& link, std::span<const std::uint8_t> chunk, ReceiveOutcome& out) {
  if (!link.read_in_progress) {
    // The first chunk of a read goes to the start of the buffer.
    link.read_in_progress = true;
    link.block_count = 0;
    link.image_offset = 0;
  }
  // The read stands at block_count whole lines and `fill` bytes of the next.
  long long fill = static_cast<long long>(link.image_offset) - link.block_count * kLine;
  if (link.block_count < 0 || link.block_count > kLines || fill < 0 || fill >= kLine ||
      (link.block_count == kLines && fill != 0)) {
    // Counters that no read left behind (a command changed them): start over.
    link.block_count = 0;
    link.image_offset = 0;
    fill = 0;
  }

  if (link.block_count == kLines) {
    if (chunk.empty()) return;
    if (!IsExactlyEnd(chunk)) return LoseLineForm(link, out);
    for (std::uint8_t byte : chunk) {
      StoreByte(link, byte);
      ++link.image_offset;
    }
    EndTransferFields(link);
    out.transfer_ended = true;
    out.undim_save = true;
    return;
  }

  for (std::uint8_t byte : chunk) {
    // The panel sends its end message only when asked for it after the last line.
    if (link.block_count == kLines) return LoseLineForm(link, out);
    StoreByte(link, byte);
    ++link.image_offset;
    if (++fill == kLine) {
      if (!EndsInLineForm(link)) return LoseLineForm(link, out);
      fill = 0;
      ++link.block_count;
      out.show_progress = true;
      out.writes.push_back(BytesOf(Message::MSG_READ));
    }
  }
  if (!chunk.empty()) link.reply_ticks = kReplyTicks;
  out.flush_input = (fill == 0);
  static_assert(kLineForm + kMessageLength <= kReceiveBufferSize);
}

}  // namespace

const char* StatusText(PanelStatus status) {
  const bool kestrin = status.model == MODEL_KESTRIN;
  if (status.programming) {
    return kestrin ? "Panou Bloc Kestrin : Mod Programare" : "Panou Bloc Morvane : Mod Programare";
  }
  return kestrin ? "Panou Bloc Kestrin :in asteptare" : "Panou Bloc Morvane : in asteptare";
}

ReceiveOutcome ServeChunk(LinkState& link, std::span<const std::uint8_t> chunk) {
  ReceiveOutcome out;
  if (!InsideALine(link))
    if (const auto status = StatusOf(chunk)) ApplyStatus(link, *status, out);
  switch (link.transfer_mode) {
    case TRANSFER_SEND:
      link.read_in_progress = false;
      ServeSend(link, chunk, out);
      break;
    case TRANSFER_READ: ServeRead(link, chunk, out); break;
    default: link.read_in_progress = false; break;
  }
  return out;
}
