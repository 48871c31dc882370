// The panel link of talvorn-mss on the platform's serial ports: the program's
// own PanelLink starts each transfer, serves each chunk and runs the reply
// countdown, so a panel that leaves a step unanswered past the third tick
// abandons the transfer here as in the program.
#include "tools/mss/panel_transfer.h"

#include <algorithm>

#include "db/mss_file.h"
#include "link/adapter_choice.h"
#include "link/panel_port.h"
#include "link/port_diagnosis.h"
#include "platform/platform.h"

namespace {

constexpr int kGivenTtyPort = 1;  // the port number of a tty given with --port
constexpr const char* kFailed = "Comunicatia a esuat";

}  // namespace

PanelTransfer::PanelTransfer() { link_.AllocateReceiveBuffer(); }

PanelTransfer::~PanelTransfer() {
  if (ticker_ > 0) StopTicker(ticker_);
  link_.ClosePort();
}

StepResult PanelTransfer::Connect(const std::string& tty) {
  // The main window's diagnosis in the tool's words (who holds the port,
  // which group to join), then each path tried and the system's reason.
  std::string system;
  const auto open = [&system](int port) {
    const int opened = OpenPanelPort(port);
    if (opened != PLAT_OK)
      system += "\n" + ComPortDevice(port) + ": the port cannot be opened: " + LastComErrorText();
    return opened;
  };
  int port = kGivenTtyPort;
  if (tty.empty()) {
    // Each listed adapter in turn, as the window tries them.
    const AdapterChoice choice = OpenAdapterPort(open, Language::ENGLISH);
    if (choice.port < 1) return {StepEnd::FAILED, choice.status + system};
    port = choice.port;
  } else {
    SetComPortDevice(port, tty);
    if (const int opened = open(port); opened != PLAT_OK) {
      const std::string why =
          PortProblemText(GatherPortFacts(ComPortDevice(port), opened), Language::ENGLISH);
      return {StepEnd::FAILED, why.empty() ? system.substr(1) : why + system};
    }
  }
  device_ = ComPortDevice(port);
  link_.UsePort(port);
  // Whatever waited on the line before the port was ours is no answer of this panel.
  FlushInQ(port);
  InstallComCallback(port, LWRS_RXFLAG, 1, '\n', OnNotification, this);
  InstallInterruptCallback(OnInterrupt, this);
  ticker_ = StartTicker(1.0, OnTick, this);
  polling_ = true;
  if (!link_.Poll()) return {StepEnd::FAILED, kFailed};
  return Run();
}

std::string PanelTransfer::StatusLine() const {
  if (Model() == MODEL_NONE) return kNoPanelText;
  return StatusText(PanelStatus{Model(), Programming()});
}

// The main window's own rule (job_rules.h): a transfer starts only against a
// panel that has answered on this port and whose last status said programming
// mode; the model of a file to send is the command's to check (--force).
std::string PanelTransfer::NotReady(PanelCommand command) const {
  const std::optional<Refusal> refusal = NotReadyRefusal(command, link_.State());
  return refusal ? refusal->text : "";
}

ReadResult PanelTransfer::Read(const std::string& phase) {
  if (const std::string why = NotReady(PanelCommand::READ); !why.empty())
    return {{StepEnd::REFUSED, why}, {}};
  phase_ = phase;
  ReadResult result;
  if (!link_.StartRead()) return {{StepEnd::FAILED, kFailed}, {}};
  result.step = Run();
  if (result.step.ok()) result.file = SavedFileBytes(Model(), link_.State().receive_buffer.get());
  return result;
}

StepResult PanelTransfer::Send(std::span<const std::uint8_t> file, const std::string& phase) {
  link_.LoadSendData(file, LoadedFile{});
  return StartWrite(phase, false);
}

StepResult PanelTransfer::Erase(const std::string& phase) { return StartWrite(phase, true); }

StepResult PanelTransfer::StartWrite(const std::string& phase, bool erase) {
  const PanelCommand command = erase ? PanelCommand::ERASE : PanelCommand::SEND;
  if (const std::string why = NotReady(command); !why.empty()) return {StepEnd::REFUSED, why};
  phase_ = phase;
  if (!link_.StartWrite(erase)) return {StepEnd::FAILED, kFailed};
  return Run();
}

StepResult PanelTransfer::Run() {
  result_ = {};
  running_ = true;
  RunUserInterface();
  running_ = false;
  // A step that ended without its transfer's end leaves nothing running.
  link_.EndTransfer();
  return result_;
}

void PanelTransfer::Finish(StepEnd end, const std::string& reason) {
  if (!running_) return;
  running_ = false;
  result_ = {end, reason};
  QuitUserInterface(0);
}

void PanelTransfer::OnNotification(int, int, void* self) {
  static_cast<PanelTransfer*>(self)->Serve();
}

void PanelTransfer::Serve() {
  const LinkState& link = link_.State();
  const bool transfer = link.transfer_active;
  const int lines = link.block_count;
  const ServedChunk served = link_.ServeWaiting();
  if (!served.written) return Finish(StepEnd::FAILED, kFailed);
  const ReceiveOutcome& out = served.outcome;
  if (out.show_progress && progress_ && link.block_count != lines)
    progress_(phase_, link.block_count);
  if (polling_ && out.status_text) {
    polling_ = false;
    return Finish(StepEnd::DONE);
  }
  if (out.line_form_lost) return Finish(StepEnd::FAILED, kLineFormLostText);
  // A read ends only with its 256 lines; a write when the panel says it took them.
  if (transfer && out.transfer_ended) {
    // A write's last line is counted when the panel says it took it.
    if (progress_ && lines < static_cast<int>(kImageLines))
      progress_(phase_, static_cast<int>(kImageLines));
    Finish(StepEnd::DONE);
  }
}

void PanelTransfer::OnTick(void* self) {
  auto* t = static_cast<PanelTransfer*>(self);
  if (!t->running_) return;
  if (t->polling_) {
    // The poll of the last tick got no status message.
    if (t->link_.State().awaiting_reply) t->Finish(StepEnd::FAILED, kNoPanelText);
    return;
  }
  if (t->link_.ReplyTimeUp()) t->Finish(StepEnd::FAILED, kFailed);
}

void PanelTransfer::OnInterrupt(void* self) {
  static_cast<PanelTransfer*>(self)->Finish(StepEnd::INTERRUPTED);
}

ImageDifference ImageLinesDiffer(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  return CompareImages(ImageOfLineForm(a.subspan(kMssHeaderLength)),
                       ImageOfLineForm(b.subspan(kMssHeaderLength)));
}
