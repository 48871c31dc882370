// Qt's side of the core's gate and events (platform/gate.h, events.h): Qt's
// loop delivers what fell due while the gate was closed, the model tells the
// core where the callbacks are, key presses reach the core through the
// application's notify() in the core's key data. Also bringing the platform
// up and down, and the clipboard.

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QTimer>
#include <vector>

#include "platform/com_input.h"
#include "platform/events.h"
#include "platform/gate.h"
#include "platform/platform.h"
#include "platform/qt/platform_testing_qt.h"
#include "platform/qt/qt_internal.h"

namespace platform_detail {
namespace {

// The gate's delivery comes from Qt's loop, as a zero-time timer.
bool ScheduleDelivery() {
  if (!QCoreApplication::instance()) return false;
  QTimer::singleShot(0, QCoreApplication::instance(), platform_core::DeliverDeferred);
  return true;
}

[[maybe_unused]] const bool g_gateLoopSet = [] {
  platform_core::SetGateLoop({ScheduleDelivery, platform_core::DeliverPendingComEvents,
                              platform_core::DeliverOwedTicks, nullptr});
  return true;
}();

// The core's events find the program's callbacks in the model.
[[maybe_unused]] const bool g_eventTargetsSet = [] {
  platform_core::SetEventTargets(platform_core::ModelTargets<FindPanel, FindControl>());
  return true;
}();

// ---- key data --------------------------------------------------------------

// Ctrl (and perhaps Shift) with a letter is a chord (Qt's letter keys are
// their capitals' codes).
int ChordOf(const QKeyEvent* e) {
  const Qt::KeyboardModifiers m = e->modifiers() & ~Qt::KeypadModifier;
  if (e->key() < Qt::Key_A || e->key() > Qt::Key_Z) return VKEY_OTHER;
  if (m != Qt::ControlModifier && m != (Qt::ControlModifier | Qt::ShiftModifier)) return VKEY_OTHER;
  return platform_core::ChordKeyData(e->key(), m & Qt::ShiftModifier);
}

int KeyDataOf(const QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Delete: return VKEY_DELETE;
    case Qt::Key_Backspace: return VKEY_BACKSPACE;
    case Qt::Key_Escape: return VKEY_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VKEY_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VKEY_ENTER;
    case Qt::Key_Up: return VKEY_UP;
    case Qt::Key_Down: return VKEY_DOWN;
    case Qt::Key_Left: return VKEY_LEFT;
    case Qt::Key_Right: return VKEY_RIGHT;
    case Qt::Key_PageUp: return VKEY_PAGE_UP;
    case Qt::Key_PageDown: return VKEY_PAGE_DOWN;
    case Qt::Key_Home: return VKEY_HOME;
    case Qt::Key_End: return VKEY_END;
    case Qt::Key_Insert: return VKEY_INSERT;
    default: break;
  }
  const QString text = e->text();
  const bool command = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (command) return ChordOf(e);
  if (text.isEmpty()) return VKEY_OTHER;
  const char32_t c = text.toUcs4().value(0);
  if (c < 0x20 || c == 0x7F) return VKEY_OTHER;
  return platform_core::CharacterKeyData(c);
}

// Key presses reach the program's callbacks before the widget's own handling,
// once per key: first the callback of the control that has the key, then the
// panel's. A nonzero result swallows the key. The application's notify() sees
// each event once, with the widget it was sent to; Qt then passes an ignored
// key on to the widget's parents itself.
bool DispatchKeyPress(QWidget* receiver, QKeyEvent* key) {
  for (QWidget* w = receiver; w; w = w->parentWidget()) {
    int panel = 0, control = 0;
    if (!OwnerOf(w, &panel, &control)) {
      // A dialog over a panel is a window of its own: its keys are not the panel's.
      if (w->isWindow()) return false;
      continue;
    }
    return platform_core::SendKeyPress(panel, control, KeyDataOf(key));
  }
  return false;
}

class PlatformApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && receiver->isWidgetType() &&
        (DispatchKeyPress(static_cast<QWidget*>(receiver), static_cast<QKeyEvent*>(e)) ||
         TabOutOfTable(static_cast<QWidget*>(receiver), static_cast<QKeyEvent*>(e))))
      return true;
    const bool drag = e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove ||
                      e->type() == QEvent::Drop;
    if (drag && receiver->isWidgetType() &&
        HandleFileDrop(static_cast<QWidget*>(receiver), static_cast<QDropEvent*>(e)))
      return true;
    return QApplication::notify(receiver, e);
  }
};

}  // namespace

}  // namespace platform_detail

using namespace platform_detail;

// ---- start and stop ------------------------------------------------------------

QApplication* CreatePlatformApplication(int& argc, char** argv) {
  return new PlatformApplication(argc, argv);
}

int InitPlatform(int argc, char** argv) {
  if (!QApplication::instance()) {
    if (!DisplayAvailable()) return 0;
    static int s_argc = argc;
    CreatePlatformApplication(s_argc, argv);
  }
  QApplication::setApplicationName("talvorn");
  // Desktops match windows to the launcher entry by this name (Wayland's app_id).
  QGuiApplication::setDesktopFileName("ro.vemora.talvorn");
  QApplication::setQuitOnLastWindowClosed(false);
  InstallDialogTexts();
  InstallAccessibility();
  return 1;
}

// Every window goes and every port closes; the application object stays, for
// a program (or a test) that brings the platform up again.
void ClosePlatform() {
  DiscardAllPanels();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  CloseAllComPorts();
  StopTakingHandOvers();
  platform_core::ForgetPendingEvents();
  platform_core::ForgetOwedTicks();
}

int RunUserInterface() {
  platform_core::SetQuitRequested(false);
  // Without windows the application object is a plain QCoreApplication.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return QCoreApplication::exec();
  return QApplication::exec();
}

void QuitUserInterface(int value) {
  platform_core::SetQuitRequested(true);
  QCoreApplication::exit(value);
}

// ---- the clipboard ---------------------------------------------------------------

std::string GetClipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }
