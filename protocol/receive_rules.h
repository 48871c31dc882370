#pragma once
// What the receive handler decides for one chunk, without the port or the
// window: the record changes, the bytes to write and the displays to update.
// receiveCB (receive.h) reads the chunk and applies the outcome.
//
//   StatusText       the status line of a panel status (model and mode)
//   ServeChunk       serve one chunk: status messages, acknowledgements while
//                    sending, image lines and the end message while reading;
//                    a read whose lines lose their line form, or that gets
//                    more than 256 lines, is given up

#include <cstdint>
#include <span>
#include <vector>

#include "protocol/link_state.h"

// What a read given up for its lost line form tells the user.
inline constexpr char kLineFormLostText[] =
    "Datele citite din panou sunt deteriorate: pe cablu au aparut octeti straini.";

struct ReceiveOutcome {
  // Discard the input queue after reading the chunk. Always, except while a
  // read is in the middle of an image line: the rest of that line is in flight.
  bool flush_input = true;
  const char* status_text = nullptr;  // new COM_STATUS text, if any
  bool show_progress = false;         // ShowProgress with the new block_count
  bool transfer_ended = false;        // EndTransfer ran: progress display to 0.0
  bool undim_save = false;            // a whole database was read: SAVE_DB available
  // A line of the read did not end in 0x0D 0x0A, or something other than the
  // end message came behind the 256th line (bytes on the cable that were no
  // part of the database shifted the count): the read was given up on the spot
  // (AbandonTransferFields) and nothing of it may be offered.
  bool line_form_lost = false;                    // kLineFormLostText says so
  std::vector<std::vector<std::uint8_t>> writes;  // each one ComWrt, in this order
};

const char* StatusText(PanelStatus status);

// Serves one chunk on `link`. Stores read bytes only inside link.receive_buffer
// (kReceiveBufferSize bytes; nothing when it is not allocated) and takes data
// blocks only from inside the running write's data (SendData: the erase image
// or the loaded file), whatever the record's counters say.
ReceiveOutcome ServeChunk(LinkState& link, std::span<const std::uint8_t> chunk);
