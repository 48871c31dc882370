#pragma once
// The one-at-a-time gate, the same on every system: every callback runs
// through RunCallback, and what falls due while one runs (a control or panel
// event, a serial notification, a routine posted to the gate) waits and is
// delivered, in order, once the outermost callback has returned, also when a
// modal dialog spins a loop of its own inside it. Plain code: a backend only
// tells the gate how its loop calls DeliverDeferred back (GateLoop) and where
// its own owed deliveries come in the order.

#include <functional>

namespace platform_core {

// What a backend's loop does for the gate. schedule asks the loop to call
// DeliverDeferred soon and gives true when that call is on its way; the
// others deliver what waits outside the gate's own queues, in those places of
// the order (any may be null): first the serial ports' notifications
// (com_input.h's DeliverPendingComEvents), then what the backend owes.
struct GateLoop {
  bool (*schedule)() = nullptr;
  void (*first)() = nullptr;
  void (*afterEvents)() = nullptr;
  void (*afterRoutines)() = nullptr;
};
void SetGateLoop(const GateLoop& loop);

bool GateClosed();
// From QuitUserInterface to the loop's end no callback runs.
bool QuitRequested();
void SetQuitRequested(bool requested);

int RunCallback(const std::function<int()>& callback);
// Asks the loop for a delivery unless one is already on its way.
void ScheduleDeferredDelivery();
// The loop ended with a delivery still on its way: the next request asks anew.
void ForgetScheduledDelivery();

// An event through the gate: nothing once the loop is ending; while another
// callback runs, `again` is kept and called in order once the gate opens;
// otherwise the callback runs now and its result is returned.
int Dispatch(const std::function<int()>& callback, std::function<void()> again);
// Something that came while the gate was closed and is handed out again, in
// order, once it opens.
void Defer(std::function<void()> again);
// Runs a routine through the gate once the loop has handled what is pending
// and no callback is running.
void PostToGate(std::function<int()> routine);
// Drops whatever waits (the platform is going down).
void ForgetPendingEvents();

// What fell due while the gate was closed: the panel's answers first (a
// transfer whose answer is already here must not be abandoned by an owed
// tick), then the events in order, the backend's afterEvents, the posted
// routines, the backend's afterRoutines. Each runs with the gate open;
// whatever it defers again waits for the next delivery.
void DeliverDeferred();

}  // namespace platform_core
