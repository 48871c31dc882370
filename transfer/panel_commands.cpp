// The transfer commands, applied through the platform. Their decisions are in
// panel_command_rules.cpp.
#include "transfer/panel_commands.h"

#include "platform/platform.h"
#include "transfer/receive.h"
#include "ui/main_panel.h"
#include "ui/talvorn_ui.h"

namespace {

void Write(std::span<const std::uint8_t> bytes) {
  ComWrt(g_link.com_port, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

void WriteMessage(Message m) {
  const MessageBytes bytes = MessageBytesOf(m);
  Write(bytes);
}

// Shows the refusal, if there is one; true when the command may go ahead.
bool Ready(PanelCommand command) {
  const std::optional<Refusal> refusal = RefusalOf(command, g_link);
  if (refusal) MessagePopup(refusal->title, refusal->text);
  return !refusal;
}

// Both writes: MSG_WRITE and, behind it, the data block at `offset` of the
// running write's data. The panel has until the watchdog's third tick to take
// it, as for every later block.
void StartWrite(int offset) {
  g_link.transfer_mode = TRANSFER_SEND;
  g_link.transfer_active = true;
  WriteMessage(Message::MSG_WRITE);
  g_link.block_count = 0;
  InstallComCallback(g_link.com_port, LWRS_RXFLAG, static_cast<int>(kImageLineLength), '\n',
                     receiveCB, nullptr);
  g_link.image_offset = offset;
  if (const std::optional<DataBlock> block = DataBlockAt(SendData(g_link), offset)) Write(*block);
  g_link.reply_ticks = kReplyTicks;
}

}  // namespace

int btReadDatabase(int, int, int event, void*, int, int) {
  if (event != EVENT_COMMIT || !Ready(PanelCommand::READ)) return 0;
  g_link.transfer_mode = TRANSFER_READ;
  g_link.transfer_active = true;
  // Until this read completes, what the receive buffer holds may be part of
  // two reads: it is not offered for saving.
  SetCtrlAttribute(main_panel, ui::panel::SAVE_DB, ATTR_DIMMED, 1);
  // The panel's first line gets the same allowance as every later one.
  g_link.reply_ticks = kReplyTicks;
  WriteMessage(Message::MSG_READ);
  return 0;
}

int btErasePanel(int, int, int event, void*, int, int) {
  if (event != EVENT_COMMIT) return 0;
  if (g_link.erase_buffer.empty()) g_link.erase_buffer = EraseImage();
  if (!Ready(PanelCommand::ERASE)) return 0;
  g_link.sending_erase = true;
  StartWrite(0);
  return 0;
}

int btSendDatabase(int, int, int event, void*, int, int) {
  if (event != EVENT_COMMIT || !Ready(PanelCommand::SEND)) return 0;
  g_link.sending_erase = false;
  StartWrite(static_cast<int>(kMessageLength));  // behind the file's header
  SetCtrlAttribute(main_panel, ui::panel::SEND_DB, ATTR_DIMMED, 1);
  SetCtrlVal(main_panel, ui::panel::LOAD_TYPE, "Panel Type:");
  SetCtrlVal(main_panel, ui::panel::LOAD_PATH, "");
  return 0;
}
