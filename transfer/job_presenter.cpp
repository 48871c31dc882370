// A transfer job shown in the main window: the one place where the job's
// events become dimmed buttons, the job's line and boxes.
#include "transfer/job_presenter.h"

#include <map>

#include "platform/platform.h"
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

// While a job holds the window: the locked controls' state, given back at
// its end, and the control that had the keyboard focus when it started.
bool g_locked = false;
std::map<int, int> g_dimmed_before;
int g_focus_before = 0;

// Dims or undims a control; while the job holds it locked, the state it gets
// back at the end is changed instead.
void SetDimmed(int control, int dimmed) {
  auto locked = g_dimmed_before.find(control);
  if (g_locked && locked != g_dimmed_before.end())
    locked->second = dimmed;
  else
    SetCtrlAttribute(main_panel, control, ATTR_DIMMED, dimmed);
}

void Lock() {
  g_locked = true;
  g_focus_before = 0;
  GetActiveCtrl(main_panel, &g_focus_before);
  for (int control : kLocked) {
    int dimmed = 0;
    GetCtrlAttribute(main_panel, control, ATTR_DIMMED, &dimmed);
    g_dimmed_before[control] = dimmed;
    SetCtrlAttribute(main_panel, control, ATTR_DIMMED, 1);
  }
  SetCtrlAttribute(main_panel, CANCEL_TRANSFER, ATTR_DIMMED, 0);
}

void Unlock() {
  g_locked = false;
  for (auto [control, dimmed] : g_dimmed_before)
    SetCtrlAttribute(main_panel, control, ATTR_DIMMED, dimmed);
  g_dimmed_before.clear();
  SetCtrlAttribute(main_panel, CANCEL_TRANSFER, ATTR_DIMMED, 1);
  // The pressed button was dimmed and the focus moved on (to a check box that
  // Space would switch): it comes back where the user left it.
  int dimmed = 1;
  if (g_focus_before > 0 &&
      GetCtrlAttribute(main_panel, g_focus_before, ATTR_DIMMED, &dimmed) == PLAT_OK && !dimmed)
    SetActiveCtrl(main_panel, g_focus_before);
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

}  // namespace

void PresentJobInMainWindow(const JobEvent& event) {
  switch (event.kind) {
    case JobEvent::Kind::STARTED: Lock(); break;
    case JobEvent::Kind::LINE: SetCtrlVal(main_panel, TRANSFER_TEXT, event.text); break;
    case JobEvent::Kind::BOX: MessagePopup(event.title.c_str(), event.text.c_str()); break;
    case JobEvent::Kind::READ_STARTED: SetDimmed(SAVE_DB, 1); break;
    // The status line says what a command's refusal would: both read panel_answered.
    case JobEvent::Kind::PANEL_SILENT: SetCtrlVal(main_panel, COM_STATUS, kNoPanelText); break;
    case JobEvent::Kind::GIVEN_UP:
      SetCtrlVal(main_panel, NUMERICSLIDE, 0.0);
      SetCtrlVal(main_panel, COM_STATUS, kNoPanelText);
      break;
    case JobEvent::Kind::FILE_WITHDRAWN:
      SetDimmed(SEND_DB, 1);
      SetCtrlVal(main_panel, LOAD_TYPE, "Panel Type:");
      SetCtrlVal(main_panel, LOAD_PATH, "");
      break;
    case JobEvent::Kind::ENDED:
      Unlock();
      SetCtrlVal(main_panel, TRANSFER_TEXT, event.text);
      break;
    case JobEvent::Kind::READ_OFFERED: SetCtrlAttribute(main_panel, SAVE_DB, ATTR_DIMMED, 0); break;
  }
}

void StopTransferAsked() {
  const std::string question = StopQuestion();
  if (!question.empty() && !CautiousConfirmPopup("Atentie", question.c_str())) return;
  StopTransfer();
}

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
  if (event == EVENT_COMMIT) StopTransferAsked();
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
