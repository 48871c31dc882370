/*
 * Runs the simulated panel as a state machine with no I/O: FeedPanel appends the PC's bytes to
 * pending, and ParseOne repeatedly takes a message or a block off its front and hands it to
 * OnPoll, OnRead, OnWrite or OnBlock, which move transfer and step and push the answers.
 * expect_block decides whether ParseOne hunts for a 0x1C message or takes a fixed-length block.
 * Counters grow even when faults or the mode leave a message unanswered.
 */
#include "tools/panel_sim/panel_behaviour.h"

#include <algorithm>
#include <cstdio>
#include <span>

namespace panel_sim {

namespace {

std::vector<std::uint8_t> BytesOf(const MessageBytes& m) { return {m.begin(), m.end()}; }

std::vector<std::uint8_t> BytesOf(Message m) { return BytesOf(MessageBytesOf(m)); }

void SendStatus(PanelBehaviour& panel, PanelAnswers& out) {
  out.push_back(BytesOf(StatusMessageOf(panel.model, panel.programming)));
  ++panel.counters.statuses_sent;
  panel.transfer = PanelTransfer::IDLE;
  panel.step = 0;
}

// The faults that cut a transfer short, checked before each step. True when
// the step must not be taken.
bool FaultCutsStep(PanelBehaviour& panel, PanelAnswers& out) {
  const PanelFaults& f = panel.faults;
  if (f.stop_after >= 0 && panel.step >= f.stop_after) {
    panel.transfer = PanelTransfer::STOPPED;
    return true;
  }
  if (f.status_after >= 0 && panel.step >= f.status_after) {
    SendStatus(panel, out);
    return true;
  }
  return false;
}

void OnPoll(PanelBehaviour& panel, PanelAnswers& out) {
  ++panel.counters.polls;
  if (!panel.faults.silent) SendStatus(panel, out);
}

void OnRead(PanelBehaviour& panel, PanelAnswers& out) {
  ++panel.counters.reads;
  if (panel.faults.silent || !panel.programming) return;
  if (panel.transfer == PanelTransfer::STOPPED) return;
  if (panel.transfer != PanelTransfer::READING) {
    panel.transfer = PanelTransfer::READING;
    panel.step = 0;
  }
  if (FaultCutsStep(panel, out)) return;
  if (panel.step < static_cast<int>(kImageLines)) {
    const ImageLine line = LineOfMemory(panel.memory, static_cast<std::size_t>(panel.step));
    out.emplace_back(line.begin(), line.end());
    // The duplicate is one step and one lines_sent, so the counters show one line fewer than the
    // PC received.
    if (panel.step == panel.faults.repeat_line) out.emplace_back(line.begin(), line.end());
    ++panel.step;
    ++panel.counters.lines_sent;
    return;
  }
  out.push_back(BytesOf(Message::MSG_END));
  ++panel.counters.ends_sent;
  ++panel.counters.reads_completed;
  panel.transfer = PanelTransfer::IDLE;
  panel.step = 0;
}

void OnWrite(PanelBehaviour& panel) {
  ++panel.counters.writes;
  // Set even when the write is ignored, so the next block's bytes are still consumed as a block
  // rather than parsed as messages; OnBlock then drops them.
  panel.expect_block = true;
  if (panel.faults.silent || !panel.programming) return;
  panel.transfer = PanelTransfer::WRITING;
  panel.step = 0;
}

// A block is 0x1C and one image line: anything else is a fault of the PC's
// framing, which a real panel would store as garbage or lose its place over.
bool FramedAsALine(PanelBehaviour& panel, std::span<const std::uint8_t> block) {
  const std::uint8_t first = block[0], cr = block[kDataBlockLength - 2],
                     lf = block[kDataBlockLength - 1];
  if (first == kStartByte && cr == 0x0D && lf == 0x0A) return true;
  char text[128];
  // blocks is already counted, so the number is the block's 1-based place among all blocks
  // received.
  std::snprintf(text, sizeof text,
                "data block %d refused: starts %02X, ends %02X %02X (want 1C ... 0D 0A)",
                panel.counters.blocks, first, cr, lf);
  panel.last_refusal = text;
  ++panel.counters.blocks_refused;
  return false;
}

void OnBlock(PanelBehaviour& panel, std::span<const std::uint8_t> block, PanelAnswers& out) {
  ++panel.counters.blocks;
  panel.expect_block = false;
  if (panel.faults.silent || !panel.programming || panel.transfer != PanelTransfer::WRITING) return;
  if (!FramedAsALine(panel, block)) return;
  if (FaultCutsStep(panel, out)) return;
  // Block byte 0 is the start byte; bytes 1..32 are the image line's data.
  const std::size_t line_start = static_cast<std::size_t>(panel.step) * kImageLineData;
  std::copy_n(block.begin() + 1, kImageLineData, panel.memory.begin() + line_start);
  const int wrong = panel.faults.wrong_byte;
  // Unsigned subtraction wraps for offsets below line_start, so one comparison tests line_start <=
  // wrong < line_start + 32: wrong 100 at step 3 gives 4 and is inverted, wrong 50 wraps and is
  // not.
  if (wrong >= 0 && static_cast<std::size_t>(wrong) - line_start < kImageLineData)
    panel.memory[static_cast<std::size_t>(wrong)] ^= 0xFF;
  ++panel.step;
  ++panel.counters.blocks_stored;
  // Every block but the last is acknowledged and re-arms expect_block for the next one.
  if (panel.step < static_cast<int>(kImageLines)) {
    out.push_back(BytesOf(Message::MSG_WRITE));
    ++panel.counters.acks_sent;
    panel.expect_block = true;
    return;
  }
  out.push_back(BytesOf(Message::MSG_END));
  ++panel.counters.ends_sent;
  ++panel.counters.writes_completed;
  panel.transfer = PanelTransfer::IDLE;
  panel.step = 0;
}

// Takes one message or block off the front of `pending`; false when more bytes are needed.
bool ParseOne(PanelBehaviour& panel, PanelAnswers& out) {
  std::vector<std::uint8_t>& p = panel.pending;
  // In block mode the values do not matter; the block waits until it is whole.
  if (panel.expect_block) {
    if (p.size() < kDataBlockLength) return false;
    OnBlock(panel, std::span(p.data(), kDataBlockLength), out);
    p.erase(p.begin(), p.begin() + kDataBlockLength);
    return true;
  }
  // Everything before the first 0x1C is dropped and counted; with no 0x1C all of pending goes.
  const auto start = std::find(p.begin(), p.end(), kStartByte);
  panel.counters.skipped_bytes += static_cast<int>(start - p.begin());
  p.erase(p.begin(), start);
  if (p.size() < kMessageLength) return false;
  const std::span<const std::uint8_t> head(p.data(), kMessageLength);
  if (Matches(head, Message::MSG_POLL)) {
    OnPoll(panel, out);
  } else if (Matches(head, Message::MSG_READ)) {
    OnRead(panel, out);
  } else if (Matches(head, Message::MSG_WRITE)) {
    OnWrite(panel);
  } else {
    // A 0x1C that begins nothing the panel knows: skip it and look for the next.
    ++panel.counters.skipped_bytes;
    p.erase(p.begin());
    return true;
  }
  p.erase(p.begin(), p.begin() + kMessageLength);
  return true;
}

// Five bytes that came whole, while a block was expected and none of it had
// come, and that are a message the PC sends: the PC gave the write up.
bool WholePcMessage(const PanelBehaviour& panel, const std::uint8_t* bytes, std::size_t count) {
  // pending must be empty: once any byte of the block has come, the bytes are block data.
  if (!panel.expect_block || !panel.pending.empty() || count != kMessageLength) return false;
  const std::span<const std::uint8_t> head(bytes, count);
  return Matches(head, Message::MSG_POLL) || Matches(head, Message::MSG_READ) ||
         Matches(head, Message::MSG_WRITE);
}

void AbandonBlock(PanelBehaviour& panel) {
  panel.expect_block = false;
  if (panel.transfer == PanelTransfer::WRITING) {
    panel.transfer = PanelTransfer::IDLE;
    panel.step = 0;
  }
}

}  // namespace

MessageBytes StatusMessageOf(PanelModel model, bool programming) {
  if (model == MODEL_KESTRIN) {
    return MessageBytesOf(programming ? Message::MSG_KESTRIN_PROGRAMMING
                                      : Message::MSG_KESTRIN_WAITING);
  }
  return MessageBytesOf(programming ? Message::MSG_MORVANE_PROGRAMMING
                                    : Message::MSG_MORVANE_WAITING);
}

PanelAnswers FeedPanel(PanelBehaviour& panel, const std::uint8_t* bytes, std::size_t count) {
  if (WholePcMessage(panel, bytes, count)) AbandonBlock(panel);
  panel.pending.insert(panel.pending.end(), bytes, bytes + count);
  PanelAnswers out;
  // Runs until ParseOne needs more bytes, so several messages in one feed are all answered, in
  // order.
  while (ParseOne(panel, out)) {
  }
  return out;
}

bool AwaitsRestOfBlock(const PanelBehaviour& panel) {
  return panel.expect_block && !panel.pending.empty();
}

PanelAnswers GiveUpPartialBlock(PanelBehaviour& panel) {
  if (!AwaitsRestOfBlock(panel)) return {};
  AbandonBlock(panel);
  // With expect_block cleared, feeding no bytes parses the kept bytes again as messages.
  return FeedPanel(panel, nullptr, 0);
}

void SetPanelProgramming(PanelBehaviour& panel, bool programming) {
  panel.programming = programming;
  panel.transfer = PanelTransfer::IDLE;
  panel.step = 0;
}

}  // namespace panel_sim
