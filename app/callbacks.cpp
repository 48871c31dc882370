// The program's callbacks by the names the window definitions give them.

#include <cstring>

#include "app/callbacks.h"
#include "app/help.h"
#include "app/history_view.h"
#include "app/main_panel_cb.h"
#include "app/panel_to_panel.h"
#include "editor/char_grid.h"
#include "editor/csv_io.h"
#include "editor/desktop_files.h"
#include "editor/editor_commands.h"
#include "editor/find.h"
#include "editor/new_database.h"
#include "editor/tables.h"
#include "editor/transfer_hooks.h"
#include "editor/verify.h"
#include "platform/program.h"
#include "transfer/job_presenter.h"
#include "transfer/link_record.h"
#include "transfer/panel_commands.h"
#include "transfer/transfer_files.h"
#include "transfer/transfer_job.h"
#include "transfer/watchdog.h"
#include "ui/window_defs.h"

namespace {

// Pairs a name from the window definitions with the control callback it stands for; a definition's
// name must match the text here exactly, because Find compares whole strings.
struct CtrlEntry {
  const char* name;
  CtrlCallbackPtr callback;
};
// The same pairing for panel callbacks, which take no control number.
struct PanelEntry {
  const char* name;
  PanelCallbackPtr callback;
};

// Only the lookup by name uses this order: if a name were listed twice, the first entry would win,
// because Find returns at the first match.
const CtrlEntry kCtrlCallbacks[] = {
    {"btAjutor", btAjutor},
    {"btReadDatabase", btReadDatabase},
    {"btErasePanel", btErasePanel},
    {"btSendDatabase", btSendDatabase},
    {"btLoadDatabase", btLoadDatabase},
    {"btMainSaveDB", btMainSaveDB},
    {"btCancelTransfer", btCancelTransfer},
    {"BackupCheckCB", BackupCheckCB},
    {"VerifyCheckCB", VerifyCheckCB},
    {"ConfirmReadCB", ConfirmReadCB},
    // The watchdog's tick, and then whether the editor may send.
    {"UpdateTime", TimerTick},
    {"btOpenReceived", btOpenReceived},
    {"btHistory", btHistory},
    {"btSendFromEditor", btSendFromEditor},
    {"btNewDB", btNewDB},
    {"btOpenDB", btOpenDB},
    {"ctrlKestrinType", ctrlKestrinType},
    {"ctrlMorvaneType", ctrlMorvaneType},
    {"btSaveDB", btSaveDB},
    {"saveCurrentCB", saveCurrentCB},
    {"btNewInh", btNewInh},
    {"tableCB", tableCB},
    {"deleteCodeCB", deleteCodeCB},
    {"modifiedCB", modifiedCB},
    {"StrCB", StrCB},
    {"findCB", findCB},
    {"btFindNext", btFindNext},
    {"btFindPrevious", btFindPrevious},
    {"btImportResidents", btImportResidents},
    {"btExportResidents", btExportResidents},
    {"btImportCodes", btImportCodes},
    {"btExportCodes", btExportCodes},
    {"btVerify", btVerify},
};

const PanelEntry kPanelCallbacks[] = {
    {"panelCB", panelCB},
    {"BazaDate_CB", BazaDate_CB},
    {"SelectPanelCB", SelectPanelCB},
    {"fileDropCB", fileDropCB},
};

// Scans the table from the start and returns the callback of the first entry whose name equals
// name, or nullptr when none does. The return type follows the table's callback field, so one
// template serves both tables. name must point to a string, as strcmp needs one.
template <class Entry, std::size_t N>
auto Find(const Entry (&table)[N], const char* name) -> decltype(table[0].callback) {
  for (const Entry& e : table)
    if (std::strcmp(e.name, name) == 0) return e.callback;
  return nullptr;
}

}  // namespace

// A nullptr result leaves the control without a callback when BuildControl stores it, so
// SendCtrlEvent drops every event of that control.
CtrlCallbackPtr ResolveCtrlCallback(const char* name) { return Find(kCtrlCallbacks, name); }
PanelCallbackPtr ResolvePanelCallback(const char* name) { return Find(kPanelCallbacks, name); }

// Gives the platform the window definitions and both resolvers, gives the editor the two transfer
// functions it is allowed to call, and sends each job's report to the main window.
void InstallTalvorn() {
  InstallProgram({.findPanelDef = FindPanelDef,
                  .resolveCtrlCallback = ResolveCtrlCallback,
                  .resolvePanelCallback = ResolvePanelCallback});
  // The editor stands above the transfers and reaches them only through here.
  SetEditorTransferHooks({.transfer_running = TransferRunning, .reset_link = ResetLink});
  // A job tells what happens; the main window shows it.
  SetJobPresenter(PresentJobInMainWindow);
}
