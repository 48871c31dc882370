#pragma once
// The panel's link as one object: its state (LinkState) and the port it runs
// on, the start of a transfer, a chunk from the panel served through the
// receive rules, and the reply countdown of a running transfer. It needs no
// window: the main window's program holds one (transfer/link_record.h) and
// talvorn-mss holds one of its own, so both talk to a panel the same way.
// Everything runs on the UI thread; nothing is locked.
//
//   State                  the link's record, to read; its com_port is the port everything
//                          works on. Only the operations below change it.
//   UsePort / ClosePort    the port discovery gave (or its reason for none) / closed and forgotten
//   WaitBeforeDiscovery / CountDownToDiscovery   the ticks before discovery runs again
//   AwaitPanelAnswer       no transfer starts until the panel has answered again
//   HoldForJob             a job holds the link before its first transfer: no poll goes out
//   LoadSendData           the bytes a send transmits, and the file they came from
//   ForgetPanelMode        after a database file was saved (ResetLinkFields)
//   Reset                  a fresh start's link: no port, no panel, nothing loaded or received
//   AllocateReceiveBuffer  the 9000-byte receive buffer, for as long as the link is used
//   ReleaseReceiveBuffer   give it back
//   Poll                   MSG_POLL: the panel answers with its status (awaiting_reply)
//   StartRead              MSG_READ: the panel sends its first line
//   StartWrite             MSG_WRITE and the first data block: the erase image, or the
//                          loaded file behind its header
//   ServeWaiting           read the bytes waiting on the port and serve them as one chunk
//   Serve                  serve a chunk as if it had come in on the port
//   ReplyTimeUp            one tick of a running transfer: true when the panel's time is up
//   EndTransfer            the transfer is over (EndTransferFields)
//   Abandon                the transfer is given up (AbandonTransferFields)
//
// A start discards whatever the panel sent before, arms the reply countdown
// and sends the first request. It returns false when a byte could not be
// written (the adapter is gone): the link then stands as a running transfer,
// which the caller gives up.

#include <cstdint>
#include <span>
#include <vector>

#include "protocol/link_state.h"
#include "protocol/receive_rules.h"

// A chunk served: what the receive rules decided, and whether the port took
// every byte they wrote back.
struct ServedChunk {
  ReceiveOutcome outcome;
  bool written = true;
};

class PanelLink {
 public:
  PanelLink() = default;
  PanelLink(const PanelLink&) = delete;
  PanelLink& operator=(const PanelLink&) = delete;

  const LinkState& State() const { return state_; }

  // Discovery's result: a port number, or 0 or less with its reason for none.
  void UsePort(int port) { state_.com_port = port; }
  // The port is released at once, so that discovery can open whatever port
  // the adapter comes back on.
  void ClosePort();
  void WaitBeforeDiscovery() { state_.reconnect_ticks = 1; }
  void CountDownToDiscovery() { --state_.reconnect_ticks; }
  // A late answer to what went before (another port, an abandoned transfer)
  // must not be taken for the first of a new transfer.
  void AwaitPanelAnswer() { state_.panel_answered = false; }
  // The watchdog counts down instead of polling, as during a transfer.
  void HoldForJob() { state_.transfer_active = true; }
  void LoadSendData(std::span<const std::uint8_t> bytes, LoadedFile loaded);
  void ForgetPanelMode(bool clear_model) { ResetLinkFields(state_, clear_model); }
  void Reset() { state_ = LinkState{}; }

  void AllocateReceiveBuffer();
  void ReleaseReceiveBuffer();

  // False, and the record untouched, when the poll could not be written.
  bool Poll();
  bool StartRead();
  // The erase image keeps a buffer of its own, so that a loaded file survives
  // an erase and a later send still transmits it.
  bool StartWrite(bool erase);

  // The queue is discarded (when the rules say so) before anything is
  // written, so that an answer to what is written cannot be thrown away with it.
  ServedChunk ServeWaiting();
  ServedChunk Serve(std::span<const std::uint8_t> chunk);
  // The panel has kReplyTicks ticks to answer one step; the tick after the
  // last of them finds its time up.
  bool ReplyTimeUp();

  void EndTransfer() { EndTransferFields(state_); }
  void Abandon() { AbandonTransferFields(state_); }

 private:
  void Arm(TransferMode mode);

  LinkState state_;
};
