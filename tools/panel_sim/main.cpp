// talvorn-panel-sim: a Kestrin or Morvane panel on a pseudo-terminal. Prints
// the path to open on its first line, then takes commands on stdin, one per
// line, until "quit", SIGINT or SIGTERM (end of stdin keeps it running, so it
// can run in the background).

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/panel_sim/panel_sim.h"

using namespace panel_sim;

namespace {

// Exit status for bad arguments, also used when --memory or --log names a file the simulator
// cannot use.
constexpr int kExitBadArguments = 2;

// Printed by --help and by the help command on stdin.
const char kUsage[] =
    "usage: talvorn-panel-sim [options]\n"
    "A Kestrin or Morvane intercom panel on a pseudo-terminal. The first line of\n"
    "output is the path to open (the --link path if given, else the tty).\n"
    "\n"
    "options:\n"
    "  --model kestrin|morvane  panel model (default morvane)\n"
    "  --programming            start in programming mode (default waiting)\n"
    "  --memory FILE            load memory from a .mss file or a raw 8192-byte image\n"
    "                           (default: erased, all 0xFF)\n"
    "  --dump FILE              write memory as a .mss file on exit\n"
    "  --link PATH              keep a symlink at PATH pointing to the current tty\n"
    "                           (point TALVORN_ADAPTER_TTY at it)\n"
    "  --silent                 answer nothing\n"
    "  --stop-after N           answer N lines/blocks of a transfer, then nothing\n"
    "  --status-after N         after N lines/blocks, a status message instead\n"
    "  --wrong-byte OFFSET      a write stores the image byte at OFFSET (0 to 8191)\n"
    "                           inverted, as a worn memory cell would\n"
    "  --slow MS                wait MS milliseconds before each answer\n"
    "  --paced                  the link at 9600 baud both ways: the PC's bytes count\n"
    "                           their wire time before the panel acts on them, and the\n"
    "                           answers go out one byte at a time\n"
    "  --log FILE               append every read and write of the panel's side to FILE\n"
    "                           (created for its owner only; same format as TALVORN_TRACE)\n"
    "  --help                   show this text\n"
    "\n"
    "commands on stdin, one per line:\n"
    "  tag                      press the programming tag (toggle programming mode)\n"
    "  model kestrin|morvane    change the model\n"
    "  silent on|off, paced on|off, slow MS\n"
    "  stop-after N|off, status-after N|off, wrong-byte OFFSET|off\n"
    "  unplug, plug             the adapter vanishes / comes back on a new tty\n"
    "  dump FILE, load FILE     memory to / from a file\n"
    "  status                   mode, model, switches and counters\n"
    "  quit\n"
    "for a test driving the panel from another system, one answer line each:\n"
    "  reset                    a fresh panel as the options made it, on a new tty\n"
    "  programming on|off, repeat-line N|off, poll-delay MS\n"
    "  counters                 every counter as name and value\n"
    "  received FILE, clear     the bytes received so far into FILE / forgotten\n";

// Settings from the command line; kFaultOff leaves a fault off. Kept in the Session so that reset
// can build the same panel again.
struct Options {
  PanelModel model = MODEL_MORVANE;
  bool programming = false;
  std::string memory_file;
  std::string dump_file;
  std::string link;
  std::string log;
  bool silent = false;
  int stop_after = kFaultOff;
  int status_after = kFaultOff;
  int wrong_byte = kFaultOff;
  int slow_ms = 0;
  bool paced = false;
};

// Self-pipe for signals: OnSignal writes a byte to end 1 and CommandLoop polls end 0, so SIGINT or
// SIGTERM wakes the loop without the handler touching any stream.
int signal_pipe[2] = {-1, -1};

// Only write is called, which may be used in a signal handler; its result is dropped, since the
// loop returns on any readiness of the pipe and one byte is enough.
void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(signal_pipe[1], &byte, 1);
}

// Digits only, at most nine, so the value stays under 1,000,000,000 and std::stoi cannot overflow
// an int; signs and blanks are refused, so "-1" fails and "007" gives 7.
std::optional<int> ParseCount(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return std::stoi(text);
}

std::optional<PanelModel> ParseModel(const std::string& text) {
  if (text == "kestrin") return MODEL_KESTRIN;
  if (text == "morvane") return MODEL_MORVANE;
  return std::nullopt;
}

int BadArguments(const std::string& why) {
  std::cerr << "talvorn-panel-sim: " << why << "\n(try --help)\n";
  return kExitBadArguments;
}

// Fills `options`; returns -1 to go on, or the exit status.
int ParseArguments(int argc, char** argv, Options& options) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the following argument as this option's value and moves i past it, so the loop does
    // not read it as an option; false when the option comes last. The value is taken as is, so
    // "--model --silent" offers "--silent" as a model.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    // Help ends parsing at once with status 0, so arguments after it are not checked.
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--programming") {
      options.programming = true;
    } else if (a == "--silent") {
      options.silent = true;
    } else if (a == "--paced") {
      options.paced = true;
    } else if (a == "--model") {
      if (!value(v) || !ParseModel(v)) return BadArguments("--model needs kestrin or morvane");
      options.model = *ParseModel(v);
    } else if (a == "--memory" || a == "--dump" || a == "--link" || a == "--log") {
      // An empty path is refused; the conditional below picks which of the four strings gets the
      // path.
      if (!value(v) || v.empty()) return BadArguments(a + " needs a path");
      (a == "--memory" ? options.memory_file
       : a == "--dump" ? options.dump_file
       : a == "--link" ? options.link
                       : options.log) = v;
    } else if (a == "--wrong-byte") {
      // Offsets index the panel's memory, so only values below kPanelMemorySize pass.
      if (!value(v) || !ParseCount(v) || *ParseCount(v) >= static_cast<int>(kPanelMemorySize))
        return BadArguments(a + " needs an image offset from 0 to 8191");
      options.wrong_byte = *ParseCount(v);
    } else if (a == "--stop-after" || a == "--status-after" || a == "--slow") {
      // These three share the count parser, so 0 is allowed; the conditional below picks the
      // field.
      if (!value(v) || !ParseCount(v)) return BadArguments(a + " needs a number (0 or more)");
      (a == "--stop-after"     ? options.stop_after
       : a == "--status-after" ? options.status_after
                               : options.slow_ms) = *ParseCount(v);
    } else {
      return BadArguments("unknown argument '" + a + "'");
    }
  }
  // -1 means go on: main returns any status of 0 or more at once.
  return -1;
}

const char* OnOff(bool b) { return b ? "on" : "off"; }

std::string FaultText(int steps) { return steps < 0 ? "off" : std::to_string(steps); }

// Three lines: model, mode, plug state and tty; the switches; then the received and sent counters.
// blocks_stored and the port's own counters appear only in PrintCounters.
void PrintStatus(const PanelSimulator& sim) {
  const PortCounters c = sim.Counters();
  const PanelFaults f = sim.Faults();
  std::cout << "model " << (sim.Model() == MODEL_KESTRIN ? "kestrin" : "morvane") << " mode "
            << (sim.Programming() ? "programming" : "waiting") << " plugged "
            << (sim.Plugged() ? "yes" : "no") << " tty " << sim.SlavePath() << "\nsilent "
            << OnOff(f.silent) << " stop-after " << FaultText(f.stop_after) << " status-after "
            << FaultText(f.status_after) << " wrong-byte " << FaultText(f.wrong_byte) << " slow "
            << sim.SlowMs() << " paced " << OnOff(sim.Paced()) << "\nreceived polls "
            << c.panel.polls << " reads " << c.panel.reads << " writes " << c.panel.writes
            << " blocks " << c.panel.blocks << " blocks-refused " << c.panel.blocks_refused
            << " skipped-bytes " << c.panel.skipped_bytes << "\nsent statuses "
            << c.panel.statuses_sent << " lines " << c.panel.lines_sent << " acks "
            << c.panel.acks_sent << " ends " << c.panel.ends_sent << " reads-completed "
            << c.panel.reads_completed << " writes-completed " << c.panel.writes_completed
            << std::endl;
}

// The comma operator sets out and then returns true; out is left alone when the text is neither on
// nor off.
bool ParseOnOff(const std::string& text, bool& out) {
  if (text == "on") return out = true, true;
  if (text == "off") return out = false, true;
  return false;
}

// The simulator as the options make it, started.
std::unique_ptr<PanelSimulator> StartSimulator(const Options& options, std::string* error) {
  // Settings, memory and log are all applied before Start. Each failure returns null with the
  // error prefixed; main reads a "--" prefix as a bad argument (status 2) and anything else as
  // status 1.
  auto sim = std::make_unique<PanelSimulator>();
  sim->SetModel(options.model);
  sim->SetProgramming(options.programming);
  sim->SetSilent(options.silent);
  sim->SetStopAfter(options.stop_after);
  sim->SetStatusAfter(options.status_after);
  sim->SetWrongByte(options.wrong_byte);
  sim->SetSlowMs(options.slow_ms);
  sim->SetPaced(options.paced);
  sim->SetLinkPath(options.link);
  if (!options.memory_file.empty() && !sim->LoadMemoryFile(options.memory_file, error)) {
    *error = "--memory: " + *error;
    return nullptr;
  }
  if (!options.log.empty() && !sim->SetLog(options.log, error)) {
    *error = "--log: " + *error;
    return nullptr;
  }
  // A PC fault in framing is told at once, not only counted.
  sim->SetReporter(
      [](const std::string& why) { std::cerr << "talvorn-panel-sim: " << why << std::endl; });
  // This prefix does not begin with "--", so main exits 1 for it.
  if (!sim->Start(error)) {
    *error = "cannot open a pseudo-terminal: " + *error;
    return nullptr;
  }
  return sim;
}

// The options stay with the simulator so reset can rebuild it as the command line made it.
struct Session {
  Options options;
  std::unique_ptr<PanelSimulator> sim;
};

// One line with every counter, the port's included, for a driving test to read in a single answer.
void PrintCounters(const PanelSimulator& sim) {
  const PortCounters c = sim.Counters();
  const PanelCounters& p = c.panel;
  std::cout << "counters polls " << p.polls << " reads " << p.reads << " writes " << p.writes
            << " blocks " << p.blocks << " blocks-stored " << p.blocks_stored << " blocks-refused "
            << p.blocks_refused << " skipped-bytes " << p.skipped_bytes << " statuses-sent "
            << p.statuses_sent << " lines-sent " << p.lines_sent << " acks-sent " << p.acks_sent
            << " ends-sent " << p.ends_sent << " reads-completed " << p.reads_completed
            << " writes-completed " << p.writes_completed << " port-writes " << c.port_writes
            << " bytes-sent " << c.bytes_sent << " bytes-received " << c.bytes_received << " plugs "
            << c.plugs << std::endl;
}

// Truncates any existing file; true when the stream was still good after the write.
bool WriteBytesTo(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The commands that let a test on another system (the Windows program under
// wine) drive the panel as an in-process test drives PanelSimulator; false
// when `cmd` is none of them.
bool RunTestCommand(Session& session, const std::string& cmd, const std::string& arg) {
  // reset destroys the object this names, so its branch uses only session.sim; every other branch
  // uses this reference.
  PanelSimulator& sim = *session.sim;
  bool flag = false;
  if (cmd == "reset") {
    session.sim.reset();  // its tty and link go before the new ones come
    std::string error;
    // Built from the stored options, so switches changed by stdin commands since the start are
    // back at their command-line values.
    session.sim = StartSimulator(session.options, &error);
    if (!session.sim) {
      std::cout << "error: " << error << std::endl;
      // No simulator is left to run, so the process ends at once with status 1, without the exit
      // dump.
      std::exit(1);
    }
    std::cout << "reset " << session.sim->SlavePath() << std::endl;
  } else if (cmd == "programming" && ParseOnOff(arg, flag)) {
    sim.SetProgramming(flag);
    std::cout << "programming " << arg << std::endl;
  } else if (cmd == "repeat-line" &&
             (arg == "off" || (ParseCount(arg) && *ParseCount(arg) < 256))) {
    sim.SetRepeatLine(arg == "off" ? kFaultOff : *ParseCount(arg));
    std::cout << cmd << " " << arg << std::endl;
  } else if (cmd == "poll-delay" && ParseCount(arg)) {
    sim.SetPollDelayMs(*ParseCount(arg));
    std::cout << cmd << " " << arg << std::endl;
  } else if (cmd == "counters") {
    PrintCounters(sim);
  } else if (cmd == "received" && !arg.empty()) {
    // Copied out, then written; the answer gives the byte count so the test can check the file.
    const std::vector<std::uint8_t> bytes = sim.ReceivedBytes();
    std::cout << (WriteBytesTo(arg, bytes) ? "received " + std::to_string(bytes.size())
                                           : "error: cannot write " + arg)
              << std::endl;
  } else if (cmd == "clear") {
    sim.ClearLogs();
    std::cout << "cleared" << std::endl;
  } else {
    // Not a test command, or one with a bad argument: RunCommand then tries its own commands and
    // at last reports the line as unknown.
    return false;
  }
  return true;
}

// One command line; returns false on quit.
bool RunCommand(Session& session, const std::string& line) {
  PanelSimulator& sim = *session.sim;
  // Only the first two words are read; more are ignored, and a missing argument leaves arg empty.
  std::istringstream in(line);
  std::string cmd, arg;
  in >> cmd >> arg;
  std::string error;
  bool flag = false;
  if (cmd.empty()) return true;
  if (cmd == "quit" || cmd == "exit") return false;
  // Tried first because reset replaces session.sim and leaves sim dangling; returning at once
  // keeps this function from touching it.
  if (RunTestCommand(session, cmd, arg)) return true;
  if (cmd == "tag") {
    // PressTag toggles the mode and gives the new one back, which is printed.
    std::cout << "mode " << (sim.PressTag() ? "programming" : "waiting") << std::endl;
  } else if (cmd == "model" && ParseModel(arg)) {
    sim.SetModel(*ParseModel(arg));
    std::cout << "model " << arg << std::endl;
  } else if (cmd == "silent" && ParseOnOff(arg, flag)) {
    sim.SetSilent(flag);
    std::cout << "silent " << arg << std::endl;
  } else if (cmd == "paced" && ParseOnOff(arg, flag)) {
    sim.SetPaced(flag);
    std::cout << "paced " << arg << std::endl;
  } else if (cmd == "slow" && ParseCount(arg)) {
    sim.SetSlowMs(*ParseCount(arg));
    std::cout << "slow " << arg << std::endl;
  } else if ((cmd == "stop-after" || cmd == "status-after") && (arg == "off" || ParseCount(arg))) {
    const int steps = arg == "off" ? kFaultOff : *ParseCount(arg);
    cmd == "stop-after" ? sim.SetStopAfter(steps) : sim.SetStatusAfter(steps);
    std::cout << cmd << " " << arg << std::endl;
  } else if (cmd == "wrong-byte" &&
             (arg == "off" ||
              (ParseCount(arg) && *ParseCount(arg) < static_cast<int>(kPanelMemorySize)))) {
    sim.SetWrongByte(arg == "off" ? kFaultOff : *ParseCount(arg));
    std::cout << cmd << " " << arg << std::endl;
  } else if (cmd == "unplug") {
    sim.Unplug();
    std::cout << "unplugged" << std::endl;
  } else if (cmd == "plug") {
    // On success the path printed is the new tty, which differs from the one before the unplug.
    if (sim.Plug(&error)) {
      std::cout << "plugged " << sim.SlavePath() << std::endl;
    } else {
      std::cout << "error: " << error << std::endl;
    }
  } else if ((cmd == "dump" || cmd == "load") && !arg.empty()) {
    const bool ok =
        cmd == "dump" ? sim.DumpMemoryFile(arg, &error) : sim.LoadMemoryFile(arg, &error);
    std::cout << (ok ? (cmd == "dump" ? "dumped " : "loaded ") + arg : "error: " + error)
              << std::endl;
  } else if (cmd == "status") {
    PrintStatus(sim);
  } else if (cmd == "help") {
    std::cout << kUsage << std::flush;
  } else {
    // Also reached by a known command with a bad or missing argument, such as "slow fast"; the
    // whole line is echoed.
    std::cout << "error: unknown command '" << line << "' (try help)" << std::endl;
  }
  return true;
}

// Commands from stdin until quit or a signal; after the end of stdin, signals only.
void CommandLoop(Session& session) {
  bool stdin_open = true;
  std::string buffer;
  for (;;) {
    // Rebuilt each pass so revents start clear; the signal pipe comes first so that it is still
    // polled after stdin closes.
    pollfd fds[2] = {{signal_pipe[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    // With stdin closed only the pipe is polled; timeout -1 waits without limit.
    if (poll(fds, stdin_open ? 2 : 1, -1) < 0) {
      // A signal can break poll with EINTR; its pipe byte is then seen on the next pass.
      if (errno == EINTR) continue;
      return;
    }
    // A signal wins over input that arrived with it.
    if (fds[0].revents) return;
    if (!stdin_open || !fds[1].revents) continue;
    char chunk[512];
    const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
    // End of stdin or a read error: stdin is dropped from the poll, and a last line with no
    // newline still runs, so "quit" at the very end quits.
    if (n <= 0) {
      stdin_open = false;
      if (!buffer.empty() && !RunCommand(session, buffer)) return;
      continue;
    }
    buffer.append(chunk, static_cast<std::size_t>(n));
    // Runs each complete line in order and keeps the partial tail; input "tag\nsta" runs tag and
    // keeps "sta" for the next read.
    for (std::size_t end; (end = buffer.find('\n')) != std::string::npos;) {
      const std::string line = buffer.substr(0, end);
      buffer.erase(0, end + 1);
      if (!RunCommand(session, line)) return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const int status = ParseArguments(argc, argv, options); status >= 0) return status;

  // The pipe exists before the handlers are set, so a signal never finds write end -1.
  if (pipe(signal_pipe) != 0) return 1;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // Writes to a closed pipe or terminal then fail with EPIPE instead of ending the process.
  signal(SIGPIPE, SIG_IGN);

  Session session{options, nullptr};
  std::string error;
  session.sim = StartSimulator(options, &error);
  if (!session.sim) {
    // Errors from --memory and --log start with "--" and count as bad arguments (status 2); a
    // terminal that cannot be opened gives 1.
    if (error.rfind("--", 0) == 0) return BadArguments(error);
    std::cerr << "talvorn-panel-sim: " << error << "\n";
    return 1;
  }
  // The first line of output, flushed by endl, so a caller waiting on it can open the panel at
  // once.
  std::cout << session.sim->Path() << std::endl;

  CommandLoop(session);

  // The memory is dumped after the simulator stops; a failed dump exits 1.
  session.sim->Stop();
  if (!options.dump_file.empty()) {
    if (!session.sim->DumpMemoryFile(options.dump_file, &error)) {
      std::cerr << "talvorn-panel-sim: " << error << "\n";
      return 1;
    }
    std::cout << "dumped " << options.dump_file << std::endl;
  }
  return 0;
}
