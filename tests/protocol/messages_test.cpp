/*
 * Checks the five-byte messages of the link: each one framed as 0x1C, two code bytes, CR LF, and
 * no two alike. Matching is tested apart from exact recognition: a message matches as a prefix of
 * a longer chunk, but the end message counts only when the chunk is exactly that message. StatusOf
 * is checked for decoding model and programming mode from the two code bytes and for refusing
 * unknown codes. The waiting messages and the data block that carries one image line are checked
 * as well.
 */
#include "protocol/messages.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
using Bytes = std::vector<std::uint8_t>;

TEST(Messages, EightDistinctFiveByteMessagesInLineForm) {
  const Message all[] = {Message::MSG_POLL,
                         Message::MSG_READ,
                         Message::MSG_WRITE,
                         Message::MSG_END,
                         Message::MSG_KESTRIN_WAITING,
                         Message::MSG_MORVANE_WAITING,
                         Message::MSG_KESTRIN_PROGRAMMING,
                         Message::MSG_MORVANE_PROGRAMMING};
  for (Message a : all) {
    const MessageBytes b = MessageBytesOf(a);
    // The framing bytes are the same for every message; only bytes 1 and 2 tell them apart.
    EXPECT_EQ(b[0], 0x1C);
    EXPECT_EQ(b[3], 0x0D);
    EXPECT_EQ(b[4], 0x0A);
    for (Message other : all) {
      if (other != a) {
        EXPECT_NE(b, MessageBytesOf(other));
      }
    }
  }
  // Two encodings pinned exactly, so a change to the code table fails here.
  EXPECT_EQ(MessageBytesOf(Message::MSG_POLL), (MessageBytes{0x1C, 0xE3, 0x3E, 0x0D, 0x0A}));
  EXPECT_EQ(MessageBytesOf(Message::MSG_MORVANE_PROGRAMMING),
            (MessageBytes{0x1C, 0xF2, 0x3E, 0x0D, 0x0A}));
}

TEST(Messages, MatchingNeedsFiveBytesAndLooksOnlyAtThem) {
  struct Case {
    Bytes chunk;
    bool write, end;
  } cases[] = {
      {{0x1C, 0x1D, 0x1D, 0x0D, 0x0A}, true, false},
      {{0x1C, 0x1D, 0x1D, 0x0D, 0x0A, 0x55, 0x66}, true, false},
      {{0x1C, 0x1D, 0x1D, 0x0D}, false, false},
      {{}, false, false},
      {{0x1C, 0x2E, 0x2E, 0x0D, 0x0A}, false, true},
      {{0x1C, 0x2E, 0x2E, 0x0D, 0x0A, 0x00}, false, false},  // longer: not the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Matches(c.chunk, Message::MSG_WRITE), c.write);
    EXPECT_EQ(IsExactlyEnd(c.chunk), c.end);
  }
}

TEST(Messages, StatusGivesModelAndModeOnlyForKnownCodes) {
  // The trailing 0x99 is ignored; 0xF1 is read as Kestrin and 0x3E as programming.
  auto status = StatusOf(Bytes{0x1C, 0xF1, 0x3E, 0x0D, 0x0A, 0x99});
  ASSERT_TRUE(status);
  EXPECT_EQ(status->model, MODEL_KESTRIN);
  EXPECT_TRUE(status->programming);
  // 0x3F in the third byte means waiting, not programming.
  status = StatusOf(Bytes{0x1C, 0xF2, 0x3F, 0x0D, 0x0A});
  ASSERT_TRUE(status);
  EXPECT_EQ(status->model, MODEL_MORVANE);
  EXPECT_FALSE(status->programming);
  // An unknown model byte, an unknown mode byte and a missing line end each give no status.
  EXPECT_FALSE(StatusOf(Bytes{0x1C, 0xF3, 0x3F, 0x0D, 0x0A}));
  EXPECT_FALSE(StatusOf(Bytes{0x1C, 0xF2, 0x3D, 0x0D, 0x0A}));
  EXPECT_FALSE(StatusOf(Bytes{0x1C, 0xF2, 0x3F, 0x0D}));
}

TEST(Messages, WaitingMessagesAreTheFileHeadersAndBlocksCarryOneLine) {
  // Each waiting message is the same five bytes StatusOf reads as that model, not programming.
  EXPECT_EQ(WaitingMessageFor(MODEL_KESTRIN), (MessageBytes{0x1C, 0xF1, 0x3F, 0x0D, 0x0A}));
  EXPECT_EQ(WaitingMessageFor(MODEL_MORVANE), (MessageBytes{0x1C, 0xF2, 0x3F, 0x0D, 0x0A}));
  std::array<std::uint8_t, kImageLineLength> line{};
  // Values start at 1 so no byte is zero and a shifted copy would show in the comparison.
  for (std::size_t i = 0; i < line.size(); ++i) line[i] = static_cast<std::uint8_t>(i + 1);
  const auto block = MakeDataBlock(line);
  EXPECT_EQ(block.size(), 35u);
  EXPECT_EQ(block[0], 0x1C);
  EXPECT_TRUE(std::equal(line.begin(), line.end(), block.begin() + 1));
}
}  // namespace
