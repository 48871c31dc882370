#pragma once
// A Kestrin or Morvane panel on a pseudo-terminal, for installers who rehearse
// without a panel and for every link and transfer test. It runs its own thread;
// every member may be called from any thread, before or after Start.
//
//   Start / Stop              open the pty (and the symlink) and run; close everything
//   Path / SlavePath          the path the PC opens (symlink if given, else tty); current tty
//   SetLinkPath               symlink kept pointing at the current tty (set before Start)
//   SetModel / SetProgramming / PressTag    what the next status message says
//   LoadMemory / LoadMemoryFile / Memory / DumpMemoryFile   the 8192-byte memory
//   SetSilent / SetStopAfter / SetStatusAfter / SetWrongByte / SetRepeatLine  faults of the panel
//   SetPollDelayMs            a poll's answer comes this much later (the panel busy):
//                             what the PC sends meanwhile is answered behind it
//   SetSlowMs / SetPaced      answers delayed; the link at 9600 baud both ways: the PC's
//                             bytes reach the panel only after their wire time, and the
//                             answers go out one byte at a time
//   SetLog                    append a traffic trace of the panel's side to a file (trace_line.h)
//   SetReporter               told (on the simulator's thread) of each data block it refuses
//   Unplug / Plug / Plugged   the adapter vanishes (hang-up, symlink removed) / comes back on a new
//   pty Counters / ReceivedBytes / SentBytes / ClearLogs        what went over the link WaitFor
//   block until the counters satisfy a test, or time out
//
// What the panel answers, how it frames the byte stream and how a read restarts:
// panel_behaviour.h.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "protocol/trace_line.h"
#include "tools/panel_sim/panel_behaviour.h"
#include "tools/panel_sim/pty.h"

namespace panel_sim {

// One byte on the wire at 9600 baud, 8N1: ten bits.
constexpr std::chrono::microseconds kByteTime{1042};
// A whole block takes 36 ms on the wire and its bytes follow each other without
// a pause: a block that has had no byte for this long was given up by the PC.
constexpr std::chrono::milliseconds kBlockGap{50};

struct PortCounters {
  PanelCounters panel;
  int port_writes = 0;  // write() calls on the master; equals bytes sent when paced
  int bytes_sent = 0;
  int bytes_received = 0;
  int plugs = 0;  // pseudo-terminals opened so far (1 after Start)
};

class PanelSimulator {
 public:
  PanelSimulator();
  ~PanelSimulator();
  PanelSimulator(const PanelSimulator&) = delete;
  PanelSimulator& operator=(const PanelSimulator&) = delete;

  bool Start(std::string* error = nullptr);
  void Stop();

  void SetLinkPath(const std::string& link);
  std::string Path() const;
  std::string SlavePath() const;

  void SetModel(PanelModel model);
  PanelModel Model() const;
  void SetProgramming(bool programming);
  bool Programming() const;
  bool PressTag();  // toggles programming mode; returns the new mode

  void LoadMemory(const PanelMemory& memory);
  bool LoadMemoryFile(const std::string& path, std::string* error = nullptr);
  PanelMemory Memory() const;
  bool DumpMemoryFile(const std::string& path, std::string* error = nullptr) const;

  void SetSilent(bool silent);
  void SetStopAfter(int steps);    // kFaultOff to switch off
  void SetStatusAfter(int steps);  // kFaultOff to switch off
  void SetWrongByte(int offset);   // image offset 0 to 8191, or kFaultOff to switch off
  void SetRepeatLine(int line);    // 0 to 255, or kFaultOff to switch off
  void SetPollDelayMs(int ms);
  PanelFaults Faults() const;
  void SetSlowMs(int ms);
  void SetPaced(bool paced);
  bool Paced() const;
  // Opens (creating it for its owner only) and appends to `path`; false with a reason if it cannot.
  bool SetLog(const std::string& path, std::string* error = nullptr);
  void SetReporter(std::function<void(const std::string&)> reporter);
  int SlowMs() const;

  bool Unplug();
  bool Plug(std::string* error = nullptr);
  bool Plugged() const;

  PortCounters Counters() const;
  std::vector<std::uint8_t> ReceivedBytes() const;
  std::vector<std::uint8_t> SentBytes() const;
  void ClearLogs();
  bool WaitFor(const std::function<bool(const PortCounters&)>& done,
               std::chrono::milliseconds timeout) const;

 private:
  struct Output {
    std::chrono::steady_clock::time_point due;
    std::vector<std::uint8_t> bytes;
  };
  using Clock = std::chrono::steady_clock;

  void Run();
  void RunOnThread(const std::function<void()>& job);
  void Wake();
  bool PlugLocked(std::string* error);
  void UnplugLocked();
  void ReadMaster();
  void Feed(const std::uint8_t* bytes, std::size_t count, Clock::time_point arrived);
  void FeedDue(Clock::time_point now);
  void Queue(const PanelAnswers& answers, int delay_ms = 0);
  void Log(TraceDirection direction, const std::uint8_t* bytes, std::size_t count);
  void WriteDue();
  int PollTimeoutMs(Clock::time_point now) const;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  PanelBehaviour panel_;
  PseudoTerminal pty_;
  std::string link_;
  bool paced_ = false;
  int slow_ms_ = 0;
  int poll_delay_ms_ = 0;
  PortCounters counters_;
  std::vector<std::uint8_t> received_;
  std::vector<std::uint8_t> sent_;
  std::deque<Output> output_;
  std::deque<Output> input_;          // paced: the PC's bytes until their wire time is over
  Clock::time_point wire_free_at_{};  // paced: when the PC's last byte has crossed the wire
  Clock::time_point last_byte_at_{};
  int log_fd_ = -1;
  std::function<void(const std::string&)> reporter_;
  int refusals_reported_ = 0;
  bool master_hung_up_ = false;
  std::deque<std::function<void()>> jobs_;
  std::uint64_t jobs_done_ = 0;
  std::uint64_t jobs_posted_ = 0;
  bool running_ = false;
  bool stopping_ = false;
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace panel_sim
