// g_link and its operations that touch the main window.
#include "transfer/link_record.h"

#include "platform/platform.h"
#include "ui/main_panel.h"
#include "ui/talvorn_ui.h"

LinkState g_link;

void AllocateReceiveBuffer() {
  g_link.receive_buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kReceiveBufferSize);
}

void ReleaseReceiveBuffer() { g_link.receive_buffer.reset(); }

void EndTransfer() {
  EndTransferFields(g_link);
  SetCtrlVal(main_panel, ui::panel::NUMERICSLIDE, 0.0);
}

void GiveUpTransfer() {
  AbandonTransferFields(g_link);
  SetCtrlVal(main_panel, ui::panel::NUMERICSLIDE, 0.0);
}

void ResetLink(bool clear_model) {
  SetCtrlAttribute(main_panel, ui::panel::SAVE_DB, ATTR_DIMMED, 1);
  ResetLinkFields(g_link, clear_model);
  SetCtrlVal(main_panel, ui::panel::COM_STATUS, kNoPanelText);
}

void ShowProgress() {
  SetCtrlVal(main_panel, ui::panel::NUMERIC, g_link.block_count);
  SetCtrlVal(main_panel, ui::panel::NUMERICSLIDE, ProgressPercent(g_link.block_count));
}
