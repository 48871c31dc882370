#pragma once
// The vocabulary of the serial link with the panel: eight fixed 5-byte messages,
// the 35-byte data block and the line form of an image. Standard library only;
// the .mss file takes its headers from the same table.
//
//   Message / kMessages     the eight messages by name
//   MessageBytes            the five bytes of a message
//   Matches                 a chunk of at least 5 bytes whose first five are the message's
//   IsExactlyEnd            a chunk that is exactly MSG_END
//   StatusOf                model and mode of a status message, if the chunk is one
//   WaitingMessageFor       the waiting message (= .mss header) of a model
//   MakeDataBlock           0x1C and the 34 bytes of an image line
//   DataBlockAt             the data block of the 34 bytes at an offset of the send data, if all
//   are there EraseImage              the erase image in line form: 256 lines of 32 bytes 0xFF

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

enum PanelModel : std::uint8_t { MODEL_NONE = 0, MODEL_KESTRIN = 1, MODEL_MORVANE = 2 };

enum class Message {
  MSG_POLL,
  MSG_READ,
  MSG_WRITE,
  MSG_END,
  MSG_KESTRIN_WAITING,
  MSG_MORVANE_WAITING,
  MSG_KESTRIN_PROGRAMMING,
  MSG_MORVANE_PROGRAMMING,
};

constexpr std::size_t kMessageLength = 5;
using MessageBytes = std::array<std::uint8_t, kMessageLength>;

constexpr std::uint8_t kStartByte = 0x1C;
constexpr std::uint8_t kModelCodeKestrin = 0xF1;
constexpr std::uint8_t kModelCodeMorvane = 0xF2;
constexpr std::uint8_t kModeWaiting = 0x3F;
constexpr std::uint8_t kModeProgramming = 0x3E;

constexpr std::size_t kImageLineData = 32;    // image bytes per line
constexpr std::size_t kImageLineLength = 34;  // with 0x0D 0x0A
constexpr std::size_t kImageLines = 256;
constexpr std::size_t kLineFormLength = kImageLines * kImageLineLength;  // 8704
constexpr std::size_t kDataBlockLength = 1 + kImageLineLength;           // 35

constexpr MessageBytes MessageBytesOf(Message m) {
  switch (m) {
    case Message::MSG_POLL: return {0x1C, 0xE3, 0x3E, 0x0D, 0x0A};
    case Message::MSG_READ: return {0x1C, 0x1E, 0x1E, 0x0D, 0x0A};
    case Message::MSG_WRITE: return {0x1C, 0x1D, 0x1D, 0x0D, 0x0A};
    case Message::MSG_END: return {0x1C, 0x2E, 0x2E, 0x0D, 0x0A};
    case Message::MSG_KESTRIN_WAITING: return {0x1C, 0xF1, 0x3F, 0x0D, 0x0A};
    case Message::MSG_MORVANE_WAITING: return {0x1C, 0xF2, 0x3F, 0x0D, 0x0A};
    case Message::MSG_KESTRIN_PROGRAMMING: return {0x1C, 0xF1, 0x3E, 0x0D, 0x0A};
    case Message::MSG_MORVANE_PROGRAMMING: return {0x1C, 0xF2, 0x3E, 0x0D, 0x0A};
  }
  return {};
}

// A chunk matches a message when it holds at least 5 bytes and begins with it.
bool Matches(std::span<const std::uint8_t> chunk, Message m);
// MSG_END is recognised only as exactly its five bytes.
bool IsExactlyEnd(std::span<const std::uint8_t> chunk);

struct PanelStatus {
  PanelModel model;
  bool programming;
};
// The model and mode of one of the four status messages, or nothing.
std::optional<PanelStatus> StatusOf(std::span<const std::uint8_t> chunk);

// The model of a model code (0xF1, 0xF2), or MODEL_NONE.
PanelModel ModelOfCode(std::uint8_t code);
// MSG_KESTRIN_WAITING or MSG_MORVANE_WAITING: also the header of a .mss file.
MessageBytes WaitingMessageFor(PanelModel model);

// The data block that carries the 34 bytes at `line`: 0x1C, then those bytes.
using DataBlock = std::array<std::uint8_t, kDataBlockLength>;
DataBlock MakeDataBlock(std::span<const std::uint8_t, kImageLineLength> line);
// The block of the 34 bytes of `data` that begin at `offset`, or nothing when
// any of them lies outside `data`: nothing is ever sent past the send data's end.
std::optional<DataBlock> DataBlockAt(std::span<const std::uint8_t> data, long long offset);

// 8704 bytes; the erase's own send data, sent from offset 0.
std::vector<std::uint8_t> EraseImage();
