#pragma once
// The program's window events, the same on every system: a control's or a
// panel's callback runs through the gate (platform/gate.h), a key press goes
// first to the control that has it, then to its panel, a timer owes one tick
// however many fell due while the gate was closed. A backend only says where
// the callbacks are now (EventTargets) and reports what the user did.

#include "platform/platform.h"
#include "platform/window_def.h"

namespace platform_core {

// The key data both backends give a key press (the Get*KeyPressEvent*
// functions read it): a typed character above kCharacterKey; otherwise a
// virtual key, and for Ctrl (and perhaps Shift) with a letter the letter and
// KEY_CHORD_SHIFT from bit kChordShift up.
constexpr int kCharacterKey = 0x40000000;
constexpr int kChordShift = 16;
constexpr int CharacterKeyData(char32_t c) { return kCharacterKey | static_cast<int>(c); }
constexpr int ChordKeyData(int letter, bool shift) {
  return VKEY_OTHER | ((letter | (shift ? KEY_CHORD_SHIFT : 0)) << kChordShift);
}

// A backend's model, looked at when an event is sent and again when one that
// waited is handed out (the control may be dimmed or gone by then). control
// gives false for a control without a callback, dimmed or unknown;
// commandButton says the control is a command button that may be pressed now
// (not dimmed).
struct EventTargets {
  bool (*control)(int panel, int control, CtrlCallbackPtr* callback, void** data) = nullptr;
  bool (*panel)(int panel, PanelCallbackPtr* callback, void** data) = nullptr;
  bool (*commandButton)(int panel, int control) = nullptr;
};
void SetEventTargets(const EventTargets& targets);

// The targets of a backend whose model finds a panel and a control by
// handle (nullptr when unknown) and keeps in them the fields both backends'
// models have: callback, callbackData, dimmed, def.
template <auto findPanel, auto findControl>
EventTargets ModelTargets() {
  return {
      [](int panel, int control, CtrlCallbackPtr* callback, void** data) {
        const auto* c = findControl(panel, control);
        if (!c || !c->callback || c->dimmed) return false;
        *callback = c->callback;
        *data = c->callbackData;
        return true;
      },
      [](int panel, PanelCallbackPtr* callback, void** data) {
        const auto* p = findPanel(panel);
        if (!p || !p->callback) return false;
        *callback = p->callback;
        *data = p->callbackData;
        return true;
      },
      [](int panel, int control) {
        const auto* c = findControl(panel, control);
        return c && c->def->kind == ControlKind::CommandButton && !c->dimmed;
      },
  };
}

// Through the gate: the callback's result, or 0 when there is none or the
// event waits for the gate.
int SendCtrlEvent(int panel, int control, int event, int data1, int data2);
int SendPanelEvent(int panel, int event, int data1, int data2);
// A key press on a control (0: on the window itself): the control's callback,
// then Enter presses a command button, then the panel's callback. True when
// the key was taken: the control's own handling must not see it then.
bool SendKeyPress(int panel, int control, int keyData);

// A window's shortcut whose callback belongs to no control: it runs now, or
// not at all while another callback runs (the user pressed it then; it is
// not an event to hand out later).
void SendShortcut(int panel, CtrlCallbackPtr callback);

// A timer fell due. While the gate is closed one tick is owed, delivered
// after the events that waited; a timer stopped meanwhile owes nothing.
void TimerTick(int panel, int control);
void ForgetOwedTick(int panel, int control);
// The owed ticks: a backend's loop delivers them after the events that
// waited (GateLoop's afterEvents) and forgets them with the pending events.
void DeliverOwedTicks();
void ForgetOwedTicks();

}  // namespace platform_core
