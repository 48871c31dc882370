// The Linux simulator driven from a Windows test through its command pipe.
#include "tests/support/remote_panel_sim.h"

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace panel_sim {

namespace {

// An unset variable gives an empty string, which Start reads as no simulator.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The simulator's folder as the simulator names it, and as this program reaches it.
std::string LinuxFile(const std::string& name) {
  return Environment("TALVORN_PANEL_SIM_DIR") + "/" + name;
}
// The same folder reached through drive Z with backslashes: a folder /tmp/sim and name "in" give
// Z:\tmp\sim\in.
std::string WindowsFile(const std::string& name) {
  std::string path = "Z:" + LinuxFile(name);
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// The pipe stays open for the whole program: the script holds another writer,
// so closing it would not end the simulator's commands, but opening a pipe
// per command would cost as much as the command.
HANDLE CommandPipe() {
  // Opened once, on the first call; a failed open leaves INVALID_HANDLE_VALUE for the rest of the
  // program, which Start reports.
  static HANDLE pipe =
      CreateFileA(WindowsFile("in").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  return pipe;
}

// What the simulator has answered since the last look; the first look skips
// what it said before this program began.
std::string NewAnswers() {
  // A negative offset marks the first look, which sets the offset to the file's size and returns
  // nothing.
  static long long offset = -1;
  std::ifstream out(WindowsFile("out"), std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
  if (offset < 0) offset = static_cast<long long>(all.size());
  std::string fresh = all.substr(static_cast<std::size_t>(offset));
  offset = static_cast<long long>(all.size());
  return fresh;
}

std::string OnOff(bool on) { return on ? "on" : "off"; }
std::string Steps(int steps) { return steps < 0 ? "off" : std::to_string(steps); }

}  // namespace

// Returns the first answer line without its newline, polling every 2 ms; a failed write or no full
// line within 10 seconds gives an empty string, and anything after that newline is dropped.
std::string PanelSimulator::Command(const std::string& line) const {
  NewAnswers();  // nothing stale is taken for this answer
  const std::string text = line + "\n";
  DWORD written = 0;
  if (!WriteFile(CommandPipe(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
    return "";
  std::string answer;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < give_up) {
    answer += NewAnswers();
    if (const std::size_t end = answer.find('\n'); end != std::string::npos)
      return answer.substr(0, end);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return "";
}

// Succeeds only when the variable is set, the pipe is open and the reset answer begins with "reset
// ".
bool PanelSimulator::Start(std::string* error) {
  if (Environment("TALVORN_PANEL_SIM_DIR").empty() || CommandPipe() == INVALID_HANDLE_VALUE) {
    if (error) *error = "no simulator: run the test through tests/windows/with_panel_sim.sh";
    return false;
  }
  const std::string answer = Command("reset");
  if (answer.rfind("reset ", 0) == 0) return true;
  if (error) *error = "the simulator did not reset: " + answer;
  return false;
}

void PanelSimulator::Stop() { Command("unplug"); }

std::string PanelSimulator::Path() const { return Environment("TALVORN_PANEL_SIM_PORT"); }

void PanelSimulator::SetModel(PanelModel model) {
  Command(model == MODEL_KESTRIN ? "model kestrin" : "model morvane");
}
void PanelSimulator::SetProgramming(bool programming) {
  Command("programming " + OnOff(programming));
}
// True only when the answer is exactly "mode programming".
bool PanelSimulator::PressTag() { return Command("tag") == "mode programming"; }

// The inner scope closes the file, so all bytes are on disk before the simulator is told to load
// it by its own path.
void PanelSimulator::LoadMemory(const PanelMemory& memory) {
  {
    std::ofstream raw(WindowsFile("memory.bin"), std::ios::binary | std::ios::trunc);
    raw.write(reinterpret_cast<const char*>(memory.data()),
              static_cast<std::streamsize>(memory.size()));
  }
  Command("load " + LinuxFile("memory.bin"));
}

// A path of the test's own (a Windows one) is copied where the simulator reads.
bool PanelSimulator::LoadMemoryFile(const std::string& path, std::string* error) {
  std::string reason;
  const std::optional<PanelMemory> memory = ReadMemoryFile(path, &reason);
  if (!memory) {
    if (error) *error = reason;
    return false;
  }
  LoadMemory(*memory);
  return true;
}

// The simulator writes its memory to a file that is then read back; any read failure gives a
// default PanelMemory and drops the reason.
PanelMemory PanelSimulator::Memory() const {
  Command("dump " + LinuxFile("memory.mss"));
  std::string ignored;
  return ReadMemoryFile(WindowsFile("memory.mss"), &ignored).value_or(PanelMemory{});
}

void PanelSimulator::SetSilent(bool silent) { Command("silent " + OnOff(silent)); }
// Steps sends "off" for any negative count: -1 gives "stop-after off", 12 gives "stop-after 12".
void PanelSimulator::SetStopAfter(int steps) { Command("stop-after " + Steps(steps)); }
void PanelSimulator::SetStatusAfter(int steps) { Command("status-after " + Steps(steps)); }
void PanelSimulator::SetWrongByte(int offset) { Command("wrong-byte " + Steps(offset)); }
void PanelSimulator::SetRepeatLine(int line) { Command("repeat-line " + Steps(line)); }
void PanelSimulator::SetPollDelayMs(int ms) { Command("poll-delay " + std::to_string(ms)); }
void PanelSimulator::SetSlowMs(int ms) { Command("slow " + std::to_string(ms)); }
void PanelSimulator::SetPaced(bool paced) { Command("paced " + OnOff(paced)); }

bool PanelSimulator::Unplug() { return Command("unplug") == "unplugged"; }

// Success needs an answer beginning with "plugged "; otherwise the answer itself, empty on a
// timeout, becomes the error.
bool PanelSimulator::Plug(std::string* error) {
  const std::string answer = Command("plug");
  if (answer.rfind("plugged ", 0) == 0) return true;
  if (error) *error = answer;
  return false;
}

// The answer reads "counters" followed by name and value pairs; each known name sets its field,
// unknown names are skipped, absent ones keep their defaults, and reading stops at the first value
// that is not an integer.
PortCounters PanelSimulator::Counters() const {
  std::istringstream in(Command("counters"));
  PortCounters c;
  PanelCounters& p = c.panel;
  const std::pair<const char*, int*> fields[] = {
      {"polls", &p.polls},
      {"reads", &p.reads},
      {"writes", &p.writes},
      {"blocks", &p.blocks},
      {"blocks-stored", &p.blocks_stored},
      {"blocks-refused", &p.blocks_refused},
      {"skipped-bytes", &p.skipped_bytes},
      {"statuses-sent", &p.statuses_sent},
      {"lines-sent", &p.lines_sent},
      {"acks-sent", &p.acks_sent},
      {"ends-sent", &p.ends_sent},
      {"reads-completed", &p.reads_completed},
      {"writes-completed", &p.writes_completed},
      {"port-writes", &c.port_writes},
      {"bytes-sent", &c.bytes_sent},
      {"bytes-received", &c.bytes_received},
      {"plugs", &c.plugs},
  };
  std::string word, name;
  in >> word;  // "counters"
  int value = 0;
  while (in >> name >> value)
    for (const auto& [field, target] : fields)
      if (name == field) *target = value;
  return c;
}

// Like Memory, the simulator writes the bytes to a file first and the file is read back whole; a
// missing file gives an empty vector.
std::vector<std::uint8_t> PanelSimulator::ReceivedBytes() const {
  Command("received " + LinuxFile("received.bin"));
  std::ifstream in(WindowsFile("received.bin"), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void PanelSimulator::ClearLogs() { Command("clear"); }

// The counters are checked at least once, even with a zero timeout, and each check is a full
// command round trip.
bool PanelSimulator::WaitFor(const std::function<bool(const PortCounters&)>& done,
                             std::chrono::milliseconds timeout) const {
  const auto give_up = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done(Counters())) return true;
    if (std::chrono::steady_clock::now() >= give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace panel_sim
