// The receive handler's decisions as a table: (record, chunk) -> (record,
// bytes written, displays), on the pure ServeChunk.
#include "protocol/receive_rules.h"
#include "protocol/messages.h"
#include "tests/support/erase_image.h"
#include "tests/support/message_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

const Bytes kRead = Msg(Message::MSG_READ);
const Bytes kWrite = Msg(Message::MSG_WRITE);
const Bytes kEnd = Msg(Message::MSG_END);
const Bytes kPoll = Msg(Message::MSG_POLL);
const Bytes kKestrinWaiting = Msg(Message::MSG_KESTRIN_WAITING);
const Bytes kMorvaneWaiting = Msg(Message::MSG_MORVANE_WAITING);
const Bytes kKestrinProgramming = Msg(Message::MSG_KESTRIN_PROGRAMMING);
const Bytes kMorvaneProgramming = Msg(Message::MSG_MORVANE_PROGRAMMING);

// Image line n in line form; every line holds 0x0A and 0x0D among its data,
// and line 3 begins with the bytes of MSG_END.
Bytes Line(int n) {
  Bytes line(kImageLineLength);
  for (std::size_t i = 0; i < kImageLineData; ++i)
    line[i] = static_cast<std::uint8_t>(n * 7 + i * 13);
  line[5] = 0x0A;
  line[6] = 0x0D;
  line[20] = 0x0A;
  if (n == 3) std::copy(kEnd.begin(), kEnd.end(), line.begin());
  line[32] = 0x0D;
  line[33] = 0x0A;
  return line;
}

Bytes LineForm() {
  Bytes all;
  for (int n = 0; n < static_cast<int>(kImageLines); ++n) all = all + Line(n);
  return all;
}

// A loaded .mss file: header and 256 lines; `length` 8709 or 8710.
Bytes LoadedFile(std::size_t length) {
  Bytes file = kMorvaneWaiting + LineForm();
  file.resize(length, 0xFF);
  return file;
}

constexpr std::uint8_t kUntouched = 0xA5;

void Prepare(LinkState& link) {
  link.receive_buffer = std::make_unique<std::uint8_t[]>(kReceiveBufferSize);
  std::memset(link.receive_buffer.get(), kUntouched, kReceiveBufferSize);
  link.send_buffer = EraseSendData();
}

struct State {
  std::uint8_t mode;
  bool active;
  int block_count = 0;
  int image_offset = 0;
  bool read_in_progress = false;
};

struct Expect {
  std::uint8_t mode;
  bool active;
  int block_count;
  int image_offset;
  int reply_ticks;  // the record starts with 7: 7 = not re-armed
  std::vector<Bytes> writes;
  const char* status = nullptr;
  bool progress = false;
  bool ended = false;
  bool undim = false;
  bool flush = true;
};

struct Row {
  const char* name;
  State before;
  Bytes chunk;
  Expect after;
};

Bytes BlockAt(const Bytes& data, std::size_t offset) {
  return Bytes{0x1C} + Bytes(data.begin() + offset, data.begin() + offset + 34);
}
const Bytes kBlock1 = BlockAt(EraseSendData(), 34);

// clang-format off
const Row kTable[] = {
    // Idle (0, false)
    {"idle_status_kestrin_waiting", {0, false}, kKestrinWaiting,
     {0, false, 0, 0, 7, {}, "Panou Bloc Kestrin :in asteptare"}},
    {"idle_status_morvane_programming_with_trailing_bytes", {0, false}, kMorvaneProgramming + Bytes{1, 2, 3},
     {0, false, 0, 0, 7, {}, "Panou Bloc Morvane : Mod Programare"}},
    {"idle_write_ack_has_no_effect", {0, false}, kWrite, {0, false, 0, 0, 7, {}}},
    {"idle_end_has_no_effect", {0, false}, kEnd, {0, false, 0, 0, 7, {}}},
    {"idle_line_has_no_effect", {0, false}, Line(0), {0, false, 0, 0, 7, {}}},
    {"idle_unknown_model_code_is_no_status", {0, false}, Bytes{0x1C, 0xF3, 0x3F, 0x0D, 0x0A},
     {0, false, 0, 0, 7, {}}},
    // Sending (1, true), after the erase command's first block (offset 0)
    {"send_ack_brings_next_block", {1, true}, kWrite, {1, true, 1, 34, 2, {kBlock1}, nullptr, true}},
    {"send_ack_with_extra_bytes_is_an_ack", {1, true}, kWrite + Bytes{0x55, 0x0A},
     {1, true, 1, 34, 2, {kBlock1}, nullptr, true}},
    {"send_exact_end_ends_transfer", {1, true, 200, 6800}, kEnd, {0, false, 0, 0, 7, {}, nullptr, false, true}},
    {"send_end_with_extra_bytes_is_ignored", {1, true, 3, 102}, kEnd + Bytes{0x00}, {1, true, 3, 102, 7, {}}},
    {"send_other_five_byte_message_is_ignored", {1, true, 3, 102}, kPoll, {1, true, 3, 102, 7, {}}},
    {"send_short_chunk_is_ignored", {1, true, 3, 102}, Bytes{0x1C, 0x1D, 0x1D, 0x0A}, {1, true, 3, 102, 7, {}}},
    {"send_status_stalls", {1, true, 3, 102}, kKestrinProgramming,
     {0, true, 3, 102, 7, {}, "Panou Bloc Kestrin : Mod Programare"}},
    // Reading (2, true)
    {"read_first_line_is_stored_and_next_asked", {2, true}, Line(0), {2, true, 1, 34, 2, {kRead}, nullptr, true}},
    {"read_line_after_ten", {2, true, 10, 340, true}, Line(10), {2, true, 11, 374, 2, {kRead}, nullptr, true}},
    {"read_end_after_256_lines_completes", {2, true, 256, 8704, true}, kEnd,
     {0, false, 0, 0, 7, {}, nullptr, false, true, true}},
    {"read_ack_is_image_data", {2, true, 4, 136, true}, kWrite, {2, true, 4, 141, 2, {}, nullptr, false, false, false, false}},
    {"read_ten_bytes_beginning_with_end_are_data", {2, true, 4, 136, true}, kEnd + Bytes{1, 2, 3, 4, 0x0A},
     {2, true, 4, 146, 2, {}, nullptr, false, false, false, false}},
    {"read_first_chunk_end_is_start_of_line_0", {2, true}, kEnd, {2, true, 0, 5, 2, {}, nullptr, false, false, false, false}},
    {"read_end_at_line_start_before_256_is_data", {2, true, 255, 8670, true}, kEnd,
     {2, true, 255, 8675, 2, {}, nullptr, false, false, false, false}},
    {"read_empty_chunk_asks_nothing", {2, true, 5, 170, true}, Bytes{}, {2, true, 5, 170, 7, {}}},
    {"read_status_stalls_and_is_not_stored", {2, true, 5, 170, true}, kMorvaneWaiting,
     {0, true, 5, 170, 7, {}, "Panou Bloc Morvane : in asteptare"}},
    // Behind the 256th line only the end message, alone: anything else is a
    // line too many, and the read is given up.
    {"read_line_after_256_gives_the_read_up", {2, true, 256, 8704, true}, Line(0),
     {0, false, 0, 0, 7, {}, nullptr, false, true}},
    {"read_end_with_extra_after_256_gives_the_read_up", {2, true, 256, 8704, true}, kEnd + Bytes{0x0A},
     {0, false, 0, 0, 7, {}, nullptr, false, true}},
    {"read_stray_bytes_and_end_after_256_give_the_read_up", {2, true, 256, 8704, true}, Bytes{0x31, 0x32} + kEnd,
     {0, false, 0, 0, 7, {}, nullptr, false, true}},
    {"read_line_and_more_in_one_chunk_at_255_gives_the_read_up", {2, true, 255, 8670, true}, Line(255) + Line(0),
     {0, false, 0, 0, 7, {}, nullptr, false, true}},
    // A read whose counters were left by a send starts at the buffer's start.
    {"read_after_send_counters_starts_over", {2, true, 7, 243}, Line(0), {2, true, 1, 34, 2, {kRead}, nullptr, true}},
    // Stalled (0, true)
    {"stalled_line_is_ignored", {0, true, 5, 170}, Line(5), {0, true, 5, 170, 7, {}}},
    {"stalled_status_updates_status", {0, true, 5, 170}, kKestrinWaiting,
     {0, true, 5, 170, 7, {}, "Panou Bloc Kestrin :in asteptare"}},
};
// clang-format on

// Rows print as their names, so test listings stay short and stable.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class ReceiveTable : public ::testing::TestWithParam<Row> {};

TEST_P(ReceiveTable, Row) {
  const Row& row = GetParam();
  LinkState link;
  Prepare(link);
  link.transfer_mode = row.before.mode;
  link.transfer_active = row.before.active;
  link.block_count = row.before.block_count;
  link.image_offset = row.before.image_offset;
  link.read_in_progress = row.before.read_in_progress;
  link.reply_ticks = 7;
  link.awaiting_reply = true;
  link.reconnect_ticks = 0;
  link.panel_model = MODEL_MORVANE;

  const ReceiveOutcome out = ServeChunk(link, row.chunk);

  const Expect& e = row.after;
  EXPECT_EQ(link.transfer_mode, e.mode);
  EXPECT_EQ(link.transfer_active, e.active);
  EXPECT_EQ(link.block_count, e.block_count);
  EXPECT_EQ(link.image_offset, e.image_offset);
  EXPECT_EQ(link.reply_ticks, e.reply_ticks);
  EXPECT_EQ(out.writes, e.writes);
  EXPECT_EQ(out.status_text ? std::string(out.status_text) : "",
            e.status ? std::string(e.status) : "");
  EXPECT_EQ(out.show_progress, e.progress);
  EXPECT_EQ(out.transfer_ended, e.ended);
  EXPECT_EQ(out.undim_save, e.undim);
  EXPECT_EQ(out.flush_input, e.flush);
  if (e.status) {
    const std::optional<PanelStatus> s = StatusOf(row.chunk);
    EXPECT_EQ(link.panel_model, s->model);
    EXPECT_EQ(link.programming_mode, s->programming);
    EXPECT_FALSE(link.awaiting_reply);
    EXPECT_EQ(link.reconnect_ticks, 1);
    EXPECT_TRUE(link.panel_answered);
  } else {
    EXPECT_FALSE(link.panel_answered);
    EXPECT_EQ(link.panel_model, MODEL_MORVANE);
    EXPECT_EQ(link.reconnect_ticks, 0);
    EXPECT_EQ(link.awaiting_reply, !e.ended);  // EndTransfer clears it
  }
  // Bytes stored by a read land exactly between the old and the new offset.
  if (row.before.mode == 2 && !e.status && e.reply_ticks == 2) {
    const int from = e.image_offset - static_cast<int>(row.chunk.size());
    EXPECT_EQ(0, std::memcmp(link.receive_buffer.get() + from, row.chunk.data(), row.chunk.size()));
  }
}

INSTANTIATE_TEST_SUITE_P(Transitions, ReceiveTable, ::testing::ValuesIn(kTable),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReceiveStatus, KestrinStatusSwitchesModelAtOnce) {
  LinkState link;
  link.panel_model = MODEL_MORVANE;
  link.programming_mode = true;
  ServeChunk(link, kKestrinWaiting);
  EXPECT_EQ(link.panel_model, MODEL_KESTRIN);
  EXPECT_FALSE(link.programming_mode);
  ServeChunk(link, kMorvaneProgramming);
  EXPECT_EQ(link.panel_model, MODEL_MORVANE);
  EXPECT_TRUE(link.programming_mode);
}

// Feeds `stream` to a read in the pieces that the notification would make at
// 9600 baud: one chunk per 0x0A. Returns the MSG_READs asked for.
int FeedAsNotified(LinkState& link, const Bytes& stream, bool* flushed_mid_line) {
  int reads = 0;
  Bytes chunk;
  for (std::uint8_t b : stream) {
    chunk.push_back(b);
    if (b != 0x0A) continue;
    const ReceiveOutcome out = ServeChunk(link, chunk);
    for (const Bytes& w : out.writes) reads += (w == kRead);
    const bool at_boundary = link.transfer_mode != TRANSFER_READ || link.image_offset % 34 == 0;
    if (out.flush_input && !at_boundary) *flushed_mid_line = true;
    chunk.clear();
  }
  return reads;
}

TEST(ReceiveRead, WholeReadInPiecesStoresLineFormAndAsksOncePerLine) {
  LinkState link;
  Prepare(link);
  link.transfer_mode = TRANSFER_READ;
  link.transfer_active = true;
  const Bytes lines = LineForm();
  bool flushed_mid_line = false;
  const int reads = FeedAsNotified(link, lines, &flushed_mid_line);
  EXPECT_EQ(reads, 256);  // with the command's first MSG_READ: 257
  EXPECT_FALSE(flushed_mid_line);
  EXPECT_EQ(link.block_count, 256);
  EXPECT_EQ(FeedAsNotified(link, kEnd, &flushed_mid_line), 0);
  EXPECT_EQ(link.transfer_mode, TRANSFER_IDLE);
  EXPECT_FALSE(link.transfer_active);
  EXPECT_EQ(0, std::memcmp(link.receive_buffer.get(), lines.data(), lines.size()));
  EXPECT_EQ(0, std::memcmp(link.receive_buffer.get() + 8704, kEnd.data(), 5));
  EXPECT_EQ(link.receive_buffer[8709], kUntouched);
}

TEST(ReceiveRead, LineSplitAtItsOwnLineFeedIsAskedForOnlyWhenWhole) {
  LinkState link;
  Prepare(link);
  link.transfer_mode = TRANSFER_READ;
  link.transfer_active = true;
  const Bytes line = Line(0);
  ReceiveOutcome first =
      ServeChunk(link, Bytes(line.begin(), line.begin() + 6));  // up to line[5] = 0x0A
  EXPECT_TRUE(first.writes.empty());
  EXPECT_FALSE(first.flush_input);
  EXPECT_EQ(link.block_count, 0);
  EXPECT_EQ(link.reply_ticks, 2);
  ReceiveOutcome rest = ServeChunk(link, Bytes(line.begin() + 6, line.end()));
  EXPECT_EQ(rest.writes, std::vector<Bytes>{kRead});
  EXPECT_TRUE(rest.flush_input);
  EXPECT_EQ(link.block_count, 1);
  EXPECT_EQ(0, std::memcmp(link.receive_buffer.get(), line.data(), line.size()));
}

TEST(ReceiveRead, StatusBytesContinuingALineAreImageData) {
  LinkState link;
  Prepare(link);
  link.transfer_mode = TRANSFER_READ;
  link.transfer_active = true;
  // A line whose data holds 0x0A followed by the bytes of a status message.
  Bytes line = Line(0);
  std::copy(kKestrinWaiting.begin(), kKestrinWaiting.end(), line.begin() + 6);
  ServeChunk(link, Bytes(line.begin(), line.begin() + 6));
  const ReceiveOutcome rest = ServeChunk(link, Bytes(line.begin() + 6, line.end()));
  EXPECT_EQ(rest.status_text, nullptr);
  EXPECT_EQ(link.transfer_mode, TRANSFER_READ);
  EXPECT_EQ(link.panel_model, MODEL_NONE);
  EXPECT_EQ(rest.writes, std::vector<Bytes>{kRead});
  EXPECT_EQ(0, std::memcmp(link.receive_buffer.get(), line.data(), line.size()));

  // At a line boundary the same bytes are the panel's status.
  const ReceiveOutcome status = ServeChunk(link, kKestrinWaiting);
  EXPECT_STREQ(status.status_text, "Panou Bloc Kestrin :in asteptare");
  EXPECT_EQ(link.transfer_mode, TRANSFER_IDLE);
  EXPECT_TRUE(link.transfer_active);
}

TEST(ReceiveRead, TwoLinesInOneChunkAskForTwoLines) {
  LinkState link;
  Prepare(link);
  link.transfer_mode = TRANSFER_READ;
  link.transfer_active = true;
  const ReceiveOutcome out = ServeChunk(link, Line(0) + Line(1) + Bytes{1, 2});
  EXPECT_EQ(out.writes, (std::vector<Bytes>{kRead, kRead}));
  EXPECT_FALSE(out.flush_input);
  EXPECT_EQ(link.block_count, 2);
  EXPECT_EQ(link.image_offset, 70);
}

// More lines than 256 in one burst: the read is given up at the first byte
// behind the last line, nothing is asked for and nothing stored past it.
TEST(ReceiveRead, OverlongStreamIsGivenUpAndNeverPassesTheBuffer) {
  LinkState link;
  Prepare(link);
  link.transfer_mode = TRANSFER_READ;
  link.transfer_active = true;
  const Bytes flood = LineForm() + LineForm();
  const ReceiveOutcome out = ServeChunk(link, flood);
  EXPECT_TRUE(out.line_form_lost);
  EXPECT_TRUE(out.writes.empty());
  EXPECT_FALSE(out.undim_save);
  EXPECT_FALSE(link.transfer_active);
  for (std::size_t i = 8704; i < kReceiveBufferSize; ++i)
    ASSERT_EQ(link.receive_buffer[i], kUntouched) << i;
}

// Bytes on the cable that belong to no line shift the count of a read: the
// first line that does not end in 0x0D 0x0A gives the read up on the spot,
// with nothing asked for after it, and the panel must answer again before the
// next transfer. Behind the 256th line, anything but the end message alone (a
// line sent twice, stray bytes) gives the read up as well. Chunks are cut as
// the notification cuts them: at every 0x0A.
struct JunkCase {
  const char* name;
  std::size_t at;  // offset in the stream of lines and end message where the junk goes
  Bytes junk;
  bool completes;   // else given up, with the line form lost
  int lines_asked;  // MSG_READs written before the end or the abandon
};

TEST(ReceiveRead, JunkOnTheCableNeverGivesAMisalignedRead) {
  const Bytes lines = LineForm();
  const Bytes noise{0x00, 0x55, 0xAA, 0x0A, 0x13, 0x37};
  const JunkCase cases[] = {
      {"before line 0", 0, noise, false, 0},
      {"before line 0, ending in a line feed", 0, Bytes{0xF0, 0x0D, 0x0A}, false, 0},
      {"before line 100", 100 * 34, noise, false, 100},
      {"sixteen bytes before line 255", 255 * 34, Bytes(16, 0x20), false, 255},
      {"inside line 7", 7 * 34 + 10, Bytes{0x41, 0x42, 0x43, 0x44}, false, 7},
      {"before the end message, without a line feed", 256 * 34, Bytes{0x12, 0x34, 0x56, 0x78},
       false, 256},
      {"before the end message, ending in a line feed", 256 * 34, noise, false, 256},
      {"line 255 twice", 256 * 34, Line(255), false, 256},
      {"line 99 twice", 100 * 34, Line(99), false, 256},
  };
  for (const JunkCase& c : cases) {
    SCOPED_TRACE(c.name);
    LinkState link;
    Prepare(link);
    link.transfer_mode = TRANSFER_READ;
    link.transfer_active = true;
    link.panel_answered = true;
    Bytes stream = lines + kEnd;
    stream.insert(stream.begin() + static_cast<long>(c.at), c.junk.begin(), c.junk.end());
    int asked = 0;
    bool lost = false, saved = false;
    Bytes chunk;
    for (std::size_t i = 0; i < stream.size() && link.transfer_active; ++i) {
      chunk.push_back(stream[i]);
      if (stream[i] != 0x0A && i + 1 != stream.size()) continue;
      const ReceiveOutcome out = ServeChunk(link, chunk);
      asked += static_cast<int>(out.writes.size());
      lost = lost || out.line_form_lost;
      saved = saved || out.undim_save;
      if (out.line_form_lost) {
        EXPECT_TRUE(out.writes.empty());
        EXPECT_TRUE(out.transfer_ended);
        EXPECT_TRUE(out.flush_input);
      }
      chunk.clear();
    }
    EXPECT_EQ(asked, c.lines_asked);
    EXPECT_EQ(saved, c.completes);
    EXPECT_EQ(lost, !c.completes);
    EXPECT_FALSE(link.transfer_active);
    EXPECT_EQ(link.panel_answered, c.completes);
    if (c.completes) {
      EXPECT_EQ(0, std::memcmp(link.receive_buffer.get(), lines.data(), lines.size()));
      EXPECT_EQ(0, std::memcmp(link.receive_buffer.get() + 8704, kEnd.data(), kEnd.size()));
    }
  }
}

TEST(ReceiveRead, StoresNothingWithoutAReceiveBuffer) {
  LinkState link;
  link.transfer_mode = TRANSFER_READ;
  link.transfer_active = true;
  const ReceiveOutcome out = ServeChunk(link, Line(0));
  EXPECT_EQ(out.writes, std::vector<Bytes>{kRead});
}

// A whole write: each acknowledgement brings the next 34 bytes of the running
// write's data (the erase image or the loaded file, whichever the other buffer
// holds); the ack after the last line that the data holds sends nothing.
struct SendCase {
  const char* name;
  Bytes data;
  int first_offset;
  bool erase;
};

TEST(ReceiveSend, WholeWriteSendsEveryLineOnceAndNothingPastTheData) {
  const SendCase cases[] = {{"erase_8710", EraseSendData(), 0, true},
                            {"erase_image", EraseImage(), 0, true},
                            {"file_8710", LoadedFile(8710), 5, false},
                            {"file_8709", LoadedFile(8709), 5, false}};
  for (const SendCase& c : cases) {
    SCOPED_TRACE(c.name);
    LinkState link;
    Prepare(link);
    link.sending_erase = c.erase;
    link.erase_buffer = c.erase ? c.data : EraseImage();
    link.send_buffer = c.erase ? LoadedFile(8710) : c.data;
    link.transfer_mode = TRANSFER_SEND;
    link.transfer_active = true;
    link.image_offset = c.first_offset;
    Bytes sent =
        Bytes{0x1C} + Bytes(c.data.begin() + c.first_offset, c.data.begin() + c.first_offset + 34);
    for (int ack = 1; ack <= 255; ++ack) {
      const ReceiveOutcome out = ServeChunk(link, kWrite);
      ASSERT_EQ(out.writes.size(), 1u);
      ASSERT_EQ(out.writes[0].size(), kDataBlockLength);
      ASSERT_EQ(out.writes[0][0], 0x1C);
      sent = sent + out.writes[0];
    }
    EXPECT_EQ(link.block_count, 255);
    EXPECT_EQ(link.image_offset, c.first_offset + 255 * 34);
    EXPECT_DOUBLE_EQ(ProgressPercent(link.block_count), 0.39 * 255);
    // The 256 blocks carry exactly the 256 lines of the send data.
    Bytes carried;
    for (std::size_t b = 0; b < 256; ++b)
      carried = carried + Bytes(sent.begin() + b * 35 + 1, sent.begin() + b * 35 + 35);
    EXPECT_EQ(carried,
              Bytes(c.data.begin() + c.first_offset, c.data.begin() + c.first_offset + 8704));

    const ReceiveOutcome beyond = ServeChunk(link, kWrite);
    EXPECT_TRUE(beyond.writes.empty());
    EXPECT_EQ(link.block_count, 255);
    EXPECT_TRUE(link.transfer_active);

    const ReceiveOutcome end = ServeChunk(link, kEnd);
    EXPECT_TRUE(end.transfer_ended);
    EXPECT_FALSE(link.transfer_active);
  }
}

TEST(ReceiveSend, AckWithCountersOutsideTheDataSendsNothing) {
  for (int offset : {-35, -1000, 8676, 8700, 1 << 30, 0x7FFFFFF0}) {
    LinkState link;
    Prepare(link);
    link.transfer_mode = TRANSFER_SEND;
    link.transfer_active = true;
    link.image_offset = offset;
    EXPECT_TRUE(ServeChunk(link, kWrite).writes.empty()) << offset;
  }
  LinkState empty;
  empty.transfer_mode = TRANSFER_SEND;
  EXPECT_TRUE(ServeChunk(empty, kWrite).writes.empty());
}

TEST(ReceiveRead, RandomPiecesGiveTheSameImage) {
  std::mt19937 rng(20240611);
  const Bytes lines = LineForm();
  for (int round = 0; round < 20; ++round) {
    LinkState link;
    Prepare(link);
    link.transfer_mode = TRANSFER_READ;
    link.transfer_active = true;
    std::size_t at = 0;
    int reads = 0;
    while (at < lines.size()) {
      // A chunk never runs past the line in flight: the panel sends the next
      // line only when asked.
      const std::size_t line_end = (at / 34 + 1) * 34;
      const std::size_t n = std::min<std::size_t>(rng() % 40, line_end - at);
      const ReceiveOutcome out =
          ServeChunk(link, Bytes(lines.begin() + at, lines.begin() + at + n));
      reads += static_cast<int>(out.writes.size());
      EXPECT_EQ(out.flush_input, (at + n) % 34 == 0);
      at += n;
    }
    EXPECT_EQ(reads, 256);
    EXPECT_TRUE(ServeChunk(link, kEnd).undim_save);
    EXPECT_EQ(0, std::memcmp(link.receive_buffer.get(), lines.data(), lines.size()));
    EXPECT_EQ(0, std::memcmp(link.receive_buffer.get() + 8704, kEnd.data(), kEnd.size()));
  }
}

}  // namespace
