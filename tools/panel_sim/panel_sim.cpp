/*
 * Simulates a panel behind a pseudo-terminal, driven by one thread in Run. That thread feeds the
 * PC's bytes to FeedPanel, either at once or after their wire time. It queues the answers with due
 * times, writes them out when due, and then sleeps in ppoll until the next deadline. Public
 * members lock mutex_ and change the shared state. Anything that touches the pty's descriptors
 * runs as a job on the thread through RunOnThread. A byte on the wake pipe cuts ppoll short, so
 * new jobs and stop requests are seen at once. Stop joins the thread and then closes the pty and
 * the pipe.
 */
#include "tools/panel_sim/panel_sim.h"

#include <fcntl.h>
#include <poll.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace panel_sim {

namespace {

// Longest sleep after the master reported a hang-up, before it is polled again.
constexpr std::chrono::milliseconds kHangUpBackoff{20};
// A line's wire time at 9600 baud, and a little more.
constexpr int kRepeatGapMs = 40;

// A deadline already passed gives a negative wait, which is clamped to zero so ppoll returns at
// once. For example, 1500000000 ns becomes 1 s and 500000000 ns.
timespec ToTimespec(std::chrono::nanoseconds d) {
  if (d.count() < 0) d = std::chrono::nanoseconds(0);
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(d.count() / 1000000000);
  ts.tv_nsec = static_cast<long>(d.count() % 1000000000);
  return ts;
}

}  // namespace

// Every memory byte reads 0xFF until LoadMemory replaces the memory.
PanelSimulator::PanelSimulator() { panel_.memory.fill(0xFF); }

PanelSimulator::~PanelSimulator() {
  // The thread is joined before the log descriptor is closed, so Log on the thread cannot write to
  // it afterwards.
  Stop();
  if (log_fd_ >= 0) close(log_fd_);
}

bool PanelSimulator::Start(std::string* error) {
  std::unique_lock lock(mutex_);
  // A second Start while running changes nothing and reports success.
  if (running_) return true;
  if (pipe(wake_) != 0) {
    if (error) *error = "pipe failed";
    return false;
  }
  for (int fd : wake_) {
    // With both ends non-blocking, Wake does not block on a full pipe, and the drain loop in Run
    // ends once the pipe is empty.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  if (!PlugLocked(error)) {
    close(wake_[0]);
    close(wake_[1]);
    wake_[0] = wake_[1] = -1;
    return false;
  }
  running_ = true;
  stopping_ = false;
  // The thread's first lock waits until Start releases mutex_, so Run sees the pty and running_
  // already set.
  thread_ = std::thread([this] { Run(); });
  return true;
}

void PanelSimulator::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    stopping_ = true;
  }
  // The join happens without the lock, because Run needs mutex_ to get back to its loop test and
  // end.
  Wake();
  thread_.join();
  std::lock_guard lock(mutex_);
  UnplugLocked();
  close(wake_[0]);
  close(wake_[1]);
  wake_[0] = wake_[1] = -1;
  running_ = false;
  // A caller still waiting in RunOnThread is released here. A job the thread never reached is not
  // run by Stop.
  jobs_done_ = jobs_posted_;
  changed_.notify_all();
}

// --- the thread ---------------------------------------------------------------

void PanelSimulator::Run() {
#ifdef __linux__
  // Paced bytes are 1042 us apart: wake at their due time, not up to 50 us later.
  prctl(PR_SET_TIMERSLACK, 1000UL);
#endif
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // Jobs run with mutex_ held, so they may use the *Locked helpers and members directly.
    while (!jobs_.empty()) {
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      job();
      ++jobs_done_;
    }
    Clock::time_point now = Clock::now();
    FeedDue(now);
    const bool input_waiting = !input_.empty();
    // If no paced input is still crossing and the panel has waited kBlockGap since the last byte
    // arrived, the partial block is given up. With the last byte at t, that happens on the first
    // pass at or after t + 50 ms.
    if (!input_waiting && AwaitsRestOfBlock(panel_) && now - last_byte_at_ >= kBlockGap) {
      Queue(GiveUpPartialBlock(panel_));
    }
    WriteDue();
    // The reporter runs on this thread with mutex_ held. It must not call simulator members, which
    // would lock the mutex again.
    if (panel_.counters.blocks_refused > refusals_reported_) {
      refusals_reported_ = panel_.counters.blocks_refused;
      if (reporter_) reporter_(panel_.last_refusal);
    }
    // Each pass wakes WaitFor and RunOnThread callers so they re-test their conditions.
    changed_.notify_all();

    now = Clock::now();
    pollfd fds[2] = {{wake_[0], POLLIN, 0}, {pty_.master, POLLIN, 0}};
    // The master is left out while it is hung up, so for one poll of up to 20 ms only the wake
    // pipe is watched.
    nfds_t count = (pty_.master >= 0 && !master_hung_up_) ? 2 : 1;
    // POLLOUT is asked for only once the head of the output is due. After a write got EAGAIN, the
    // next pass then wakes as soon as the PC reads.
    if (!output_.empty() && output_.front().due <= now) fds[1].events |= POLLOUT;
    // With nothing scheduled the thread sleeps up to an hour, and the wake pipe cuts this short.
    // Otherwise the wait is the earliest of the output head, the input head and the block-gap
    // deadline.
    std::chrono::nanoseconds wait = std::chrono::hours(1);
    if (!output_.empty()) wait = output_.front().due - now;
    if (input_waiting) wait = std::min<std::chrono::nanoseconds>(wait, input_.front().due - now);
    if (!input_waiting && AwaitsRestOfBlock(panel_))
      wait = std::min<std::chrono::nanoseconds>(wait, last_byte_at_ + kBlockGap - now);
    if (master_hung_up_) wait = std::min<std::chrono::nanoseconds>(wait, kHangUpBackoff);
    const timespec ts = ToTimespec(wait);
    // The flag is cleared before polling and set again only if this poll reports the hang-up once
    // more.
    master_hung_up_ = false;

    // The lock is released while sleeping, so other threads can post jobs and change settings
    // meanwhile.
    lock.unlock();
    ppoll(fds, count, &ts, nullptr);
    lock.lock();

    char drain[64];
    // Several Wake calls may have queued bytes, and all of them are consumed. The non-blocking
    // read fails once the pipe is empty.
    while (read(wake_[0], drain, sizeof drain) > 0) {
    }
    // Results count only if the descriptor polled is still the master.
    if (count == 2 && pty_.master == fds[1].fd) {
      if (fds[1].revents & POLLIN) {
        ReadMaster();
      } else if (fds[1].revents & (POLLHUP | POLLERR)) {
        // Nobody holds the slave side (should not happen while we keep ours):
        // look again a little later instead of spinning on the hang-up.
        master_hung_up_ = true;
      }
    }
  }
}

// Paced, the PC's bytes take their wire time at 9600 baud, one after the
// other, and the panel sees each read's bytes only when the last of them has
// crossed; unpaced, at once.
void PanelSimulator::ReadMaster() {
  std::uint8_t buffer[4096];
  for (;;) {
    // The loop reads until the master has nothing more, because one readiness report may cover
    // more than a buffer's worth.
    const ssize_t n = read(pty_.master, buffer, sizeof buffer);
    if (n <= 0) return;  // EAGAIN: all read; EIO: no slave open, nothing to read
    const Clock::time_point now = Clock::now();
    received_.insert(received_.end(), buffer, buffer + n);
    counters_.bytes_received += static_cast<int>(n);
    // Unpaced bytes go straight to the panel unless paced input is still queued. In that case they
    // join the queue so the order is kept.
    if (!paced_ && input_.empty()) {
      Feed(buffer, static_cast<std::size_t>(n), now);
      continue;
    }
    // The wire is busy until the later of now and the previous read's end, plus one byte time per
    // byte. For example, 10 bytes on a free wire fall due 10.42 ms from now.
    wire_free_at_ = std::max(wire_free_at_, now) + static_cast<int>(n) * kByteTime;
    input_.push_back({wire_free_at_, std::vector<std::uint8_t>(buffer, buffer + n)});
  }
}

void PanelSimulator::FeedDue(Clock::time_point now) {
  while (!input_.empty() && input_.front().due <= now) {
    const Output arrived = std::move(input_.front());
    input_.pop_front();
    // The arrival time passed on is the due time, not the time of feeding, so the block-gap test
    // measures wire time.
    Feed(arrived.bytes.data(), arrived.bytes.size(), arrived.due);
  }
}

void PanelSimulator::Feed(const std::uint8_t* bytes, std::size_t count, Clock::time_point arrived) {
  last_byte_at_ = arrived;
  Log(TraceDirection::ToPanel, bytes, count);
  const int polls = panel_.counters.polls;
  const PanelAnswers answers = FeedPanel(panel_, bytes, count);
  // The poll delay applies only to a feed in which the panel counted a poll. The answers to other
  // bytes in the same feed share that delay.
  const int delay = panel_.counters.polls > polls ? poll_delay_ms_ : 0;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    // A line sent twice is two lines on the wire: the copy leaves once the
    // first has crossed, not merged with it into one burst.
    const bool copy =
        i > 0 && answers[i] == answers[i - 1] && answers[i].size() == kImageLineLength;
    Queue({answers[i]}, delay + (copy ? kRepeatGapMs : 0));
  }
}

void PanelSimulator::Log(TraceDirection direction, const std::uint8_t* bytes, std::size_t count) {
  if (log_fd_ < 0) return;
  const std::string line = TraceLine(std::chrono::system_clock::now(), direction, bytes, count);
  // The result of write is ignored, and a short write is not retried.
  [[maybe_unused]] ssize_t n = write(log_fd_, line.data(), line.size());
}

// Paced, each byte of an answer reaches the PC when its last bit has crossed
// the wire: one byte time after the one before it, the first one byte time
// after the panel began to answer.
void PanelSimulator::Queue(const PanelAnswers& answers, int delay_ms) {
  if (answers.empty()) return;
  Clock::time_point at = Clock::now() + std::chrono::milliseconds(slow_ms_ + delay_ms);
  // A new answer never leaves before output already queued, so answers keep their order. For
  // example, with the tail due at now + 30 ms and no slow or delay, the new answer starts at 30
  // ms.
  if (!output_.empty()) at = std::max(at, output_.back().due);
  for (const std::vector<std::uint8_t>& answer : answers) {
    if (!paced_) {
      output_.push_back({at, answer});
      continue;
    }
    for (std::uint8_t byte : answer) {
      // Paced, each byte is its own entry one byte time after the last. A 34-byte line ends 34 ×
      // 1042 us, about 35.4 ms, after it starts.
      at += kByteTime;
      output_.push_back({at, {byte}});
    }
  }
}

void PanelSimulator::WriteDue() {
  const Clock::time_point now = Clock::now();
  // Writing stops while no master is open. UnplugLocked drops the queue in that case.
  while (!output_.empty() && output_.front().due <= now && pty_.master >= 0) {
    std::vector<std::uint8_t>& bytes = output_.front().bytes;
    const ssize_t n = write(pty_.master, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) return;  // the PC is not reading: try when writable
      // Any other write error discards all pending output.
      output_.clear();
      return;
    }
    ++counters_.port_writes;
    counters_.bytes_sent += static_cast<int>(n);
    Log(TraceDirection::FromPanel, bytes.data(), static_cast<std::size_t>(n));
    sent_.insert(sent_.end(), bytes.begin(), bytes.begin() + n);
    // After a short write the unwritten rest stays at the head, and the thread waits for POLLOUT
    // before trying again.
    if (static_cast<std::size_t>(n) < bytes.size()) {
      bytes.erase(bytes.begin(), bytes.begin() + n);
      return;
    }
    output_.pop_front();
  }
}

void PanelSimulator::Wake() {
  if (wake_[1] >= 0) {
    const char byte = 1;
    // If the pipe is full the write fails, but the bytes already in it wake ppoll anyway.
    [[maybe_unused]] ssize_t n = write(wake_[1], &byte, 1);
  }
}

// Runs a job on the simulator's thread, which owns the pty's descriptors, and
// waits for it; before Start and after Stop it runs here.
void PanelSimulator::RunOnThread(const std::function<void()>& job) {
  std::unique_lock lock(mutex_);
  // While the thread is not running, or is stopping, the job runs on the caller's thread under
  // mutex_.
  if (!running_ || stopping_) {
    job();
    return;
  }
  jobs_.push_back(job);
  // Jobs run in order and each raises jobs_done_ by one. Once jobs_done_ reaches this ticket, this
  // job has run.
  const std::uint64_t ticket = ++jobs_posted_;
  Wake();
  changed_.wait(lock, [&] { return jobs_done_ >= ticket; });
}

// --- plugging -----------------------------------------------------------------

bool PanelSimulator::PlugLocked(std::string* error) {
  // If a pty is already open, it is kept as it is.
  if (pty_.master >= 0) return true;
  if (!OpenPseudoTerminal(pty_, error)) return false;
  // If the link cannot be made, the new pty is closed, so a pty is never left open without its
  // link.
  if (!link_.empty() && !PointLink(link_, pty_.slave_path, error)) {
    ClosePseudoTerminal(pty_);
    return false;
  }
  ++counters_.plugs;
  master_hung_up_ = false;
  return true;
}

// The link goes first, so a PC that sees the hang-up and looks again finds no adapter.
void PanelSimulator::UnplugLocked() {
  if (pty_.master < 0) return;
  // The link is removed before the pty is closed.
  if (!link_.empty()) RemoveLink(link_);
  ClosePseudoTerminal(pty_);
  // Answers and input meant for the old pty are dropped. The wire clock is reset, and the panel's
  // framing and transfer state return to idle, so the next pty starts fresh.
  output_.clear();
  input_.clear();
  wire_free_at_ = {};
  panel_.pending.clear();
  panel_.expect_block = false;
  panel_.transfer = PanelTransfer::IDLE;
  panel_.step = 0;
}

bool PanelSimulator::Unplug() {
  bool was_plugged = false;
  RunOnThread([&] {
    // Whether a pty was open is read on the thread just before unplugging, so the result matches
    // what UnplugLocked found.
    was_plugged = pty_.master >= 0;
    UnplugLocked();
  });
  return was_plugged;
}

bool PanelSimulator::Plug(std::string* error) {
  bool ok = false;
  std::string reason;
  RunOnThread([&] { ok = PlugLocked(&reason); });
  if (!ok && error) *error = reason;
  return ok;
}

bool PanelSimulator::Plugged() const {
  std::lock_guard lock(mutex_);
  return pty_.master >= 0;
}

// --- switches -------------------------------------------------------------------

void PanelSimulator::SetLinkPath(const std::string& link) {
  std::lock_guard lock(mutex_);
  link_ = link;
}

std::string PanelSimulator::Path() const {
  std::lock_guard lock(mutex_);
  // The symlink path if one is set, otherwise the tty's path. Before the first plug this is empty.
  return link_.empty() ? pty_.slave_path : link_;
}

std::string PanelSimulator::SlavePath() const {
  std::lock_guard lock(mutex_);
  return pty_.slave_path;
}

void PanelSimulator::SetModel(PanelModel model) {
  std::lock_guard lock(mutex_);
  // Any value other than MODEL_KESTRIN becomes MODEL_MORVANE.
  panel_.model = model == MODEL_KESTRIN ? MODEL_KESTRIN : MODEL_MORVANE;
}

PanelModel PanelSimulator::Model() const {
  std::lock_guard lock(mutex_);
  return panel_.model;
}

void PanelSimulator::SetProgramming(bool programming) {
  std::lock_guard lock(mutex_);
  SetPanelProgramming(panel_, programming);
}

bool PanelSimulator::Programming() const {
  std::lock_guard lock(mutex_);
  return panel_.programming;
}

bool PanelSimulator::PressTag() {
  std::lock_guard lock(mutex_);
  SetPanelProgramming(panel_, !panel_.programming);
  return panel_.programming;
}

void PanelSimulator::LoadMemory(const PanelMemory& memory) {
  std::lock_guard lock(mutex_);
  panel_.memory = memory;
}

bool PanelSimulator::LoadMemoryFile(const std::string& path, std::string* error) {
  // The file is read before mutex_ is taken, so the thread is not held up by file I/O.
  std::optional<PanelMemory> memory = ReadMemoryFile(path, error);
  if (!memory) return false;
  LoadMemory(*memory);
  return true;
}

PanelMemory PanelSimulator::Memory() const {
  std::lock_guard lock(mutex_);
  return panel_.memory;
}

bool PanelSimulator::DumpMemoryFile(const std::string& path, std::string* error) const {
  PanelModel model;
  PanelMemory memory;
  {
    std::lock_guard lock(mutex_);
    model = panel_.model;
    // Copies are taken under the lock and the file is written without it.
    memory = panel_.memory;
  }
  return WriteMemoryFile(path, model, memory, error);
}

void PanelSimulator::SetSilent(bool silent) {
  std::lock_guard lock(mutex_);
  panel_.faults.silent = silent;
}

void PanelSimulator::SetStopAfter(int steps) {
  std::lock_guard lock(mutex_);
  // Any negative count switches the fault off.
  panel_.faults.stop_after = steps < 0 ? kFaultOff : steps;
}

void PanelSimulator::SetStatusAfter(int steps) {
  std::lock_guard lock(mutex_);
  panel_.faults.status_after = steps < 0 ? kFaultOff : steps;
}

void PanelSimulator::SetWrongByte(int offset) {
  std::lock_guard lock(mutex_);
  panel_.faults.wrong_byte =
      offset < 0 || offset >= static_cast<int>(kPanelMemorySize) ? kFaultOff : offset;
}

void PanelSimulator::SetRepeatLine(int line) {
  std::lock_guard lock(mutex_);
  // A line outside 0 to 255 switches the fault off.
  panel_.faults.repeat_line = line < 0 || line >= static_cast<int>(kImageLines) ? kFaultOff : line;
}

void PanelSimulator::SetPollDelayMs(int ms) {
  std::lock_guard lock(mutex_);
  // Negative delays are taken as 0, as in SetSlowMs.
  poll_delay_ms_ = std::max(ms, 0);
}

PanelFaults PanelSimulator::Faults() const {
  std::lock_guard lock(mutex_);
  return panel_.faults;
}

void PanelSimulator::SetSlowMs(int ms) {
  std::lock_guard lock(mutex_);
  slow_ms_ = std::max(ms, 0);
}

int PanelSimulator::SlowMs() const {
  std::lock_guard lock(mutex_);
  return slow_ms_;
}

void PanelSimulator::SetPaced(bool paced) {
  std::lock_guard lock(mutex_);
  paced_ = paced;
}

bool PanelSimulator::SetLog(const std::string& path, std::string* error) {
  // The file is opened before mutex_ is taken. A failure leaves any earlier log in place.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = path + ": " + std::strerror(errno);
    return false;
  }
  std::lock_guard lock(mutex_);
  if (log_fd_ >= 0) close(log_fd_);
  log_fd_ = fd;
  return true;
}

void PanelSimulator::SetReporter(std::function<void(const std::string&)> reporter) {
  std::lock_guard lock(mutex_);
  reporter_ = std::move(reporter);
}

bool PanelSimulator::Paced() const {
  std::lock_guard lock(mutex_);
  return paced_;
}

// --- what went over the link ------------------------------------------------------

PortCounters PanelSimulator::Counters() const {
  std::lock_guard lock(mutex_);
  // The port's own counters are combined with the panel's current counters.
  PortCounters c = counters_;
  c.panel = panel_.counters;
  return c;
}

std::vector<std::uint8_t> PanelSimulator::ReceivedBytes() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::vector<std::uint8_t> PanelSimulator::SentBytes() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

void PanelSimulator::ClearLogs() {
  std::lock_guard lock(mutex_);
  received_.clear();
  sent_.clear();
}

bool PanelSimulator::WaitFor(const std::function<bool(const PortCounters&)>& done,
                             std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // The test runs under mutex_ each time the thread notifies, so `done` must not call simulator
  // members. The result is false if the timeout passes with the test still false.
  return changed_.wait_for(lock, timeout, [&] {
    PortCounters c = counters_;
    c.panel = panel_.counters;
    return done(c);
  });
}

}  // namespace panel_sim
