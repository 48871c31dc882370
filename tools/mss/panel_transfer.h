#pragma once
// The panel's side of talvorn-mss: the adapter found as the program finds it
// (link/ftdi_comms.h, TALVORN_ADAPTER_TTY first) or a tty given by the user,
// the port opened with the program's settings on the platform's serial ports,
// and each transfer driven by a PanelLink of the tool's own, the same owner
// of a link that the main window's program holds one of. Runs the platform's
// event loop until a step ends; one panel link a process.
//
//   PanelTransfer::Connect     open the port, discard what waits, poll: the panel's model and mode
//   PanelTransfer::Read        the panel's memory as the .mss file "Salveaza in P.C." writes
//   PanelTransfer::Send        a .mss file's 256 lines into the panel, as "Trimite"
//   PanelTransfer::Erase       the erase image into the panel, as "Sterge memorie"
//   ImageLinesDiffer           how many of the 256 image lines of two databases differ

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "protocol/image_compare.h"
#include "transfer/job_rules.h"
#include "transfer/panel_link.h"

// How a step ended. REFUSED (nothing was sent) and FAILED carry a one-line
// reason in the program's words.
enum class StepEnd { DONE, REFUSED, FAILED, INTERRUPTED };

struct StepResult {
  StepEnd end = StepEnd::DONE;
  std::string reason;  // REFUSED, FAILED: why
  bool ok() const { return end == StepEnd::DONE; }
};

struct ReadResult {
  StepResult step;
  std::vector<std::uint8_t> file;  // DONE: the 8710 bytes of the .mss file
};

class PanelTransfer {
 public:
  // Told of every whole line a transfer has moved (phase as given to the step).
  using Progress = std::function<void(const std::string& phase, int lines)>;

  PanelTransfer();
  ~PanelTransfer();  // closes the port
  PanelTransfer(const PanelTransfer&) = delete;
  PanelTransfer& operator=(const PanelTransfer&) = delete;

  void SetProgress(Progress progress) { progress_ = std::move(progress); }

  // Opens `tty`, or without one the adapter that discovery finds, and polls the
  // panel. FAILED: no adapter, a port that cannot be opened (the status line's
  // reason: access, group, busy, brltty) or a panel that does not answer.
  StepResult Connect(const std::string& tty);
  std::string Device() const { return device_; }
  PanelModel Model() const { return link_.State().panel_model; }
  bool Programming() const { return link_.State().programming_mode; }
  // The panel's status line text ("Panou Bloc Morvane : Mod Programare").
  std::string StatusLine() const;

  // Each refuses (REFUSED, the main window's refusal text) unless the panel's
  // last status said programming mode.
  ReadResult Read(const std::string& phase);
  // `file` must hold a header and 256 whole lines (LoadRefusalText).
  StepResult Send(std::span<const std::uint8_t> file, const std::string& phase);
  StepResult Erase(const std::string& phase);

 private:
  static void OnNotification(int port, int mask, void* self);
  static void OnTick(void* self);
  static void OnInterrupt(void* self);
  void Serve();
  StepResult Run();
  void Finish(StepEnd end, const std::string& reason = "");
  StepResult StartWrite(const std::string& phase, bool erase);
  std::string NotReady(PanelCommand command) const;

  PanelLink link_;
  int ticker_ = 0;
  std::string device_;
  std::string phase_;
  bool polling_ = false;  // waiting for the answer to the first poll
  bool running_ = false;  // a step runs the event loop
  StepResult result_;
  Progress progress_;
};

// Compares the 8192 image bytes of two .mss files of at least 8709 bytes each
// (the trailing byte, which a send does not carry, is not compared).
ImageDifference ImageLinesDiffer(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);
