// The receive handler's decisions on arbitrary chunk sequences, from every
// transfer state. The first byte picks the starting state; then each chunk is a
// length byte (high bit set: length times 100) followed by its bytes. Aborts if
// anything is stored past the receive buffer or sent past the send data.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "protocol/receive_rules.h"

namespace {

constexpr std::size_t kGuard = 64;
constexpr std::uint8_t kGuardByte = 0xC3;

void Check(bool ok) {
  if (!ok) std::abort();
}

// Sizes of send data worth starting from: the erase image (8704, in its own
// buffer), the shortest and the usual loaded file, a short file, none at all.
constexpr std::size_t kSendSizes[] = {8704, 8709, 8710, 100, 0};

void StartFrom(std::uint8_t pick, LinkState& link) {
  static const std::uint8_t modes[] = {TRANSFER_IDLE, TRANSFER_SEND, TRANSFER_READ, TRANSFER_IDLE};
  link.transfer_mode = modes[pick % 4];
  link.transfer_active = pick % 4 != 0;  // 3: stalled
  // The erase image goes out from its own buffer, a loaded file from the send
  // buffer; the other buffer holds bytes that must never go out.
  const std::size_t size = kSendSizes[(pick >> 5) % 5];
  link.sending_erase = size == kLineFormLength;
  std::vector<std::uint8_t>& data = link.sending_erase ? link.erase_buffer : link.send_buffer;
  std::vector<std::uint8_t>& other = link.sending_erase ? link.send_buffer : link.erase_buffer;
  data.resize(size);
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  other.assign(8710, 0xEE);
  switch ((pick >> 2) % 8) {
    case 0: break;  // fresh
    case 1:
      link.block_count = 255;
      link.image_offset = 8670;
      break;  // last erase block
    case 2:
      link.block_count = 255;
      link.image_offset = 8675;
      break;  // last file block
    case 3:
      link.block_count = 256;
      link.image_offset = 8704;
      link.read_in_progress = true;
      break;
    case 4:
      link.block_count = 100;
      link.image_offset = 3410;
      link.read_in_progress = true;
      break;
    case 5:
      link.block_count = 255;
      link.image_offset = 8690;
      link.read_in_progress = true;
      break;
    case 6:
      link.block_count = 3;
      link.image_offset = 8999;
      link.read_in_progress = true;
      break;
    case 7:
      link.block_count = -5;
      link.image_offset = -40;
      link.read_in_progress = true;
      break;
  }
}

void CheckWrites(const LinkState& link, const ReceiveOutcome& out) {
  const MessageBytes read = MessageBytesOf(Message::MSG_READ);
  for (const auto& w : out.writes) {
    if (w.size() == kMessageLength) {
      Check(std::equal(read.begin(), read.end(), w.begin()));
      continue;
    }
    // A data block: the 34 bytes at image_offset, all inside the send data.
    Check(w.size() == kDataBlockLength && w[0] == kStartByte);
    const std::span<const std::uint8_t> data = SendData(link);
    Check(link.image_offset >= 0 &&
          static_cast<std::size_t>(link.image_offset) + kImageLineLength <= data.size());
    Check(std::memcmp(w.data() + 1, data.data() + link.image_offset, kImageLineLength) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  LinkState link;
  // A guard zone behind the 9000 bytes the handler may use.
  link.receive_buffer.reset(new std::uint8_t[kReceiveBufferSize + kGuard]);
  std::memset(link.receive_buffer.get() + kReceiveBufferSize, kGuardByte, kGuard);
  StartFrom(data[0], link);

  std::size_t at = 1;
  while (at < size) {
    std::size_t length = data[at++];
    if (length & 0x80) length = (length & 0x7F) * 100;
    std::vector<std::uint8_t> chunk;
    for (std::size_t i = 0; i < length; ++i) chunk.push_back(data[(at + i) % size]);
    at += length;
    const ReceiveOutcome out = ServeChunk(link, chunk);
    CheckWrites(link, out);
    Check(link.block_count <= static_cast<int>(kImageLines) || link.transfer_mode != TRANSFER_READ);
  }
  for (std::size_t i = 0; i < kGuard; ++i)
    Check(link.receive_buffer[kReceiveBufferSize + i] == kGuardByte);
  return 0;
}
