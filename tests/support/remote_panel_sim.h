#pragma once
// The panel simulator for the Windows build of the program tests, which run
// under wine: the same members as panel_sim::PanelSimulator that the tests
// use, so the same test sources compile on both systems, here driving the
// Linux talvorn-panel-sim that tests/windows/with_panel_sim.sh started. That
// script points a COM port of the wine prefix at the simulator's tty and names
// both in the environment:
//   TALVORN_PANEL_SIM_PORT  the COM port ("COM9"): what Path() gives
//   TALVORN_PANEL_SIM_DIR   the simulator's folder (a Linux path): its command
//                           pipe "in", its answers "out", scratch files
// Each member sends one command line and waits for its one answer line, so
// the simulator has done it when the member returns. Start is a fresh panel
// (memory, mode, faults, counters) on a new tty behind the same COM port.
// Only the test's thread may call the members.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/panel_sim/panel_behaviour.h"
#include "tools/panel_sim/panel_memory.h"

namespace panel_sim {

struct PortCounters {
  PanelCounters panel;
  int port_writes = 0;
  int bytes_sent = 0;
  int bytes_received = 0;
  int plugs = 0;
};

class PanelSimulator {
 public:
  bool Start(std::string* error = nullptr);
  void Stop();

  void SetLinkPath(const std::string&) {}  // the script chose the link
  std::string Path() const;
  std::string SlavePath() const { return Path(); }

  void SetModel(PanelModel model);
  void SetProgramming(bool programming);
  bool PressTag();

  void LoadMemory(const PanelMemory& memory);
  bool LoadMemoryFile(const std::string& path, std::string* error = nullptr);
  PanelMemory Memory() const;

  void SetSilent(bool silent);
  void SetStopAfter(int steps);
  void SetStatusAfter(int steps);
  void SetWrongByte(int offset);
  void SetRepeatLine(int line);
  void SetPollDelayMs(int ms);
  void SetSlowMs(int ms);
  void SetPaced(bool paced);

  bool Unplug();
  bool Plug(std::string* error = nullptr);

  PortCounters Counters() const;
  std::vector<std::uint8_t> ReceivedBytes() const;
  void ClearLogs();
  bool WaitFor(const std::function<bool(const PortCounters&)>& done,
               std::chrono::milliseconds timeout) const;

 private:
  // The answer line to `line`; empty when the simulator gave none in time.
  std::string Command(const std::string& line) const;
};

}  // namespace panel_sim
