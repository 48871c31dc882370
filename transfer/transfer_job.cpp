// Transfer jobs applied through the platform: each transfer's opening bytes,
// the chaining of the phases inside the receive handler's callback (the next
// transfer starts as soon as the previous one ends), the backup file, the
// read-back's comparison, the commands locked while a job runs, and the
// job's own line on the main window. The decisions are in transfer_job_rules.cpp.
#include "transfer/transfer_job.h"

#include <map>

#include "platform/platform.h"
#include "transfer/link_record.h"
#include "transfer/transfer_files.h"
#include "transfer/transfer_start.h"
#include "ui/file_errors.h"
#include "ui/main_panel.h"
#include "ui/talvorn_ui.h"

namespace {

using namespace ui::panel;

constexpr const char* kSettingsKey = "Software\\Vemora";
constexpr const char* kBackupSetting = "Backup";
constexpr const char* kVerifySetting = "Verify";
constexpr const char* kConfirmSetting = "ConfirmRead";

// Every command that could start another transfer, change what is written,
// reset the link or open the editor over a running job.
constexpr int kLocked[] = {READ_DB, ERASE_PANEL, SEND_DB,      LOAD_DB,      SAVE_DB,
                           NEW_DB,  OPEN_DB,     BACKUP_FIRST, VERIFY_AFTER, CONFIRM_READ};

struct Job {
  bool running = false;
  PanelCommand command = PanelCommand::READ;
  std::vector<Phase> phases;
  std::size_t at = 0;
  bool awaiting_poll = false;               // the first transfer waits for a poll's answer
  std::vector<std::uint8_t> written_image;  // a send's image, fixed when the job starts
  std::vector<std::uint8_t> first_read;     // a confirmed read's image from its first read
  std::string backup_path;                  // once the backup is saved
  std::map<int, int> dimmed_before;         // the locked controls' state, given back at the end
};

Job g_job;
void (*g_job_ended)() = nullptr;

Phase Current() { return g_job.phases[g_job.at]; }

void SetLine(const std::string& text) { SetCtrlVal(main_panel, TRANSFER_TEXT, text); }

// Dims or undims a control; while the job holds it locked, the state it gets
// back at the end is changed instead.
void SetDimmed(int control, int dimmed) {
  auto locked = g_job.dimmed_before.find(control);
  if (g_job.running && locked != g_job.dimmed_before.end())
    locked->second = dimmed;
  else
    SetCtrlAttribute(main_panel, control, ATTR_DIMMED, dimmed);
}

void Lock() {
  for (int control : kLocked) {
    int dimmed = 0;
    GetCtrlAttribute(main_panel, control, ATTR_DIMMED, &dimmed);
    g_job.dimmed_before[control] = dimmed;
    SetCtrlAttribute(main_panel, control, ATTR_DIMMED, 1);
  }
  SetCtrlAttribute(main_panel, CANCEL_TRANSFER, ATTR_DIMMED, 0);
}

void EndJob(const std::string& line) {
  g_job.running = false;
  for (auto [control, dimmed] : g_job.dimmed_before)
    SetCtrlAttribute(main_panel, control, ATTR_DIMMED, dimmed);
  g_job.dimmed_before.clear();
  SetCtrlAttribute(main_panel, CANCEL_TRANSFER, ATTR_DIMMED, 1);
  SetLine(line);
  if (g_job_ended) g_job_ended();
}

// A send withdraws its file once it has ended well: a file must be loaded
// again before the next send. A send cut short or not verified keeps it, so
// that "Trimite" can be pressed again as its box says.
void WithdrawLoadedFile() {
  SetDimmed(SEND_DB, 1);
  SetCtrlVal(main_panel, LOAD_TYPE, "Panel Type:");
  SetCtrlVal(main_panel, LOAD_PATH, "");
}

bool StartRead() {
  if (!StartReadOn(g_link)) return false;
  // Until this read completes, what the receive buffer holds may be part of
  // two reads: it is not offered for saving.
  SetDimmed(SAVE_DB, 1);
  return true;
}

// The erase image or the loaded file, behind its header. The port's
// notification stays receiveCB, installed when the port was opened: installing
// it again with another notify count would change nothing here.
bool StartWrite() {
  const bool erase = g_job.command == PanelCommand::ERASE;
  if (erase && g_link.erase_buffer.empty()) g_link.erase_buffer = EraseImage();
  g_link.sending_erase = erase;
  return StartWriteOn(g_link, erase ? 0 : static_cast<int>(kMessageLength));
}

// The next transfer of the job, after whatever the panel sent before it.
bool StartPhase() {
  SetLine(ActivityText(Current(), g_job.command, 0));
  return IsRead(Current()) ? StartRead() : StartWrite();
}

// The panel's memory as the backup read brought it, written whole or not at
// all into the backup folder. False, with the "Eroare" box, when it cannot be.
bool SaveBackup() {
  const std::string folder = AppDataFolder() + "/backups";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // A backup is never replaced: it may be the only copy of what a panel held.
  std::string path = folder + "/" + BackupFileName(local, g_link.panel_model);
  for (int copy = 2; FileExists(path, nullptr); ++copy)
    path = folder + "/" + BackupFileName(local, g_link.panel_model, copy);
  const std::vector<std::uint8_t> file =
      SavedFileBytes(g_link.panel_model, g_link.receive_buffer.get());
  // The panel's residents and access codes are nobody else's to read.
  const bool folder_made = MakePrivateFolder(folder) == PLAT_OK;
  if (!folder_made || WritePrivateFileAtomically(path, file.data(), file.size()) != PLAT_OK) {
    const std::string error =
        FileErrorText(FileAccess::Write, folder_made ? path : folder, LastFileErrorText());
    MessagePopup("Eroare", BackupFailedText(g_job.command, error).c_str());
    EndJob(EndedText(Phase::BACKUP, g_job.command, false, 0));
    return false;
  }
  g_job.backup_path = path;
  return true;
}

// The confirming read against the first; false, with the "Eroare" box and
// nothing offered, when they differ.
bool Confirmed() {
  const ImageDifference difference = CompareImages(
      g_job.first_read, ImageOfLineForm({g_link.receive_buffer.get(), kLineFormLength}));
  if (difference.lines == 0) return true;
  MessagePopup("Eroare", ConfirmDifferenceText(difference).c_str());
  EndJob(ConfirmDifferingText(difference));
  return false;
}

// The read-back against the image that was sent; false, with the "Eroare"
// box, when they differ.
bool Verified() {
  const ImageDifference difference = CompareImages(
      g_job.written_image, ImageOfLineForm({g_link.receive_buffer.get(), kLineFormLength}));
  if (difference.lines == 0) return true;
  MessagePopup("Eroare", DifferenceText(difference, g_job.backup_path).c_str());
  EndJob(DifferingText(difference, g_job.backup_path));
  return false;
}

void EndAbandoned(bool stopped, int lines) {
  const Phase phase = Current();
  GiveUpTransfer();
  EndJob(EndedText(phase, g_job.command, stopped, lines, g_job.backup_path));
}

bool Checked(int control) {
  int value = 1;
  GetCtrlVal(main_panel, control, &value);
  return value != 0;
}

bool SettingOn(const char* name) {
  char value[8] = "";
  return RegReadString(REGKEY_HKLM, kSettingsKey, name, value, sizeof value, nullptr) != PLAT_OK ||
         std::string(value) != "0";
}

int RememberCheck(int control, int event, const char* name) {
  if (event == EVENT_COMMIT)
    RegWriteString(REGKEY_HKLM, kSettingsKey, name, Checked(control) ? "1" : "0");
  return 0;
}

// The job's first transfer, once no poll is on its way. False, with the
// "Panou neconectat" box and nothing started, when the adapter is gone.
bool StartFirstPhase() {
  if (StartPhase()) {
    if (!g_job.running) {
      g_job.running = true;
      Lock();
    }
    return true;
  }
  GiveUpTransfer();
  if (g_job.running) EndJob("");
  SetLine("");
  MessagePopup("Atentie", kNoPanelText);
  return false;
}

}  // namespace

bool JobRunning() { return g_job.running; }

bool AwaitingPoll() { return g_job.running && g_job.awaiting_poll; }

void StartAwaitedTransfer() {
  if (!AwaitingPoll()) return;
  g_job.awaiting_poll = false;
  // The answer may say that the panel has left programming mode meanwhile.
  if (const std::optional<Refusal> refusal = RefusalOf(g_job.command, g_link)) {
    EndTransferFields(g_link);
    EndJob("");
    MessagePopup(refusal->title, refusal->text.c_str());
    return;
  }
  StartFirstPhase();
}

bool TransferRunning() { return g_job.running || g_link.transfer_active; }

bool StartJob(PanelCommand command) {
  g_job = Job{};
  g_job.command = command;
  g_job.phases = PhasesOf(command, CurrentChecks());
  if (command == PanelCommand::SEND) {
    const std::span<const std::uint8_t> file = g_link.send_buffer;
    g_job.written_image = ImageOfLineForm(file.subspan(std::min(file.size(), kMessageLength)));
  }
  if (g_link.awaiting_reply) {
    // The answer to the watchdog's last poll is still on its way: flushed now,
    // it could come just after the flush and be taken for the panel's first
    // answer to the transfer. No further poll goes out meanwhile.
    g_job.awaiting_poll = true;
    g_job.running = true;
    g_link.transfer_active = true;
    Lock();
    SetLine(ActivityText(Current(), command, 0));
    return true;
  }
  return StartFirstPhase();
}

void OnTransferEnded(bool line_form_lost) {
  if (!g_job.running) return;
  const Phase phase = Current();
  if (line_form_lost) {
    MessagePopup("Eroare", LineFormLostText(phase, g_job.backup_path).c_str());
    EndJob(EndedText(phase, g_job.command, false, 0, g_job.backup_path));
    return;
  }
  if (phase == Phase::READ && g_job.at + 1 < g_job.phases.size())
    g_job.first_read = ImageOfLineForm({g_link.receive_buffer.get(), kLineFormLength});
  if (phase == Phase::CONFIRM && !Confirmed()) return;
  if (g_job.command == PanelCommand::READ && g_job.at + 1 == g_job.phases.size()) {
    EndJob(DoneText(PanelCommand::READ, phase == Phase::CONFIRM, ""));
    SetCtrlAttribute(main_panel, SAVE_DB, ATTR_DIMMED, 0);
    return;
  }
  if (phase == Phase::BACKUP && !SaveBackup()) return;
  if (phase == Phase::VERIFY && !Verified()) return;
  if (++g_job.at < g_job.phases.size()) {
    // A write that cannot go out now is caught by the watchdog's countdown.
    StartPhase();
    return;
  }
  if (g_job.command == PanelCommand::SEND) WithdrawLoadedFile();
  EndJob(DoneText(g_job.command, phase == Phase::VERIFY, g_job.backup_path));
}

void ShowJobProgress() {
  if (g_job.running) SetLine(ActivityText(Current(), g_job.command, g_link.block_count));
}

void AbandonTransfer() {
  const int lines = g_link.block_count;
  const std::string text = g_job.running
                               ? FailureText(Current(), g_job.command, lines, g_job.backup_path)
                               : FailureText(Phase::READ, PanelCommand::READ, 0, "");
  // The transfer is ended only once the user has closed the box.
  MessagePopup("Eroare", text.c_str());
  // An adapter unplugged during the transfer: the status line says so now,
  // not at the next tick's failed poll. A write of no bytes fails only then.
  if (ComWrt(g_link.com_port, "", 0) < 0) SetCtrlVal(main_panel, COM_STATUS, kNoPanelText);
  if (g_job.running) {
    EndAbandoned(false, lines);
  } else {
    GiveUpTransfer();
  }
}

void StopTransfer() {
  if (!g_job.running) return;
  if (g_job.awaiting_poll) {
    // Nothing has been sent yet.
    EndTransferFields(g_link);
    EndJob(StoppedBeforeStartText(Current(), g_job.command));
    return;
  }
  const int lines = g_link.block_count;
  if (Current() == Phase::WRITE &&
      !CautiousConfirmPopup("Atentie",
                            StopQuestionText(g_job.command, lines, g_job.backup_path).c_str()))
    return;
  EndAbandoned(true, lines);
}

std::string CloseQuestion() {
  if (!TransferRunning()) return "";
  if (!g_job.running) return CloseQuestionText(Phase::READ, PanelCommand::READ, 0, "");
  return CloseQuestionText(Current(), g_job.command, g_link.block_count, g_job.backup_path);
}

void SetJobEndedHandler(void (*handler)()) { g_job_ended = handler; }

TransferChecks CurrentChecks() {
  return {.backup = Checked(BACKUP_FIRST),
          .verify = Checked(VERIFY_AFTER),
          .confirm = Checked(CONFIRM_READ)};
}

TransferChecks ReadTransferChecks() {
  return {.backup = SettingOn(kBackupSetting),
          .verify = SettingOn(kVerifySetting),
          .confirm = SettingOn(kConfirmSetting)};
}

void ShowTransferChecks() {
  const TransferChecks checks = ReadTransferChecks();
  SetCtrlVal(main_panel, BACKUP_FIRST, checks.backup ? 1 : 0);
  SetCtrlVal(main_panel, VERIFY_AFTER, checks.verify ? 1 : 0);
  SetCtrlVal(main_panel, CONFIRM_READ, checks.confirm ? 1 : 0);
}

int btCancelTransfer(int, int, int event, void*, int, int) {
  if (event == EVENT_COMMIT) StopTransfer();
  return 0;
}

int BackupCheckCB(int, int control, int event, void*, int, int) {
  return RememberCheck(control, event, kBackupSetting);
}

int VerifyCheckCB(int, int control, int event, void*, int, int) {
  return RememberCheck(control, event, kVerifySetting);
}

int ConfirmReadCB(int, int control, int event, void*, int, int) {
  return RememberCheck(control, event, kConfirmSetting);
}
