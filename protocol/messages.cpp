/*
 * Recognises the link's fixed messages in received chunks and builds what is sent: data blocks
 * from 34-byte lines and the all-0xFF erase image. Matching looks only at the first five bytes, so
 * a status message with bytes behind it still counts; the end message must be exactly five.
 */
#include "protocol/messages.h"

#include <algorithm>

bool Matches(std::span<const std::uint8_t> chunk, Message m) {
  const MessageBytes bytes = MessageBytesOf(m);
  return chunk.size() >= kMessageLength && std::equal(bytes.begin(), bytes.end(), chunk.begin());
}

bool IsExactlyEnd(std::span<const std::uint8_t> chunk) {
  return chunk.size() == kMessageLength && Matches(chunk, Message::MSG_END);
}

std::optional<PanelStatus> StatusOf(std::span<const std::uint8_t> chunk) {
  for (Message m : {Message::MSG_KESTRIN_WAITING, Message::MSG_MORVANE_WAITING,
                    Message::MSG_KESTRIN_PROGRAMMING, Message::MSG_MORVANE_PROGRAMMING}) {
    if (Matches(chunk, m)) {
      // Byte 1 is the model code and byte 2 the mode; the four messages matched fix both, so the
      // model here is never MODEL_NONE.
      return PanelStatus{ModelOfCode(chunk[1]), chunk[2] == kModeProgramming};
    }
  }
  return std::nullopt;
}

PanelModel ModelOfCode(std::uint8_t code) {
  switch (code) {
    case kModelCodeKestrin: return MODEL_KESTRIN;
    case kModelCodeMorvane: return MODEL_MORVANE;
    default: return MODEL_NONE;
  }
}

MessageBytes WaitingMessageFor(PanelModel model) {
  // Any model other than Kestrin, MODEL_NONE included, gets the Morvane message.
  return MessageBytesOf(model == MODEL_KESTRIN ? Message::MSG_KESTRIN_WAITING
                                               : Message::MSG_MORVANE_WAITING);
}

DataBlock MakeDataBlock(std::span<const std::uint8_t, kImageLineLength> line) {
  DataBlock block{};
  block[0] = kStartByte;
  std::copy(line.begin(), line.end(), block.begin() + 1);
  return block;
}

std::optional<DataBlock> DataBlockAt(std::span<const std::uint8_t> data, long long offset) {
  const long long line = static_cast<long long>(kImageLineLength);
  // With 8704 bytes, 8670 is the last offset that fits (8670 + 34 = 8704); 8671 gives nothing.
  if (offset < 0 || offset + line > static_cast<long long>(data.size())) return std::nullopt;
  return MakeDataBlock(data.subspan(static_cast<std::size_t>(offset)).first<kImageLineLength>());
}

std::vector<std::uint8_t> EraseImage() {
  std::vector<std::uint8_t> image;
  image.reserve(kLineFormLength);
  for (std::size_t line = 0; line < kImageLines; ++line) {
    image.insert(image.end(), kImageLineData, 0xFF);
    image.insert(image.end(), {0x0D, 0x0A});
  }
  return image;
}
