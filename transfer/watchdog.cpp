// The connection watchdog: one tick per second of the main window's timer.
#include "transfer/watchdog.h"

#include <string>

#include "link/ftdi_comms.h"
#include "link/panel_port.h"
#include "link/port_diagnosis.h"
#include "platform/platform.h"
#include "transfer/receive.h"
#include "transfer/transfer_job.h"
#include "ui/main_panel.h"
#include "ui/talvorn_ui.h"

namespace {

void SetStatus(const std::string& text) { SetCtrlVal(main_panel, ui::panel::COM_STATUS, text); }

// Discovery, and the port opened if an adapter is there. When the adapter is
// there but cannot be used, the status says why; the text stays the same for
// as long as the cause does, and the next attempt opens the port as usual once
// the cause has gone.
void Connect(bool reopening) {
  g_link.com_port = GetDevices();
  if (g_link.com_port < 1) {
    SetStatus(NoAdapterText(g_link.com_port));
  } else {
    const int opened = OpenComLink(g_link.com_port, reopening);
    const std::string why =
        PortProblemText(GatherPortFacts(ComPortDevice(g_link.com_port), opened));
    if (!why.empty()) SetStatus(why);
  }
  g_link.reconnect_ticks = 1;
}

void ReplyCountdown() {
  if (g_link.reply_ticks != 0) {
    --g_link.reply_ticks;
    return;
  }
  // "Comunicatia a esuat", with what to check and what the panel now holds.
  AbandonTransfer();
}

void PollCycle() {
  if (!WriteMessage(g_link.com_port, Message::MSG_POLL)) {
    // The adapter is gone. Its port is released now, so that discovery can
    // open whatever port the adapter comes back on.
    CloseCom(g_link.com_port);
    g_link.com_port = 0;
    return;
  }
  if (g_link.awaiting_reply) SetStatus(kNoPanelText);
  g_link.awaiting_reply = true;
}

}  // namespace

WatchdogState WatchdogStateOf(const LinkState& link) {
  if (link.com_port > 0)
    return link.transfer_active ? WatchdogState::Transfer : WatchdogState::Polling;
  return link.reconnect_ticks != 0 ? WatchdogState::NoPortWaiting : WatchdogState::NoPortSearching;
}

void StartLink() { Connect(false); }

int OpenComLink(int port, bool reopening) {
  OpenCom(port, "");
  const int opened = OpenPanelPort(port);
  if (reopening) {
    FlushInQ(port);
    FlushOutQ(port);
  }
  InstallComCallback(port, LWRS_RXFLAG, 1, '\n', receiveCB, nullptr);
  WriteMessage(port, Message::MSG_POLL);
  g_link.awaiting_reply = true;
  // A transfer waits for the panel's first answer on this port.
  g_link.panel_answered = false;
  return opened;
}

int UpdateTime(int, int, int event, void*, int, int) {
  if (event != EVENT_TIMER_TICK) return 0;
  switch (WatchdogStateOf(g_link)) {
    case WatchdogState::Transfer:
      g_link.reconnect_ticks = 1;
      // A job waiting for a poll's answer: a tick later, the poll has timed out.
      if (AwaitingPoll())
        StartAwaitedTransfer();
      else
        ReplyCountdown();
      break;
    case WatchdogState::Polling:
      g_link.reconnect_ticks = 1;
      PollCycle();
      break;
    case WatchdogState::NoPortWaiting: --g_link.reconnect_ticks; break;
    case WatchdogState::NoPortSearching: Connect(true); break;
  }
  return 0;
}
