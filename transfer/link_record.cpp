// The program's one link and its operations that touch the main window.
#include "transfer/link_record.h"

#include "platform/platform.h"
#include "ui/main_panel.h"
#include "ui/talvorn_ui.h"

// One function-local static for the whole run: every caller, the main window's job included, works
// on this same PanelLink, built on the first call.
ProgramLink& Link() {
  static ProgramLink link;
  return link;
}

bool TransferRunning() { return Link().TransferRunning(); }

void AllocateReceiveBuffer() { Link().AllocateReceiveBuffer(); }

void ReleaseReceiveBuffer() { Link().ReleaseReceiveBuffer(); }

void EndTransfer() {
  Link().EndTransfer();
  // The progress display goes back to 0.0 only after the link's own end.
  SetCtrlVal(main_panel, ui::panel::NUMERICSLIDE, 0.0);
}

void ResetLink(bool clear_model) {
  SetCtrlAttribute(main_panel, ui::panel::SAVE_DB, ATTR_DIMMED, 1);
  Link().ForgetPanelMode(clear_model);
  SetCtrlVal(main_panel, ui::panel::COM_STATUS, kNoPanelText);
}

void ShowProgress(int blocks) {
  SetCtrlVal(main_panel, ui::panel::NUMERIC, blocks);
  // One block count feeds both the numeric display and the slide's percentage.
  SetCtrlVal(main_panel, ui::panel::NUMERICSLIDE, ProgressPercent(blocks));
}
