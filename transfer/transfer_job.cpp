// Transfer jobs on the program's link: each transfer's opening bytes, the
// chaining of the phases inside the receive handler's callback (the next
// transfer starts as soon as the previous one ends), the backup file, the
// read-back's comparison and the history. What happens is told to the
// presenter as it happens (job_presenter.cpp shows it in the main window);
// nothing here touches a window. The decisions are in transfer_job_rules.cpp.
#include "transfer/transfer_job.h"

#include <algorithm>

#include "transfer/history.h"
#include "transfer/link_record.h"
#include "transfer/transfer_files.h"
#include "ui/file_errors.h"

// The job's own access to the record that the program's link keeps of it.
struct JobSteps {
  static TransferJob& Job() { return Link().job_; }
  static void TellEnded() {
    if (Link().job_ended_) Link().job_ended_();
  }
};

namespace {

// The program installs the main window's (app/callbacks.cpp).
JobPresenter g_presenter = nullptr;

// The job's line as last told, the unrecorded history note included.
std::string g_line;

void Tell(JobEvent::Kind kind, std::string text = "", const char* title = "") {
  if (g_presenter) g_presenter({kind, title, std::move(text)});
}

void Box(const char* title, const std::string& text) { Tell(JobEvent::Kind::BOX, text, title); }

void SetLine(const std::string& text) {
  g_line = text;
  Tell(JobEvent::Kind::LINE, text);
}

// The program's one link, read, and the job on it.
const LinkState& State() { return Link().State(); }
TransferJob& Job() { return JobSteps::Job(); }

Phase Current() { return Job().phases[Job().at]; }

// No transfer starts until the panel answers again; the status line says so.
void GiveUp() {
  Link().Abandon();
  Tell(JobEvent::Kind::GIVEN_UP);
}

// What the history says of the job that ends now, written before its end is
// shown (a box, then the job's line): the next backup of a panel left half
// written is marked by it. Stopped or failed in the write, the lines the
// panel acknowledged. A history that cannot be written is said on the job's line.
std::string g_unrecorded;

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The phase as the history file names it (its documented words): the
// backup's confirming read is part of the backup.
const char* PhaseWord(Phase phase) {
  switch (phase) {
    case Phase::READ: return "read";
    case Phase::CONFIRM: return "confirm";
    case Phase::BACKUP:
    case Phase::BACKUP_CONFIRM: return "backup";
    case Phase::WRITE: return "write";
    case Phase::VERIFY: return "verify";
  }
  return "";
}

void Record(HistoryOutcome outcome, const std::string& reason = "") {
  HistoryEntry& e = Job().note;
  const bool confirmed =
      std::find(Job().phases.begin(), Job().phases.end(), Phase::CONFIRM) != Job().phases.end();
  e.time = HistoryTimeText(std::time(nullptr));
  if (Job().command == PanelCommand::READ)
    e.command = confirmed ? HistoryCommand::CONFIRMED_READ : HistoryCommand::READ;
  else if (Job().command == PanelCommand::ERASE)
    e.command = HistoryCommand::ERASE;
  else if (e.command != HistoryCommand::RESTORE)
    e.command = HistoryCommand::SEND;
  e.program = HistoryProgram::WINDOW;
  e.model = State().panel_model;
  e.file = Job().command == PanelCommand::SEND ? State().loaded.path : "";
  e.backup = Job().backup_path;
  e.outcome = outcome;
  // Complete, the job has gone past its last phase: that one says whether it was checked.
  e.verified = outcome == HistoryOutcome::COMPLETE &&
               (Job().phases.back() == Phase::VERIFY || Job().phases.back() == Phase::CONFIRM);
  e.phase = outcome == HistoryOutcome::COMPLETE ? "" : PhaseWord(Current());
  e.lines = e.phase == "write" ? State().block_count : -1;
  e.reason = reason;
  g_unrecorded = RecordInHistory(e);
}

void EndJob(const std::string& line) {
  Job().running = false;
  g_line =
      g_unrecorded.empty() ? line : line + " (istoricul nu a fost scris: " + g_unrecorded + ")";
  g_unrecorded.clear();
  Tell(JobEvent::Kind::ENDED, g_line);
  JobSteps::TellEnded();
}

bool StartRead() {
  if (!Link().StartRead()) return false;
  // Until this read completes, what the receive buffer holds may be part of
  // two reads: it is not offered for saving.
  Tell(JobEvent::Kind::READ_STARTED);
  return true;
}

// The erase image or the loaded file, behind its header. The port's
// notification stays receiveCB, installed when the port was opened: installing
// it again with another notify count would change nothing here.
bool StartWrite() { return Link().StartWrite(Job().command == PanelCommand::ERASE); }

// The next transfer of the job, after whatever the panel sent before it.
bool StartPhase() {
  SetLine(ActivityText(Current(), Job().command, 0));
  return IsRead(Current()) ? StartRead() : StartWrite();
}

// The panel's memory as the backup read brought it, written whole or not at
// all into the backup folder under a name claimed as it is written (never
// another program's backup of the same second). False, with the "Eroare" box,
// when it cannot be.
bool SaveBackup() {
  const std::vector<std::uint8_t> file =
      SavedFileBytes(State().panel_model, State().receive_buffer.get());
  // Named by the building it is of (WriteBackup reads the address line from
  // the bytes), and marked when the history knows that panel was left half
  // written: its newest backup is then no database to put back.
  Job().note.partial = BackupIsPartial(State().panel_model, file);
  if (Job().command == PanelCommand::ERASE) Job().note.address = AddressLineOfFile(file);
  const BackupWritten written = WriteBackup(State().panel_model, file, Job().note.partial);
  if (!written.ok()) {
    const std::string error = FileErrorText(FileAccess::Write, written.path, written.error);
    Record(HistoryOutcome::FAILED, FirstLine(error));
    Box("Eroare", BackupFailedText(Job().command, error));
    EndJob(EndedText(Phase::BACKUP, Job().command, false, 0));
    return false;
  }
  Job().backup_path = written.path;
  return true;
}

// The confirming read against the first; false, with the "Eroare" box and
// nothing offered, when they differ.
bool Confirmed() {
  const ImageDifference difference = CompareImages(
      Job().first_read, ImageOfLineForm({State().receive_buffer.get(), kLineFormLength}));
  if (difference.lines == 0) return true;
  Record(HistoryOutcome::FAILED, FirstLine(ConfirmDifferingText(difference)));
  Box("Eroare", ConfirmDifferenceText(difference));
  EndJob(ConfirmDifferingText(difference));
  return false;
}

// The backup's second read against its first; false, with the "Eroare" box,
// nothing saved and nothing written, when they differ.
bool BackupConfirmed() {
  const ImageDifference difference = CompareImages(
      Job().first_read, ImageOfLineForm({State().receive_buffer.get(), kLineFormLength}));
  if (difference.lines == 0) return true;
  Box("Eroare", BackupConfirmDifferenceText(Job().command, difference));
  EndJob(BackupConfirmDifferingText(difference));
  return false;
}

// The read-back against the image that was sent; false, with the "Eroare"
// box, when they differ.
bool Verified() {
  const ImageDifference difference = CompareImages(
      Job().written_image, ImageOfLineForm({State().receive_buffer.get(), kLineFormLength}));
  if (difference.lines == 0) return true;
  Record(HistoryOutcome::FAILED, FirstLine(DifferingText(difference, "")));
  Box("Eroare", DifferenceText(difference, Job().backup_path));
  EndJob(DifferingText(difference, Job().backup_path));
  return false;
}

void EndAbandoned(bool stopped, int lines) {
  const Phase phase = Current();
  GiveUp();
  EndJob(EndedText(phase, Job().command, stopped, lines, Job().backup_path));
}

// The job's first transfer, once no poll is on its way. False, with the
// "Panou neconectat" box and nothing started, when the adapter is gone.
bool StartFirstPhase() {
  if (StartPhase()) {
    if (!Job().running) {
      Job().running = true;
      Tell(JobEvent::Kind::STARTED);
    }
    return true;
  }
  GiveUp();
  if (Job().running) EndJob("");
  SetLine("");
  Box("Atentie", kNoPanelText);
  return false;
}

}  // namespace

bool JobRunning() { return Job().running; }

bool AwaitingPoll() { return Job().running && Job().awaiting_poll; }

void StartAwaitedTransfer() {
  if (!AwaitingPoll()) return;
  Job().awaiting_poll = false;
  // The answer may say that the panel has left programming mode meanwhile.
  if (const std::optional<Refusal> refusal = RefusalOf(Job().command, State())) {
    Link().EndTransfer();
    EndJob("");
    Box(refusal->title, refusal->text);
    return;
  }
  StartFirstPhase();
}

void SetJobPresenter(JobPresenter presenter) { g_presenter = presenter; }

bool StartJob(PanelCommand command, TransferChecks checks,
              std::optional<HistoryCommand> recorded_as) {
  Job() = TransferJob{};
  Job().command = command;
  if (recorded_as) Job().note.command = *recorded_as;
  Job().phases = PhasesOf(command, checks);
  if (command == PanelCommand::SEND) {
    const std::span<const std::uint8_t> file = State().send_buffer;
    Job().note.address = AddressLineOfFile(file);
    Job().written_image = ImageOfLineForm(file.subspan(std::min(file.size(), kMessageLength)));
  }
  if (State().awaiting_reply) {
    // The answer to the watchdog's last poll is still on its way: flushed now,
    // it could come just after the flush and be taken for the panel's first
    // answer to the transfer. No further poll goes out meanwhile.
    Job().awaiting_poll = true;
    Job().running = true;
    Link().HoldForJob();
    Tell(JobEvent::Kind::STARTED);
    SetLine(ActivityText(Current(), command, 0));
    return true;
  }
  return StartFirstPhase();
}

void OnTransferEnded(bool line_form_lost) {
  if (!Job().running) return;
  const Phase phase = Current();
  if (line_form_lost) {
    Record(HistoryOutcome::FAILED, FirstLine(LineFormLostText(phase)));
    Box("Eroare", LineFormLostText(phase, Job().backup_path));
    EndJob(EndedText(phase, Job().command, false, 0, Job().backup_path));
    return;
  }
  const bool confirmed_next =
      Job().at + 1 < Job().phases.size() && (Job().phases[Job().at + 1] == Phase::CONFIRM ||
                                             Job().phases[Job().at + 1] == Phase::BACKUP_CONFIRM);
  if (confirmed_next)
    Job().first_read = ImageOfLineForm({State().receive_buffer.get(), kLineFormLength});
  if (phase == Phase::CONFIRM && !Confirmed()) return;
  if (phase == Phase::BACKUP_CONFIRM && !BackupConfirmed()) return;
  if (Job().command == PanelCommand::READ && Job().at + 1 == Job().phases.size()) {
    Job().note.address =
        AddressLineOfFile(SavedFileBytes(State().panel_model, State().receive_buffer.get()));
    Record(HistoryOutcome::COMPLETE);
    EndJob(DoneText(PanelCommand::READ, phase == Phase::CONFIRM, ""));
    Tell(JobEvent::Kind::READ_OFFERED);
    return;
  }
  // The backup is saved once its last read is in.
  const bool backup_read =
      phase == Phase::BACKUP_CONFIRM || (phase == Phase::BACKUP && !confirmed_next);
  if (backup_read && !SaveBackup()) return;
  if (phase == Phase::VERIFY && !Verified()) return;
  if (++Job().at < Job().phases.size()) {
    // A write that cannot go out now is caught by the watchdog's countdown.
    StartPhase();
    return;
  }
  Record(HistoryOutcome::COMPLETE);
  // A send withdraws its file once it has ended well: a file must be loaded
  // again before the next send. A send cut short or not verified keeps it, so
  // that "Trimite" can be pressed again as its box says.
  if (Job().command == PanelCommand::SEND) Tell(JobEvent::Kind::FILE_WITHDRAWN);
  EndJob(DoneText(Job().command, phase == Phase::VERIFY, Job().backup_path));
}

void OnChunkServed(const ReceiveOutcome& out) {
  if (out.show_progress) ShowJobProgress();
  if (out.transfer_ended) OnTransferEnded(out.line_form_lost);
  if (out.status_text) StartAwaitedTransfer();
}

void ShowJobProgress() {
  if (Job().running) SetLine(ActivityText(Current(), Job().command, State().block_count));
}

void AbandonTransfer() {
  const int lines = State().block_count;
  const std::string text = Job().running
                               ? FailureText(Current(), Job().command, lines, Job().backup_path)
                               : FailureText(Phase::READ, PanelCommand::READ, 0, "");
  if (Job().running) Record(HistoryOutcome::FAILED, FirstLine(text));
  // The transfer is ended only once the user has closed the box; the panel
  // counts as not answering from now on, and the status line behind the box
  // says so, as a command's refusal would.
  Link().AwaitPanelAnswer();
  Tell(JobEvent::Kind::PANEL_SILENT);
  Box("Eroare", text);
  if (Job().running) {
    EndAbandoned(false, lines);
  } else {
    GiveUp();
  }
}

std::string StopQuestion() {
  if (!Job().running || Job().awaiting_poll || Current() != Phase::WRITE) return "";
  return StopQuestionText(Job().command, State().block_count, Job().backup_path);
}

void StopTransfer() {
  if (!Job().running) return;
  if (Job().awaiting_poll) {
    // Nothing has been sent yet.
    Link().EndTransfer();
    EndJob(StoppedBeforeStartText(Current(), Job().command));
    return;
  }
  Record(HistoryOutcome::STOPPED);
  EndAbandoned(true, State().block_count);
}

std::string StopTransferForExit() {
  if (Job().running) {
    if (Job().awaiting_poll) {
      Link().EndTransfer();
      EndJob(StoppedBeforeStartText(Current(), Job().command));
    } else {
      // As "Opreste": a write ends between two blocks, since no callback runs
      // inside another; the panel holds the lines it acknowledged, or one more.
      EndAbandoned(true, State().block_count);
    }
    return g_line;
  }
  if (State().transfer_active) GiveUp();
  return "";
}

std::string CloseQuestion() {
  if (!TransferRunning()) return "";
  if (!Job().running) return CloseQuestionText(Phase::READ, PanelCommand::READ, 0, "");
  return CloseQuestionText(Current(), Job().command, State().block_count, Job().backup_path);
}

void RecordClosedJob() {
  if (Job().running && !Job().awaiting_poll) Record(HistoryOutcome::STOPPED);
}
