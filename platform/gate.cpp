/*
 * Keeps the gate's state: the callback nesting depth, the deferred events and posted routines, the
 * quit flag and whether a delivery has already been asked for. RunCallback raises the depth while
 * a callback runs and asks the loop for a delivery when the outermost callback returns.
 * DeliverDeferred then empties the queues in a fixed order, calling the backend's GateLoop hooks
 * between them.
 */
#include "platform/gate.h"

#include <deque>

namespace platform_core {
namespace {

GateLoop g_loop;
int g_depth = 0;                                    // callbacks running, nested ones included
std::deque<std::function<void()>> g_deferred;       // events, in order
std::deque<std::function<int()>> g_postedRoutines;  // PostToGate, in order
bool g_quitRequested = false;
bool g_deliveryScheduled = false;

}  // namespace

void SetGateLoop(const GateLoop& loop) { g_loop = loop; }

bool GateClosed() { return g_depth > 0; }
bool QuitRequested() { return g_quitRequested; }
void SetQuitRequested(bool requested) { g_quitRequested = requested; }

int RunCallback(const std::function<int()>& callback) {
  ++g_depth;
  const int result = callback();
  --g_depth;
  // Only the outermost return asks, so a callback that ends inside another does not start a
  // delivery.
  if (g_depth == 0) ScheduleDeferredDelivery();
  return result;
}

void ScheduleDeferredDelivery() {
  if (g_deliveryScheduled || !g_loop.schedule) return;
  // Stays false when the loop declines, so the next request asks again.
  g_deliveryScheduled = g_loop.schedule();
}

void ForgetScheduledDelivery() { g_deliveryScheduled = false; }

int Dispatch(const std::function<int()>& callback, std::function<void()> again) {
  if (g_quitRequested) return 0;
  if (GateClosed()) {
    Defer(std::move(again));
    return 0;
  }
  return RunCallback(callback);
}

void Defer(std::function<void()> again) {
  g_deferred.push_back(std::move(again));
  ScheduleDeferredDelivery();
}

void PostToGate(std::function<int()> routine) {
  g_postedRoutines.push_back(std::move(routine));
  ScheduleDeferredDelivery();
}

void ForgetPendingEvents() {
  g_deferred.clear();
  g_postedRoutines.clear();
  g_quitRequested = false;
}

void DeliverDeferred() {
  // Cleared first, so anything scheduled during this delivery asks for a new one.
  g_deliveryScheduled = false;
  if (GateClosed() || g_quitRequested) return;
  if (g_loop.first) g_loop.first();
  // Bounded by the count at the start, so an event deferred again during delivery waits for the
  // next delivery instead of looping here; the loop also stops while a callback is running.
  for (std::size_t n = g_deferred.size(); n > 0 && !g_deferred.empty() && !GateClosed(); --n) {
    const std::function<void()> again = std::move(g_deferred.front());
    g_deferred.pop_front();
    again();
  }
  if (g_loop.afterEvents) g_loop.afterEvents();
  // Posted routines run only after every event of this round, each in its own RunCallback, bounded
  // the same way.
  for (std::size_t n = g_postedRoutines.size(); n > 0 && !g_postedRoutines.empty() && !GateClosed();
       --n) {
    const std::function<int()> routine = std::move(g_postedRoutines.front());
    g_postedRoutines.pop_front();
    RunCallback(routine);
  }
  if (g_loop.afterRoutines) g_loop.afterRoutines();
}

}  // namespace platform_core
