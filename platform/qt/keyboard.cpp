// The keyboard beyond typing: the shortcuts that the window definitions give
// (a button's keys press it, another control's keys move the focus to it, a
// window's keys run a command or act as its close box), and Tab leaving a table
// even while one of its cells is being edited.

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>

#include "platform/qt/qt_internal.h"

namespace platform_detail {
namespace {

QKeySequence Keys(const char* text) {
  return QKeySequence::fromString(QString::fromUtf8(text), QKeySequence::PortableText);
}

// A cell being edited keeps what was typed before a shortcut acts, as it does
// when a click moves the focus away.
void EndCellEditing(QWidget* window) {
  for (QWidget* w = window->focusWidget(); w && w != window; w = w->parentWidget()) {
    auto* view = qobject_cast<QAbstractItemView*>(w);
    if (view && view != window->focusWidget()) {
      view->setFocus(Qt::ShortcutFocusReason);
      return;
    }
  }
}

QShortcut* NewShortcut(const char* keys, QWidget* window) {
  auto* shortcut = new QShortcut(Keys(keys), window);
  QObject::connect(shortcut, &QShortcut::activated, window, [window] { EndCellEditing(window); });
  return shortcut;
}

// The control's own keys: a button is pressed (a dimmed one ignores them), any
// other control takes the focus, a text box with its text selected.
void OnControlKeys(int panel, int control) {
  Control* c = FindControl(panel, control);
  if (!c || c->dimmed) return;
  if (c->def->kind == ControlKind::CommandButton) {
    SendCtrlEvent(panel, control, EVENT_COMMIT, 0, 0);
    return;
  }
  c->widget->setFocus(Qt::ShortcutFocusReason);
  if (auto* line = qobject_cast<QLineEdit*>(c->widget)) line->selectAll();
}

// The next control that Tab reaches from `from` (backwards: Shift+Tab).
QWidget* NextTabStop(QWidget* from, bool forward) {
  QWidget* w = from;
  do {
    w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    if (w->window() == from->window() && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
        w->isVisible() && !w->focusProxy())
      return w;
  } while (w != from);
  return nullptr;
}

}  // namespace

void InstallShortcuts(int panel, Panel& p) {
  for (auto& [id, c] : p.controls) {
    if (!c.def->shortcut || !c.widget) continue;
    QShortcut* shortcut = NewShortcut(c.def->shortcut, p.window);
    QObject::connect(shortcut, &QShortcut::activated,
                     [panel, id = id] { OnControlKeys(panel, id); });
    c.widget->setToolTip(Keys(c.def->shortcut).toString(QKeySequence::NativeText));
  }
  if (p.def->closeKeys) {
    QShortcut* shortcut = NewShortcut(p.def->closeKeys, p.window);
    QObject::connect(shortcut, &QShortcut::activated,
                     [panel] { SendPanelEvent(panel, EVENT_CLOSE, 0, 0); });
  }
  for (const ShortcutDef& s : p.def->shortcuts) {
    CtrlCallbackPtr callback =
        Program().resolveCtrlCallback ? Program().resolveCtrlCallback(s.callback) : nullptr;
    if (!callback) continue;
    QShortcut* shortcut = NewShortcut(s.keys, p.window);
    QObject::connect(shortcut, &QShortcut::activated,
                     [panel, callback] { platform_core::SendShortcut(panel, callback); });
  }
}

bool TabOutOfTable(QWidget* receiver, const QKeyEvent* key) {
  const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
  if (!tab || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
  QAbstractItemView* view = nullptr;
  for (QWidget* w = receiver->parentWidget(); w && !view; w = w->parentWidget())
    view = qobject_cast<QAbstractItemView*>(w);
  if (!view) return false;  // a table itself passes Tab on by its own rule
  const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
  view->setFocus(Qt::TabFocusReason);  // the cell keeps what was typed
  if (QWidget* next = NextTabStop(view, forward))
    next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

}  // namespace platform_detail
