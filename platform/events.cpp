/*
 * Sends control and panel events, key presses, shortcuts and timer ticks to the program's
 * callbacks through the gate. The backend's EventTargets are asked for the current callback at
 * each send. A send that meets a closed gate is deferred as a fresh call of the same Send
 * function, so the targets are asked again at delivery. Timer ticks are kept apart as a set of
 * owed (panel, control) pairs that DeliverOwedTicks hands out. The functions after the namespace
 * give these to the program and decode a key press's key data.
 */
#include "platform/events.h"

#include <set>
#include <utility>

#include "platform/gate.h"
#include "platform/platform_testing.h"

namespace platform_core {
namespace {

EventTargets g_targets;
// A set, so a timer that falls due several times while the gate is closed owes a single tick.
std::set<std::pair<int, int>> g_owedTicks;  // (panel, control)

}  // namespace

void SetEventTargets(const EventTargets& targets) { g_targets = targets; }

int SendCtrlEvent(int panel, int control, int event, int data1, int data2) {
  CtrlCallbackPtr callback = nullptr;
  void* data = nullptr;
  if (!g_targets.control || !g_targets.control(panel, control, &callback, &data)) return 0;
  // The retry calls SendCtrlEvent anew instead of the captured callback, so a control that is
  // dimmed or gone by then gets nothing.
  return Dispatch([=] { return callback(panel, control, event, data, data1, data2); },
                  [=] { SendCtrlEvent(panel, control, event, data1, data2); });
}

int SendPanelEvent(int panel, int event, int data1, int data2) {
  PanelCallbackPtr callback = nullptr;
  void* data = nullptr;
  if (!g_targets.panel || !g_targets.panel(panel, &callback, &data)) return 0;
  return Dispatch([=] { return callback(panel, event, data, data1, data2); },
                  [=] { SendPanelEvent(panel, event, data1, data2); });
}

bool SendKeyPress(int panel, int control, int keyData) {
  // A control number of 0 or less sends the key straight to the panel.
  if (control > 0) {
    if (SendCtrlEvent(panel, control, EVENT_KEYPRESS, keyData, keyData) != 0) return true;
    if (keyData == VKEY_ENTER && g_targets.commandButton &&
        g_targets.commandButton(panel, control)) {
      // Enter on a command button commits it when the control's callback returned 0 for the key
      // press; the commit's own result is not used.
      SendCtrlEvent(panel, control, EVENT_COMMIT, 0, 0);
      return true;
    }
  }
  return SendPanelEvent(panel, EVENT_KEYPRESS, keyData, keyData) != 0;
}

void SendShortcut(int panel, CtrlCallbackPtr callback) {
  // Dropped, not deferred, while a callback runs or the loop is quitting.
  if (GateClosed() || QuitRequested()) return;
  RunCallback([=] { return callback(panel, 0, EVENT_COMMIT, nullptr, 0, 0); });
}

void TimerTick(int panel, int control) {
  if (QuitRequested()) return;
  if (GateClosed()) {
    g_owedTicks.emplace(panel, control);
    ScheduleDeferredDelivery();
    return;
  }
  // A tick delivered now settles any tick owed for the same timer.
  g_owedTicks.erase({panel, control});
  SendCtrlEvent(panel, control, EVENT_TIMER_TICK, 0, 0);
}

void ForgetOwedTick(int panel, int control) { g_owedTicks.erase({panel, control}); }

void DeliverOwedTicks() {
  // The set is moved out and then cleared, since a moved-from set is only valid, not surely empty;
  // ticks owed again during this delivery go into the emptied set.
  const std::set<std::pair<int, int>> owed = std::move(g_owedTicks);
  g_owedTicks.clear();
  for (const auto& [panel, control] : owed) TimerTick(panel, control);
}

void ForgetOwedTicks() { g_owedTicks.clear(); }

}  // namespace platform_core

// The program's deferred calls and the test seams of events are the core's
// too: they are the gate's and the dispatch's, whichever backend draws.

void PostDeferredCall(DeferredCallPtr callback, void* callbackData) {
  platform_core::PostToGate([callback, callbackData] {
    callback(callbackData);
    return 0;
  });
}

void FireTimerTick(int panel, int control) { platform_core::TimerTick(panel, control); }

int DispatchCtrlEvent(int panel, int control, int event, int eventData1, int eventData2) {
  return platform_core::SendCtrlEvent(panel, control, event, eventData1, eventData2);
}

int DispatchPanelEvent(int panel, int event, int eventData1, int eventData2) {
  return platform_core::SendPanelEvent(panel, event, eventData1, eventData2);
}

bool CallbackRunning() { return platform_core::GateClosed(); }

int GetKeyPressEventVirtualKey(int eventData2) {
  return (eventData2 & platform_core::kCharacterKey) ? 0 : (eventData2 & 0xFF00);
}

int GetKeyPressEventCharacter(int eventData2) {
  // 21 bits hold any Unicode code point, up to 0x10FFFF.
  return (eventData2 & platform_core::kCharacterKey) ? (eventData2 & 0x1FFFFF) : 0;
}

int KeyPressEventIsLeadByte(int /*eventData2*/) { return 0; }

int GetKeyPressEventChord(int eventData2) {
  // Bits 16 to 24 hold the letter and KEY_CHORD_SHIFT as ChordKeyData packed them; a typed
  // character has no chord.
  return (eventData2 & platform_core::kCharacterKey)
             ? 0
             : (eventData2 >> platform_core::kChordShift) & 0x1FF;
}
