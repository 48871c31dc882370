// The connection watchdog: one tick per second of the main window's timer.
#include "transfer/watchdog.h"

#include <string>

#include "link/adapter_choice.h"
#include "link/panel_port.h"
#include "platform/platform.h"
#include "transfer/receive.h"
#include "transfer/transfer_job.h"
#include "ui/main_panel.h"
#include "ui/talvorn_ui.h"

namespace {

const LinkState& State() { return Link().State(); }

void SetStatus(const std::string& text) { SetCtrlVal(main_panel, ui::panel::COM_STATUS, text); }

// Discovery, and the port of the first listed adapter that opens. When none
// can be used, the status says why; the text stays the same for as long as
// the cause does, and the next attempt opens the port as usual once the cause
// has gone.
void Connect(bool reopening) {
  const AdapterChoice choice = OpenAdapterPort([](int port) { return OpenPanelPort(port); });
  Link().UsePort(choice.port);
  if (!choice.status.empty()) SetStatus(choice.status);
  if (choice.port >= 1) OpenComLink(choice.port, reopening);
  Link().WaitBeforeDiscovery();
}

void ReplyCountdown() {
  // "Comunicatia a esuat", with what to check and what the panel now holds.
  if (Link().ReplyTimeUp()) AbandonTransfer();
}

void PollCycle() {
  const bool unanswered = State().awaiting_reply;
  if (!Link().Poll()) {
    // The adapter is gone. Its port is released now, so that discovery can
    // open whatever port the adapter comes back on.
    Link().ClosePort();
    return;
  }
  if (unanswered) SetStatus(kNoPanelText);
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
  // The first poll goes out as every later one does, through the link's owner.
  Link().UsePort(port);
  Link().Poll();
  // A transfer waits for the panel's first answer on this port.
  Link().AwaitPanelAnswer();
  return opened;
}

int UpdateTime(int, int, int event, void*, int, int) {
  if (event != EVENT_TIMER_TICK) return 0;
  switch (WatchdogStateOf(State())) {
    case WatchdogState::Transfer:
      Link().WaitBeforeDiscovery();
      // A job waiting for a poll's answer: a tick later, the poll has timed out.
      if (AwaitingPoll())
        StartAwaitedTransfer();
      else
        ReplyCountdown();
      break;
    case WatchdogState::Polling:
      Link().WaitBeforeDiscovery();
      PollCycle();
      break;
    case WatchdogState::NoPortWaiting: Link().CountDownToDiscovery(); break;
    case WatchdogState::NoPortSearching: Connect(true); break;
  }
  return 0;
}
