// The panel simulator on a real pseudo-terminal, driven as the PC drives a
// panel: plain POSIX on the tty that the symlink points at.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "tools/panel_sim/panel_sim.h"

namespace {

using namespace panel_sim;

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// A failing test gives up waiting after this long instead of hanging.
constexpr auto kGiveUp = 5s;

Bytes Msg(Message m) {
  const MessageBytes b = MessageBytesOf(m);
  return {b.begin(), b.end()};
}

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

int OpenRaw(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  return fd;
}

void Send(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    ASSERT_GT(n, 0) << "write to the tty failed";
    done += static_cast<std::size_t>(n);
  }
}

// Up to `count` bytes, whatever has arrived when `give_up` has passed.
Bytes Receive(int fd, std::size_t count, std::chrono::milliseconds give_up = kGiveUp) {
  Bytes out;
  const auto deadline = std::chrono::steady_clock::now() + give_up;
  while (out.size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    std::uint8_t buffer[256];
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - out.size()));
    if (n <= 0) break;
    out.insert(out.end(), buffer, buffer + n);
  }
  return out;
}

Bytes LineOf(const PanelMemory& memory, std::size_t n) {
  const ImageLine line = LineOfMemory(memory, n);
  return {line.begin(), line.end()};
}

Bytes BlockOf(const PanelMemory& memory, std::size_t n) {
  return Cat({kStartByte}, LineOf(memory, n));
}

// An image made to trip anything that frames by line feeds: 0x0A, 0x0D and
// 0x1C throughout, and lines that begin with the bytes of messages.
PanelMemory AwkwardMemory() {
  PanelMemory m{};
  const std::uint8_t pattern[] = {0x0A, 0x0D, 0x1C, 0x0A, 0x0A, 0x0D, 0x2E, 0x1D};
  for (std::size_t k = 0; k < m.size(); ++k) m[k] = pattern[(k + k / 32) % sizeof pattern];
  const Bytes end = Msg(Message::MSG_END);
  const Bytes poll = Msg(Message::MSG_POLL);
  std::copy(end.begin(), end.end(), m.begin() + 32 * 7);
  std::copy(poll.begin(), poll.end(), m.begin() + 32 * 8 + 27);
  return m;
}

class PanelSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/panelsim-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    link_ = (dir_ / "ttyPANEL").string();
    sim_.SetLinkPath(link_);
    sim_.SetProgramming(true);
    std::string error;
    ASSERT_TRUE(sim_.Start(&error)) << error;
    fd_ = OpenRaw(link_);
    ASSERT_GE(fd_, 0) << link_;
  }
  void TearDown() override {
    if (fd_ >= 0) close(fd_);
    sim_.Stop();
    fs::remove_all(dir_);
  }

  Bytes Ask(Message m, std::size_t answer_length) {
    Send(fd_, Msg(m));
    return Receive(fd_, answer_length);
  }

  // Writes the whole image as the PC does: MSG_WRITE with block 0, then one
  // block per MSG_WRITE answered. Blocks after the first go in two pieces, cut
  // inside the payload. Returns the panel's answers in order.
  std::vector<Bytes> WriteImage(const PanelMemory& memory) {
    std::vector<Bytes> answers;
    Send(fd_, Cat(Msg(Message::MSG_WRITE), BlockOf(memory, 0)));
    for (std::size_t n = 1;; ++n) {
      answers.push_back(Receive(fd_, 5));
      if (answers.back() != Msg(Message::MSG_WRITE) || n == 256) break;
      const Bytes block = BlockOf(memory, n);
      Send(fd_, Bytes(block.begin(), block.begin() + 17));
      Send(fd_, Bytes(block.begin() + 17, block.end()));
    }
    return answers;
  }

  fs::path dir_;
  std::string link_;
  PanelSimulator sim_;
  int fd_ = -1;
};

TEST_F(PanelSimTest, PollIsAnsweredWithTheStatusOfModelAndMode) {
  struct Case {
    PanelModel model;
    bool programming;
    Message expected;
  };
  const Case cases[] = {
      {MODEL_KESTRIN, false, Message::MSG_KESTRIN_WAITING},
      {MODEL_KESTRIN, true, Message::MSG_KESTRIN_PROGRAMMING},
      {MODEL_MORVANE, false, Message::MSG_MORVANE_WAITING},
      {MODEL_MORVANE, true, Message::MSG_MORVANE_PROGRAMMING},
  };
  for (const Case& c : cases) {
    sim_.SetModel(c.model);
    sim_.SetProgramming(c.programming);
    EXPECT_EQ(Ask(Message::MSG_POLL, 5), Msg(c.expected)) << c.model << " " << c.programming;
  }
  EXPECT_FALSE(sim_.PressTag());
  EXPECT_EQ(Ask(Message::MSG_POLL, 5), Msg(Message::MSG_MORVANE_WAITING));
  EXPECT_EQ(sim_.Counters().panel.polls, 5);
}

TEST_F(PanelSimTest, PollsInPiecesAfterNoiseAndBackToBackAreEachAnswered) {
  const Bytes poll = Msg(Message::MSG_POLL);
  Send(fd_, {0x0A, 0x33, 0x1C, 0xE3});  // noise, and a 0x1C that begins no message
  Send(fd_, Bytes(poll.begin(), poll.begin() + 2));
  Send(fd_, Cat(Bytes(poll.begin() + 2, poll.end()), poll));
  const Bytes status = Msg(Message::MSG_MORVANE_PROGRAMMING);
  EXPECT_EQ(Receive(fd_, 10), Cat(status, status));
  const PortCounters c = sim_.Counters();
  EXPECT_EQ(c.panel.polls, 2);
  EXPECT_EQ(c.panel.skipped_bytes, 4);
  EXPECT_EQ(sim_.ReceivedBytes(), Cat(Cat({0x0A, 0x33, 0x1C, 0xE3}, poll), poll));
}

TEST_F(PanelSimTest, PacedReadSendsTheWholeMemoryInLineFormThenEnd) {
  const PanelMemory memory = AwkwardMemory();
  sim_.LoadMemory(memory);
  sim_.SetPaced(true);
  Bytes expected, received;
  for (std::size_t n = 0; n < 256; ++n) {
    const Bytes line = Ask(Message::MSG_READ, 34);
    ASSERT_EQ(line, LineOf(memory, n)) << "line " << n;
    received.insert(received.end(), line.begin(), line.end());
    const Bytes e = LineOf(memory, n);
    expected.insert(expected.end(), e.begin(), e.end());
  }
  EXPECT_EQ(received, expected);
  EXPECT_EQ(Ask(Message::MSG_READ, 5), Msg(Message::MSG_END));

  const PortCounters c = sim_.Counters();
  EXPECT_EQ(c.panel.reads, 257);
  EXPECT_EQ(c.panel.lines_sent, 256);
  EXPECT_EQ(c.panel.reads_completed, 1);
  // Paced: every byte went out in a write of its own.
  EXPECT_EQ(c.bytes_sent, 256 * 34 + 5);
  EXPECT_EQ(c.port_writes, c.bytes_sent);
  EXPECT_EQ(sim_.SentBytes(), Cat(expected, Msg(Message::MSG_END)));
}

TEST_F(PanelSimTest, ReadStartsAgainFromLineZeroAfterEndOrStatus) {
  PanelMemory memory{};
  for (std::size_t k = 0; k < memory.size(); ++k) memory[k] = static_cast<std::uint8_t>(k / 32);
  sim_.LoadMemory(memory);
  ASSERT_EQ(Ask(Message::MSG_READ, 34), LineOf(memory, 0));
  ASSERT_EQ(Ask(Message::MSG_READ, 34), LineOf(memory, 1));
  ASSERT_EQ(Ask(Message::MSG_POLL, 5), Msg(Message::MSG_MORVANE_PROGRAMMING));
  EXPECT_EQ(Ask(Message::MSG_READ, 34), LineOf(memory, 0));

  // Pressing the tag twice also ends the read.
  sim_.PressTag();
  sim_.PressTag();
  EXPECT_EQ(Ask(Message::MSG_READ, 34), LineOf(memory, 0));
}

TEST_F(PanelSimTest, WriteStoresEveryBlockAndEndsWithEndEraseIsAWriteOfFF) {
  sim_.SetModel(MODEL_KESTRIN);
  const PanelMemory memory = AwkwardMemory();
  const std::vector<Bytes> answers = WriteImage(memory);
  ASSERT_EQ(answers.size(), 256u);
  for (std::size_t n = 0; n < 255; ++n)
    ASSERT_EQ(answers[n], Msg(Message::MSG_WRITE)) << "block " << n;
  EXPECT_EQ(answers[255], Msg(Message::MSG_END));
  EXPECT_EQ(sim_.Memory(), memory);

  PanelMemory erased;
  erased.fill(0xFF);
  EXPECT_EQ(WriteImage(erased).back(), Msg(Message::MSG_END));
  EXPECT_EQ(sim_.Memory(), erased);

  const PortCounters c = sim_.Counters();
  EXPECT_EQ(c.panel.writes, 2);
  EXPECT_EQ(c.panel.blocks_stored, 512);
  EXPECT_EQ(c.panel.writes_completed, 2);
  EXPECT_EQ(c.panel.polls, 0);  // the MSG_POLL inside line 8 was data
}

TEST_F(PanelSimTest, WrongByteFaultStoresThatOneByteInvertedAndStillAcknowledges) {
  const PanelMemory memory = AwkwardMemory();
  sim_.SetWrongByte(4100);  // inside line 128
  const std::vector<Bytes> answers = WriteImage(memory);
  EXPECT_EQ(answers.back(), Msg(Message::MSG_END));
  PanelMemory expected = memory;
  expected[4100] = static_cast<std::uint8_t>(~memory[4100]);
  EXPECT_EQ(sim_.Memory(), expected);

  sim_.SetWrongByte(kFaultOff);
  WriteImage(memory);
  EXPECT_EQ(sim_.Memory(), memory);
}

TEST_F(PanelSimTest, WaitingPanelIgnoresTransfersAndStillAnswersPolls) {
  sim_.SetProgramming(false);
  PanelMemory before;
  before.fill(0x42);
  sim_.LoadMemory(before);
  // A block whose payload holds a whole MSG_POLL: it must not be answered.
  Send(fd_, Cat(Msg(Message::MSG_READ), Cat(Msg(Message::MSG_WRITE), BlockOf(AwkwardMemory(), 8))));
  EXPECT_EQ(Ask(Message::MSG_POLL, 5), Msg(Message::MSG_MORVANE_WAITING));
  const PortCounters c = sim_.Counters();
  EXPECT_EQ(c.panel.reads, 1);
  EXPECT_EQ(c.panel.blocks, 1);
  EXPECT_EQ(c.panel.polls, 1);
  EXPECT_EQ(c.bytes_sent, 5);
  EXPECT_EQ(sim_.Memory(), before);
}

TEST_F(PanelSimTest, StopAfterLeavesTheTransferUnansweredUntilAPoll) {
  const PanelMemory memory = AwkwardMemory();
  sim_.LoadMemory(memory);
  sim_.SetStopAfter(3);
  for (std::size_t n = 0; n < 3; ++n) ASSERT_EQ(Ask(Message::MSG_READ, 34), LineOf(memory, n));
  Send(fd_, Msg(Message::MSG_READ));
  Send(fd_, Msg(Message::MSG_READ));
  // Answers come in order, so the status arriving first shows both reads went unanswered.
  EXPECT_EQ(Ask(Message::MSG_POLL, 5), Msg(Message::MSG_MORVANE_PROGRAMMING));
  EXPECT_EQ(Ask(Message::MSG_READ, 34), LineOf(memory, 0));

  PanelMemory erased;
  erased.fill(0xFF);
  Send(fd_, Cat(Msg(Message::MSG_WRITE), BlockOf(erased, 0)));
  for (std::size_t n = 1; n <= 3; ++n) {
    ASSERT_EQ(Receive(fd_, 5), Msg(Message::MSG_WRITE)) << n;
    Send(fd_, BlockOf(erased, n));
  }
  EXPECT_EQ(Ask(Message::MSG_POLL, 5), Msg(Message::MSG_MORVANE_PROGRAMMING));
  const PanelMemory after = sim_.Memory();
  EXPECT_TRUE(
      std::all_of(after.begin(), after.begin() + 96, [](std::uint8_t b) { return b == 0xFF; }));
  EXPECT_TRUE(std::equal(after.begin() + 96, after.end(), memory.begin() + 96));
  EXPECT_EQ(sim_.Counters().panel.blocks, 4);
}

TEST_F(PanelSimTest, StatusAfterSendsAStatusInsteadOfTheNextStep) {
  const PanelMemory memory = AwkwardMemory();
  sim_.LoadMemory(memory);
  sim_.SetModel(MODEL_KESTRIN);
  sim_.SetStatusAfter(2);
  ASSERT_EQ(Ask(Message::MSG_READ, 34), LineOf(memory, 0));
  ASSERT_EQ(Ask(Message::MSG_READ, 34), LineOf(memory, 1));
  EXPECT_EQ(Ask(Message::MSG_READ, 5), Msg(Message::MSG_KESTRIN_PROGRAMMING));
  EXPECT_EQ(Ask(Message::MSG_READ, 34), LineOf(memory, 0));

  PanelMemory zero{};
  Send(fd_, Cat(Msg(Message::MSG_WRITE), BlockOf(zero, 0)));
  ASSERT_EQ(Receive(fd_, 5), Msg(Message::MSG_WRITE));
  Send(fd_, BlockOf(zero, 1));
  ASSERT_EQ(Receive(fd_, 5), Msg(Message::MSG_WRITE));
  Send(fd_, BlockOf(zero, 2));
  EXPECT_EQ(Receive(fd_, 5), Msg(Message::MSG_KESTRIN_PROGRAMMING));
  const PanelMemory after = sim_.Memory();
  EXPECT_TRUE(
      std::all_of(after.begin(), after.begin() + 64, [](std::uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::equal(after.begin() + 64, after.end(), memory.begin() + 64));

  sim_.SetStatusAfter(kFaultOff);
  EXPECT_EQ(Ask(Message::MSG_READ, 34), LineOf(after, 0));
}

TEST_F(PanelSimTest, SilentPanelAnswersNothingButCounts) {
  sim_.SetSilent(true);
  Send(fd_, Msg(Message::MSG_POLL));
  Send(fd_, Msg(Message::MSG_READ));
  ASSERT_TRUE(sim_.WaitFor([](const PortCounters& c) { return c.panel.reads == 1; }, kGiveUp));
  sim_.SetSilent(false);
  EXPECT_EQ(Ask(Message::MSG_POLL, 5), Msg(Message::MSG_MORVANE_PROGRAMMING));
  const PortCounters c = sim_.Counters();
  EXPECT_EQ(c.panel.polls, 2);
  EXPECT_EQ(c.bytes_sent, 5);
}

TEST_F(PanelSimTest, SlowAnswersStillComeWhole) {
  sim_.SetSlowMs(50);
  sim_.SetPaced(true);
  EXPECT_EQ(Ask(Message::MSG_POLL, 5), Msg(Message::MSG_MORVANE_PROGRAMMING));
  EXPECT_EQ(Ask(Message::MSG_READ, 34), LineOf(sim_.Memory(), 0));
}

// The PC gave a write up after the panel's MSG_WRITE and went back to polling:
// the poll's five bytes cannot be a whole block, so once the burst is over they
// are read as a poll.
TEST_F(PanelSimTest, PollAfterAnAbandonedWriteIsAnswered) {
  PanelMemory zero{};
  Send(fd_, Cat(Msg(Message::MSG_WRITE), BlockOf(zero, 0)));
  ASSERT_EQ(Receive(fd_, 5), Msg(Message::MSG_WRITE));
  EXPECT_EQ(Ask(Message::MSG_POLL, 5), Msg(Message::MSG_MORVANE_PROGRAMMING));
  const PortCounters c = sim_.Counters();
  EXPECT_EQ(c.panel.polls, 1);
  EXPECT_EQ(c.panel.blocks, 1);
}

// A MSG_WRITE with no block behind it, or a PC message that comes whole while
// the next block is awaited, is taken as that message: the PC went back to
// polling or reading.
TEST_F(PanelSimTest, WholePcMessageWhileABlockIsAwaitedIsTakenAsThatMessage) {
  Send(fd_, Msg(Message::MSG_WRITE));
  ASSERT_TRUE(sim_.WaitFor([](const PortCounters& c) { return c.panel.writes == 1; }, kGiveUp));
  EXPECT_EQ(Ask(Message::MSG_POLL, 5), Msg(Message::MSG_MORVANE_PROGRAMMING));

  const PanelMemory memory = AwkwardMemory();
  sim_.LoadMemory(memory);
  Send(fd_, Cat(Msg(Message::MSG_WRITE), BlockOf(memory, 0)));
  ASSERT_EQ(Receive(fd_, 5), Msg(Message::MSG_WRITE));
  EXPECT_EQ(Ask(Message::MSG_READ, 34), LineOf(memory, 0));
  const PortCounters c = sim_.Counters();
  EXPECT_EQ(c.panel.blocks, 1);
  EXPECT_EQ(c.panel.polls, 1);
  EXPECT_EQ(c.panel.reads, 1);
}

// Half a block, then polls now and then, as the program's watchdog sends them
// (faster here, 300 ms apart, but still far apart for a block whose bytes
// follow each other): the half block is given up after a short gap, so the
// polls are answered and never taken as the rest of the block.
TEST_F(PanelSimTest, HalfABlockIsGivenUpSoTheFollowingPollsAreAnswered) {
  const PanelMemory before = sim_.Memory();
  PanelMemory zero{};
  const Bytes block = BlockOf(zero, 0);
  Send(fd_, Cat(Msg(Message::MSG_WRITE), Bytes(block.begin(), block.begin() + 12)));
  Bytes answer;
  for (int poll = 0; poll < 10 && answer.empty(); ++poll) {
    Send(fd_, Msg(Message::MSG_POLL));
    answer = Receive(fd_, 5, 300ms);
  }
  EXPECT_EQ(answer, Msg(Message::MSG_MORVANE_PROGRAMMING));
  const PortCounters c = sim_.Counters();
  EXPECT_EQ(c.panel.blocks, 0);
  EXPECT_EQ(c.panel.acks_sent, 0);
  EXPECT_EQ(sim_.Memory(), before);
}

// A block whose first byte is not 0x1C, or whose line does not end 0x0D 0x0A,
// is refused, reported and not acknowledged.
TEST_F(PanelSimTest, BadlyFramedBlocksAreRefusedReportedAndNotAcknowledged) {
  std::vector<std::string> reports;
  sim_.SetReporter([&](const std::string& why) { reports.push_back(why); });
  const PanelMemory before = sim_.Memory();
  Bytes no_start = BlockOf(PanelMemory{}, 0);
  no_start[0] = 0x00;
  no_start[33] = 0xAB;
  no_start[34] = 0xCD;
  Bytes bad_end = BlockOf(PanelMemory{}, 0);
  bad_end[34] = 0x0D;
  for (const Bytes& block : {no_start, bad_end}) {
    Send(fd_, Cat(Msg(Message::MSG_WRITE), block));
    // Answers come in order: the status first shows the block went unanswered.
    EXPECT_EQ(Ask(Message::MSG_POLL, 5), Msg(Message::MSG_MORVANE_PROGRAMMING));
  }
  const PortCounters c = sim_.Counters();
  EXPECT_EQ(c.panel.blocks_refused, 2);
  EXPECT_EQ(c.panel.blocks_stored, 0);
  EXPECT_EQ(c.panel.acks_sent, 0);
  EXPECT_EQ(sim_.Memory(), before);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_NE(reports[0].find("starts 00, ends AB CD"), std::string::npos) << reports[0];
  EXPECT_NE(reports[1].find("starts 1C, ends 0D 0D"), std::string::npos) << reports[1];
}

TEST_F(PanelSimTest, PortClosedAndReopenedByThePcStillWorks) {
  ASSERT_EQ(Ask(Message::MSG_POLL, 5), Msg(Message::MSG_MORVANE_PROGRAMMING));
  close(fd_);
  fd_ = OpenRaw(link_);
  ASSERT_GE(fd_, 0);
  EXPECT_EQ(Ask(Message::MSG_POLL, 5), Msg(Message::MSG_MORVANE_PROGRAMMING));
}

TEST_F(PanelSimTest, UnplugRemovesTheLinkAndHangsUpPlugBringsANewTty) {
  PanelMemory memory = AwkwardMemory();
  sim_.LoadMemory(memory);
  EXPECT_TRUE(sim_.Unplug());
  EXPECT_FALSE(sim_.Plugged());
  EXPECT_FALSE(fs::exists(fs::symlink_status(link_)));
  pollfd p{fd_, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  EXPECT_TRUE(p.revents & POLLHUP);
  EXPECT_FALSE(sim_.Unplug());

  std::string error;
  ASSERT_TRUE(sim_.Plug(&error)) << error;
  EXPECT_EQ(fs::read_symlink(link_).string(), sim_.SlavePath());
  close(fd_);
  fd_ = OpenRaw(link_);
  ASSERT_GE(fd_, 0);
  EXPECT_EQ(Ask(Message::MSG_POLL, 5), Msg(Message::MSG_MORVANE_PROGRAMMING));
  EXPECT_EQ(Ask(Message::MSG_READ, 34), LineOf(memory, 0));
  EXPECT_EQ(sim_.Counters().plugs, 2);
}

TEST(PanelSimStop, StopRemovesTheLink) {
  char name[] = "/tmp/panelsim-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const fs::path link = fs::path(name) / "tty";
  {
    PanelSimulator sim;
    sim.SetLinkPath(link.string());
    ASSERT_TRUE(sim.Start());
    EXPECT_EQ(sim.Path(), link.string());
    EXPECT_TRUE(fs::is_character_file(link));
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  fs::remove_all(name);
}

}  // namespace
