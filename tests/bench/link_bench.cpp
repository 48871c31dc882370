// Figures of the serial link against the panel simulator on a pseudo-terminal:
//  (a) a whole 256-line read with the simulator unpaced: per exchange, the
//      handler's turnaround (notification of the line's last piece to the next
//      MSG_READ written) and the exchange period (MSG_READ written to the next
//      MSG_READ written: both pty transits, the panel and the handler);
//  (b) a whole read through the program's own command (the "Citeste" button),
//      the simulator paced at 9600 baud both ways, against the wire time: 257
//      requests of 5 bytes, 256 lines of 34 and the end message, 10.41 s;
//  (c) CPU time of the program's thread while it polls an idle panel for 30 s;
//  (d) a whole erase with the simulator unpaced: the handler's turnaround per
//      acknowledgement and the whole write;
//  (e) a whole send of a loaded file through the program's own commands
//      ("Incarca", "Trimite"), paced both ways, against the wire time: 256
//      blocks of 35, MSG_WRITE, 255 acknowledgements and the end message, 10.67 s;
//  (f) the same send with the backup read before it and the read-back after it,
//      three transfers chained by the program, paced both ways, against 3.05 x the
//      send's wire time (32.54 s; the three wire times add up to 31.49 s), and the
//      handler's time at each switch from one transfer to the next (the backup
//      file written and the next transfer's opening bytes sent).
//  (g) talvorn-mss read, the whole program from its start to its exit, paced
//      both ways, against the read's wire time, with discovery and with --port;
//  (h) talvorn-mss send with its read-back, the same way, against the wire
//      time of a send and a read;
//  (i) "Citeste" with "Citire de control" (two reads, compared), paced both
//      ways, against one read through "Citeste";
//  (j) 50 reads through "Citeste", simulator unpaced, each pressed at a random
//      moment within 60 ms after a watchdog poll went out whose answer the
//      simulator delays by 30 ms: how many failed, how many waited for the
//      poll's answer, and the median read with and without that wait.
// Prints figures only.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "tools/panel_sim/panel_sim.h"
#include "transfer/link_record.h"
#include "transfer/receive.h"
#include "ui/talvorn_ui.h"

namespace {

using namespace panel_sim;

using Clock = std::chrono::steady_clock;

struct Exchange {
  Clock::time_point notified;  // the callback began: the line's last piece has arrived
  Clock::time_point answered;  // MSG_READ written
};

std::vector<Exchange> g_exchanges;
std::vector<Exchange> g_switches;  // one transfer of a job ended and the next began
QEventLoop* g_loop = nullptr;

// receiveCB with a stopwatch around it.
void TimedReceiveCB(int port, int mask, void* data) {
  const Clock::time_point begin = Clock::now();
  const int lines = Link().State().block_count;
  const std::uint8_t mode = Link().State().transfer_mode;
  receiveCB(port, mask, data);
  if (Link().State().block_count > lines) g_exchanges.push_back({begin, Clock::now()});
  if (mode != TRANSFER_IDLE && Link().State().transfer_active &&
      Link().State().transfer_mode != mode)
    g_switches.push_back({begin, Clock::now()});
  if (!Link().State().transfer_active && g_loop) g_loop->quit();
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void PrintSpread(const char* what, std::vector<double> values) {
  if (values.empty()) return;
  std::sort(values.begin(), values.end());
  std::printf("  %-34s median %8.3f ms   worst %8.3f ms   (%zu)\n", what, values[values.size() / 2],
              values.back(), values.size());
}

// One whole read, started as the read command starts it. Returns its duration
// in seconds, or a negative value when it did not complete within the limit.
double TimedRead(PanelSimulator& sim, bool paced) {
  sim.SetPaced(paced);
  g_exchanges.clear();
  InstallComCallback(Link().State().com_port, LWRS_RXFLAG, 1, '\n', TimedReceiveCB, nullptr);
  QEventLoop loop;
  g_loop = &loop;
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  const Clock::time_point start = Clock::now();
  const bool started = Link().StartRead();
  if (started) loop.exec();
  g_loop = nullptr;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const bool complete =
      started && !Link().State().transfer_active && sim.Counters().panel.reads_completed > 0;
  InstallComCallback(Link().State().com_port, LWRS_RXFLAG, 1, '\n', receiveCB, nullptr);
  return complete ? seconds : -1;
}

// A whole erase, started as the erase command starts it.
double TimedErase(PanelSimulator& sim) {
  sim.SetPaced(false);
  g_exchanges.clear();
  InstallComCallback(Link().State().com_port, LWRS_RXFLAG, 1, '\n', TimedReceiveCB, nullptr);
  QEventLoop loop;
  g_loop = &loop;
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  const int completed = sim.Counters().panel.writes_completed;
  const Clock::time_point start = Clock::now();
  const bool started = Link().StartWrite(true);
  if (started) loop.exec();
  g_loop = nullptr;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const bool complete = started && !Link().State().transfer_active &&
                        sim.Counters().panel.writes_completed > completed;
  InstallComCallback(Link().State().com_port, LWRS_RXFLAG, 1, '\n', receiveCB, nullptr);
  return complete ? seconds : -1;
}

// Presses a button of the main window and waits for the transfer it starts to
// end. Returns its duration in seconds, or a negative value when it did not
// end within a minute.
double TimedCommand(int control, const std::function<void()>& after_press = {}) {
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (!Link().State().transfer_active) loop.quit();
  });
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  const Clock::time_point start = Clock::now();
  DispatchCtrlEvent(main_panel, control, EVENT_COMMIT, 0, 0);
  if (after_press) after_press();
  check.start(1);
  loop.exec();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return Link().State().transfer_active ? -1 : seconds;
}

// Bytes on the wire at 9600 baud, 10 bits a byte.
double WireSeconds(int bytes) { return bytes * 10.0 / 9600; }

// The whole transfer against the wire time, and the share of it that the
// program's handler took (the rest is the pseudo-terminal and the simulator).
void PrintAgainstWire(const char* what, double seconds, double wire) {
  if (seconds < 0) {
    std::printf("  %s did not complete\n", what);
    return;
  }
  std::printf("  %s %.3f s, wire time %.3f s, ratio %.4f (%+.2f%%)\n", what, seconds, wire,
              seconds / wire, 100 * (seconds / wire - 1));
  double handler = 0;
  std::vector<double> turnaround;
  for (const Exchange& e : g_exchanges) {
    handler += std::chrono::duration<double>(e.answered - e.notified).count();
    turnaround.push_back(Ms(e.answered - e.notified));
  }
  PrintSpread("handler turnaround", turnaround);
  std::printf("  the handler's own time in all: %.3f s (%.2f%% of the wire time)\n", handler,
              100 * handler / wire);
}

// Runs talvorn-mss with the adapter at the simulator; its duration in seconds,
// or a negative value when it did not exit with status 0.
double TimedTool(const std::string& adapter, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), TALVORN_MSS);
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  setenv("TALVORN_ADAPTER_TTY", adapter.c_str(), 1);
  const Clock::time_point start = Clock::now();
  pid_t pid = -1;
  if (posix_spawn(&pid, TALVORN_MSS, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = -1;
  waitpid(pid, &status, 0);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

void PrintToolAgainstWire(const char* what, double seconds, double wire, double allowed) {
  if (seconds < 0) {
    std::printf("  %s did not complete\n", what);
    return;
  }
  std::printf("  %s %.3f s, wire time %.3f s, ratio %.4f (allowed %.3f)\n", what, seconds, wire,
              seconds / wire, allowed);
}

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir folder;
  setenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit().constData(), 1);
  setenv("XDG_DATA_HOME", folder.path().toLocal8Bit().constData(), 1);  // the backups
  QApplication app(argc, argv);

  PanelSimulator sim;
  sim.SetLinkPath(folder.filePath("adapter").toStdString());
  PanelMemory memory{};
  for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<std::uint8_t>(i * 37);
  sim.LoadMemory(memory);
  sim.SetProgramming(true);
  if (!sim.Start()) {
    std::fprintf(stderr, "link_bench: the panel simulator could not start\n");
    return 1;
  }
  setenv("TALVORN_ADAPTER_TTY", sim.Path().c_str(), 1);
  if (!StartUp(argc, argv) || Link().State().com_port < 1) {
    std::fprintf(stderr, "link_bench: start-up found no adapter\n");
    return 1;
  }
  // Let the first poll be answered; the window's timer runs as in the program.
  QEventLoop settle;
  QTimer::singleShot(1500, &settle, &QEventLoop::quit);
  settle.exec();

  std::printf("(a) read of 256 lines, simulator unpaced\n");
  const double unpaced = TimedRead(sim, false);
  std::vector<double> turnaround, period;
  for (std::size_t i = 0; i < g_exchanges.size(); ++i) {
    turnaround.push_back(Ms(g_exchanges[i].answered - g_exchanges[i].notified));
    if (i > 0) period.push_back(Ms(g_exchanges[i].answered - g_exchanges[i - 1].answered));
  }
  PrintSpread("handler turnaround", turnaround);
  PrintSpread("exchange period", period);
  std::printf("  whole read                          %8.3f s%s\n", unpaced,
              unpaced < 0 ? " (did not complete)" : "");

  std::printf("(b) read through \"Citeste\", simulator paced at 9600 baud both ways\n");
  SetCtrlVal(main_panel, ui::panel::CONFIRM_READ, 0);  // one read
  sim.SetPaced(true);
  g_exchanges.clear();
  InstallComCallback(Link().State().com_port, LWRS_RXFLAG, 1, '\n', TimedReceiveCB, nullptr);
  const double read = TimedCommand(ui::panel::READ_DB);
  PrintAgainstWire("whole read", read, WireSeconds(257 * 5 + 256 * 34 + 5));
  InstallComCallback(Link().State().com_port, LWRS_RXFLAG, 1, '\n', receiveCB, nullptr);

  std::printf("(d) erase of 256 blocks, simulator unpaced\n");
  const double erase = TimedErase(sim);
  std::vector<double> ack_turnaround;
  for (const Exchange& e : g_exchanges) ack_turnaround.push_back(Ms(e.answered - e.notified));
  PrintSpread("handler turnaround", ack_turnaround);
  std::printf("  whole erase                         %8.3f s%s\n", erase,
              erase < 0 ? " (did not complete)" : "");

  std::printf(
      "(e) send through \"Incarca\" and \"Trimite\", simulator paced at 9600 baud both ways\n");
  const std::string file = folder.filePath("send.mss").toStdString();
  const std::vector<std::uint8_t> bytes = EncodeMemoryMss(MODEL_MORVANE, memory);
  WriteFileAtomically(file, bytes.data(), bytes.size());
  SetDialogResponder([&](const DialogRequest&) { return DialogAnswer{1, file}; });
  DispatchCtrlEvent(main_panel, ui::panel::LOAD_DB, EVENT_COMMIT, 0, 0);
  SetDialogResponder({});
  sim.LoadMemory(PanelMemory{});
  sim.SetPaced(true);
  g_exchanges.clear();
  // The bare send: no backup before it, no read-back after it.
  SetCtrlVal(main_panel, ui::panel::BACKUP_FIRST, 0);
  SetCtrlVal(main_panel, ui::panel::VERIFY_AFTER, 0);
  // The send command installs the plain handler; the stopwatch goes back around it.
  const double send = TimedCommand(ui::panel::SEND_DB, [] {
    InstallComCallback(Link().State().com_port, LWRS_RXFLAG, 1, '\n', TimedReceiveCB, nullptr);
  });
  PrintAgainstWire("whole send", send, WireSeconds(256 * 35 + 5 + 255 * 5 + 5));
  if (sim.Memory() != memory) std::printf("  (the panel does not hold the file's image)\n");
  InstallComCallback(Link().State().com_port, LWRS_RXFLAG, 1, '\n', receiveCB, nullptr);

  std::printf(
      "(f) send with backup and read-back through \"Trimite\", paced at 9600 baud both ways\n");
  SetDialogResponder([&](const DialogRequest&) { return DialogAnswer{1, file}; });
  DispatchCtrlEvent(main_panel, ui::panel::LOAD_DB, EVENT_COMMIT, 0, 0);
  SetDialogResponder({});
  SetCtrlVal(main_panel, ui::panel::BACKUP_FIRST, 1);
  SetCtrlVal(main_panel, ui::panel::VERIFY_AFTER, 1);
  sim.LoadMemory(PanelMemory{});
  g_exchanges.clear();
  g_switches.clear();
  InstallComCallback(Link().State().com_port, LWRS_RXFLAG, 1, '\n', TimedReceiveCB, nullptr);
  const double chained = TimedCommand(ui::panel::SEND_DB);
  const double send_wire = WireSeconds(256 * 35 + 5 + 255 * 5 + 5);
  const double read_wire = WireSeconds(257 * 5 + 256 * 34 + 5);
  if (chained < 0) {
    std::printf("  did not complete\n");
  } else {
    std::printf(
        "  whole job %.3f s = %.3f x the send's wire time %.3f s (limit 3.05 x = %.3f s);\n"
        "  the three transfers' wire time %.3f s, ratio %.4f (%+.2f%%)\n",
        chained, chained / send_wire, send_wire, 3.05 * send_wire, send_wire + 2 * read_wire,
        chained / (send_wire + 2 * read_wire), 100 * (chained / (send_wire + 2 * read_wire) - 1));
  }
  std::vector<double> switches;
  for (const Exchange& e : g_switches) switches.push_back(Ms(e.answered - e.notified));
  PrintSpread("switch to the next transfer", switches);
  if (sim.Memory() != memory) std::printf("  (the panel does not hold the file's image)\n");
  InstallComCallback(Link().State().com_port, LWRS_RXFLAG, 1, '\n', receiveCB, nullptr);

  std::printf(
      "(i) read through \"Citeste\" with \"Citire de control\", paced at 9600 baud both ways\n");
  SetCtrlVal(main_panel, ui::panel::CONFIRM_READ, 1);
  sim.SetPaced(true);
  const double confirmed = TimedCommand(ui::panel::READ_DB);
  if (confirmed < 0 || read < 0)
    std::printf("  did not complete\n");
  else
    std::printf("  two reads compared %.3f s = %.4f x one read through \"Citeste\" (%.3f s)\n",
                confirmed, confirmed / read, read);

  std::printf(
      "(j) 50 reads pressed at random moments after a poll, its answer delayed 30 ms, unpaced\n");
  SetCtrlVal(main_panel, ui::panel::CONFIRM_READ, 0);
  sim.SetPaced(false);
  sim.SetPollDelayMs(30);
  std::mt19937 random(2207);
  std::uniform_int_distribution<int> moment(0, 60);
  std::vector<double> waited, straight;
  int failed = 0;
  for (int n = 0; n < 50; ++n) {
    // The window's own timer polls once a second: wait for the next poll to go out.
    const int polls_before = sim.Counters().panel.polls;
    QEventLoop poll_out;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
      if (sim.Counters().panel.polls > polls_before) poll_out.quit();
    });
    check.start(1);
    QTimer::singleShot(3000, &poll_out, &QEventLoop::quit);
    poll_out.exec();
    check.stop();
    QEventLoop pause;
    QTimer::singleShot(moment(random), &pause, &QEventLoop::quit);
    pause.exec();
    const bool outstanding = Link().State().awaiting_reply;
    const int completed = sim.Counters().panel.reads_completed;
    const double seconds = TimedCommand(ui::panel::READ_DB);
    int save_dimmed = 1;
    GetCtrlAttribute(main_panel, ui::panel::SAVE_DB, ATTR_DIMMED, &save_dimmed);
    if (seconds < 0 || sim.Counters().panel.reads_completed != completed + 1 || save_dimmed) {
      ++failed;
      continue;
    }
    (outstanding ? waited : straight).push_back(seconds * 1000);
  }
  sim.SetPollDelayMs(0);
  std::printf("  %d of 50 failed; %zu pressed while a poll was outstanding\n", failed,
              waited.size());
  PrintSpread("read that waited for the poll", waited);
  PrintSpread("read with no poll outstanding", straight);

  std::printf("(c) idle polling for 30 s\n");
  sim.SetPaced(false);
  const int polls = sim.Counters().panel.polls;
  const double thread0 = CpuSeconds(RUSAGE_THREAD), process0 = CpuSeconds(RUSAGE_SELF);
  const Clock::time_point start = Clock::now();
  QEventLoop idle;
  QTimer::singleShot(30000, &idle, &QEventLoop::quit);
  idle.exec();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const double thread = CpuSeconds(RUSAGE_THREAD) - thread0;
  const double process = CpuSeconds(RUSAGE_SELF) - process0;
  std::printf(
      "  %.1f s, %d polls; program thread CPU %.3f s (%.3f%%), whole process with the simulator "
      "%.3f s\n",
      elapsed, sim.Counters().panel.polls - polls, thread, 100 * thread / elapsed, process);

  // The program lets go of the port, as the window program must before talvorn-mss can use it.
  ShutDown();
  sim.SetPaced(true);
  std::printf("(g) talvorn-mss read, simulator paced at 9600 baud both ways\n");
  const std::string read_file = folder.filePath("tool-read.mss").toStdString();
  PrintToolAgainstWire("whole command", TimedTool(sim.Path(), {"read", "-o", read_file}), read_wire,
                       1.02);
  // Discovery lists every tty of the system through udev; a given port skips it.
  PrintToolAgainstWire("with --port    ",
                       TimedTool(sim.Path(), {"read", "-o", read_file, "--port", sim.Path()}),
                       read_wire, 1.02);
  std::printf("(h) talvorn-mss send with its read-back, simulator paced at 9600 baud both ways\n");
  sim.LoadMemory(PanelMemory{});
  // Two transfers within 2.05 times one: 1.025 times their two wire times together.
  PrintToolAgainstWire("whole command", TimedTool(sim.Path(), {"send", file}),
                       send_wire + read_wire, 1.025);
  if (sim.Memory() != memory) std::printf("  (the panel does not hold the file's image)\n");
  sim.Stop();
  return 0;
}
