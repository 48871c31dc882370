#pragma once
// The record of link and transfer state, shared by start-up, the watchdog,
// the receive handler, the transfer commands and the database saves, and its
// operations that need no window. Everything runs on the UI thread, so nothing
// here is locked. The object that owns a record and runs a transfer on it is
// transfer/panel_link.h; the program's one is in transfer/link_record.h.
//
//   LinkState               the record
//   EndTransferFields       the transfer is over: counters 0, idle
//   AbandonTransferFields   given up: as EndTransferFields, and the panel must answer again
//   ResetLinkFields         after a database file was saved: the link forgets the panel's mode
//   ProgressPercent         the progress display's value for a block count
//   SendData                the bytes the running write sends: the erase image or the loaded file

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "protocol/messages.h"

enum TransferMode : std::uint8_t { TRANSFER_IDLE = 0, TRANSFER_SEND = 1, TRANSFER_READ = 2 };

// Everything a read stores: the 8704 bytes of 256 lines and the end message
// behind them fit with room to spare.
constexpr std::size_t kReceiveBufferSize = 9000;
// The status line while no panel answers.
constexpr const char* kNoPanelText = "Panou neconectat";
// Why a transfer does not start while the panel answers in waiting mode.
inline constexpr char kNotProgrammingText[] =
    "Panoul nu este in modul de programare. Folositi tagul de programare pentru a intra in acest "
    "regim.";
constexpr int kReplyTicks = 2;  // ticks the panel has to answer one step of a transfer

// The file "Incarca" loaded: its full path (however long), and its size and
// last change as they were just before it was read. It is the loaded data's
// identity: a send asks first when the file on disk is no longer that one.
// Only a completed load replaces it; a cancelled or refused one leaves it.
struct LoadedFile {
  std::string path;
  long long size = -1;
  long long modified_ms = 0;
};

struct LinkState {
  int com_port = 0;             // open COM port, 0 or less: none
  int reconnect_ticks = 0;      // no port: ticks to wait before discovery runs again
  bool awaiting_reply = false;  // a poll went out and no status message came since
  // A status message came since the port was opened and since the last
  // transfer that was given up: only then may a transfer start, so that a late
  // answer to the abandoned one cannot be taken for the new one's first.
  bool panel_answered = false;
  PanelModel panel_model = MODEL_NONE;
  bool programming_mode = false;
  std::uint8_t transfer_mode = TRANSFER_IDLE;
  bool transfer_active = false;  // watchdog: no polls, reply countdown instead
  int block_count = 0;           // sending: acknowledgements; reading: complete lines
  int image_offset = 0;          // sending: offset of the last block; reading: bytes stored
  int reply_ticks = 0;
  std::unique_ptr<std::uint8_t[]> receive_buffer;  // kReceiveBufferSize bytes, or none yet
  std::vector<std::uint8_t> send_buffer;           // the loaded file, exactly its bytes
  // The erase image has a buffer of its own, so that an erase, accepted or
  // refused, never replaces a loaded file: a later send still transmits it.
  std::vector<std::uint8_t> erase_buffer;
  bool sending_erase = false;  // the running write sends erase_buffer, not send_buffer
  LoadedFile loaded;           // the file behind send_buffer; none for the editor's database
  // Set by the receive handler at the first chunk of a read and cleared by
  // every chunk served outside a read, by EndTransfer and by ResetLink: a read
  // that finds it clear starts at the beginning of receive_buffer.
  bool read_in_progress = false;
};

void EndTransferFields(LinkState& link);
void AbandonTransferFields(LinkState& link);
void ResetLinkFields(LinkState& link, bool clear_model);
// 0.39 per block: 256 lines show 99.84, 255 blocks 99.45.
double ProgressPercent(int block_count);
// The data of the running write: erase_buffer while an erase runs, else send_buffer.
std::span<const std::uint8_t> SendData(const LinkState& link);
