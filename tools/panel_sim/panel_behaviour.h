#pragma once
// What the simulated panel does with the bytes the PC sends, without any I/O:
// the PC's bytes go in as a stream, the panel's answers come out. Standard
// library only; PanelSimulator runs it on a pseudo-terminal.
//
//   PanelFaults / PanelCounters / PanelBehaviour   the panel's switches, counts and state
//   FeedPanel              parse received bytes, return the answers to send
//   GiveUpPartialBlock     a data block that stopped half-way: re-read its bytes as messages
//   AwaitsRestOfBlock      a data block is half-received (the caller times the gap)
//   SetPanelProgramming    the programming tag: changes the mode, ends any transfer
//   StatusMessageOf        the status message for a model and mode
//
// Framing: the PC sends MSG_POLL, MSG_READ, MSG_WRITE and 35-byte data blocks.
// Between messages, bytes that cannot begin a message are skipped until 0x1C.
// After MSG_WRITE from the PC, and after each MSG_WRITE the panel answers, the
// next 35 bytes are a data block, whatever values they hold (0x0A, 0x0D and 0x1C
// included), with two exceptions for a PC that gave the write up and went back
// to polling: a PC message of 5 bytes that arrives whole (one FeedPanel) while
// no byte of the block has come is taken as that message, and a block that
// stops half-way is given up by the caller after a gap (GiveUpPartialBlock),
// its bytes read again as messages. A block must be framed as a line: 0x1C
// first, 0x0D 0x0A last. One that is not is refused: not stored, not answered,
// counted in blocks_refused and described in last_refusal.
//
// Transfers: a read starts at the first MSG_READ that finds no read running and
// sends line 0; each MSG_READ then brings the next line, and the one after line
// 255 brings MSG_END, which ends the read. A write starts at every MSG_WRITE from
// the PC; each block is stored at the next line and answered with MSG_WRITE, the
// 256th with MSG_END instead. Every status message the panel sends (a poll's
// answer, or the status-after fault) ends the running transfer, so the next
// MSG_READ reads from line 0 again. Outside programming mode MSG_READ and data
// blocks are ignored; only polls are answered.

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/messages.h"
#include "tools/panel_sim/panel_memory.h"

namespace panel_sim {

constexpr int kFaultOff = -1;

struct PanelFaults {
  bool silent = false;         // answers nothing and acts on nothing; still counts
  int stop_after = kFaultOff;  // answer this many steps of a transfer, then nothing for it
  int status_after =
      kFaultOff;  // after this many steps, a status message instead of the next answer
  // A worn memory cell: a write stores the image byte at this offset inverted
  // (and acknowledges it as usual), so only a read-back can tell.
  int wrong_byte = kFaultOff;
  // A glitch on the cable: this line of a read is sent twice in a row (one
  // step), so the PC receives one line more than it asked for.
  int repeat_line = kFaultOff;
};

// What the panel received and sent. A "step" of a transfer is one line sent or one block taken.
struct PanelCounters {
  int polls = 0;   // MSG_POLL received
  int reads = 0;   // MSG_READ received
  int writes = 0;  // MSG_WRITE received
  int blocks = 0;  // data blocks received (stored or not)
  int blocks_stored = 0;
  int blocks_refused = 0;  // framing not 0x1C ... 0x0D 0x0A: neither stored nor answered
  int skipped_bytes = 0;   // bytes that were no message and no block
  int statuses_sent = 0;
  int lines_sent = 0;
  int acks_sent = 0;         // MSG_WRITE sent
  int ends_sent = 0;         // MSG_END sent
  int reads_completed = 0;   // reads ended with MSG_END
  int writes_completed = 0;  // writes ended with MSG_END
};

enum class PanelTransfer { IDLE, READING, WRITING, STOPPED };

struct PanelBehaviour {
  PanelModel model = MODEL_MORVANE;
  bool programming = false;
  PanelMemory memory{};
  PanelFaults faults;
  PanelCounters counters;
  PanelTransfer transfer = PanelTransfer::IDLE;
  int step = 0;                       // lines sent or blocks taken in this transfer
  bool expect_block = false;          // the next 35 bytes are a data block
  std::vector<std::uint8_t> pending;  // received, not yet parsed
  std::string last_refusal;           // why the last refused block was refused
};

using PanelAnswers = std::vector<std::vector<std::uint8_t>>;

PanelAnswers FeedPanel(PanelBehaviour& panel, const std::uint8_t* bytes, std::size_t count);
PanelAnswers GiveUpPartialBlock(PanelBehaviour& panel);
bool AwaitsRestOfBlock(const PanelBehaviour& panel);
void SetPanelProgramming(PanelBehaviour& panel, bool programming);
MessageBytes StatusMessageOf(PanelModel model, bool programming);

}  // namespace panel_sim
