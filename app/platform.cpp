// Windows, controls, tables, dialogs, timers and the one-at-a-time gate of the
// platform layer, on Qt Widgets. Serial ports are in platform_serial.cpp, files
// and settings in platform_files.cpp, operating-system details in
// platform_linux.cpp.

#include "app/platform.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <deque>
#include <map>

#include "app/platform_internal.h"
#include "app/platform_testing.h"
#include "ui/callbacks.h"
#include "ui/window_defs.h"

namespace {

// ---- model of loaded panels ----------------------------------------------

class PanelWindow;
// A loaded control. def points into the panel's definition, which must outlive the panel, because
// it is read on each event and value access.
class TableControl;

struct Control {
  const ControlDef* def = nullptr;
  CtrlCallbackPtr callback = nullptr;
  void* callbackData = nullptr;
  QWidget* widget = nullptr;     // nullptr for timers
  QLabel* label = nullptr;       // the label of a box or table, if any
  QTimer* timer = nullptr;       // timers only
  // QSlider holds an int: after setting 2.6, the slide shows 3, but GetCtrlVal returns 2.6.
  double value = 0;              // slides keep the exact value set
  // A dimmed control also gets no events, because SendCtrlEvent drops them.
  bool dimmed = false;
  bool tickDeferred = false;     // a tick fell due while the gate was closed
};

// A loaded window: its definition, its resolved panel callback, its widget, and its controls by
// id.
struct Panel {
  const PanelDef* def = nullptr;
  PanelCallbackPtr callback = nullptr;
  void* callbackData = nullptr;
  PanelWindow* window = nullptr;
  std::map<int, Control> controls;
};

// Handles come from g_nextHandle, which only ever increases, so a discarded panel's handle is
// never given out again.
std::map<int, Panel> g_panels;
int g_nextHandle = 1;
// Control 0 stands for the panel's window. DispatchKeyPress finds the key's owner here, and
// ForgetWidgetsOf removes a panel's entries when the panel is discarded.
std::map<const QWidget*, std::pair<int, int>> g_widgetOwner;  // widget -> (panel, control)

// The gate is closed while this is above zero.
int g_depth = 0;               // callbacks running, nested ones included

// A control or panel event that came while the gate was closed (control 0:
// the panel's own), delivered in order once it opens.
struct PendingEvent {
  int panel, control, event, data1, data2;
};
// The queue is emptied only by DeliverDeferred and by ResetPlatformForTesting.
std::deque<PendingEvent> g_pendingEvents;
bool g_quitRequested = false;  // no callback runs between Quit and the loop's end
// Keeps at most one delivery queued on the event loop at a time.
bool g_deliveryScheduled = false;

// The pointer stays valid while other panels are added, and stops being valid once this panel is
// erased.
Panel* FindPanel(int handle) {
  auto it = g_panels.find(handle);
  return it == g_panels.end() ? nullptr : &it->second;
}

Control* FindControl(int panel, int control) {
  Panel* p = FindPanel(panel);
  if (!p) return nullptr;
  auto it = p->controls.find(control);
  return it == p->controls.end() ? nullptr : &it->second;
}

// ---- event dispatch --------------------------------------------------------

// Defers the event when another callback is running; true if it did.
bool Deferred(int panel, int control, int event, int data1, int data2) {
  if (!platform_detail::GateClosed()) return false;
  g_pendingEvents.push_back({panel, control, event, data1, data2});
  platform_detail::ScheduleDeferredDelivery();
  return true;
}

// Returns 0 without calling anything for an unknown control, a missing callback, a dimmed control,
// or after Quit. A deferred event also returns 0, so a deferred key press is never swallowed. The
// callback and its data are copied out first, so the call never goes through c, which a callback
// that discards its own panel would leave dangling.
int SendCtrlEvent(int panel, int control, int event, int data1, int data2) {
  Control* c = FindControl(panel, control);
  if (!c || !c->callback || c->dimmed || g_quitRequested) return 0;
  if (Deferred(panel, control, event, data1, data2)) return 0;
  CtrlCallbackPtr cb = c->callback;
  void* data = c->callbackData;
  return platform_detail::RunCallback(
      [=] { return cb(panel, control, event, data, data1, data2); });
}

int SendPanelEvent(int panel, int event, int data1, int data2) {
  Panel* p = FindPanel(panel);
  if (!p || !p->callback || g_quitRequested) return 0;
  if (Deferred(panel, 0, event, data1, data2)) return 0;
  PanelCallbackPtr cb = p->callback;
  void* data = p->callbackData;
  return platform_detail::RunCallback([=] { return cb(panel, event, data, data1, data2); });
}

// While the gate is closed, the tick only sets the owed flag. Five ticks that fall due during one
// long callback still give one tick afterwards.
void TimerTick(int panel, int control) {
  Control* c = FindControl(panel, control);
  if (!c || g_quitRequested) return;
  if (platform_detail::GateClosed()) {
    c->tickDeferred = true;  // one tick is owed, however many fell due
    platform_detail::ScheduleDeferredDelivery();
    return;
  }
  // The flag is cleared before sending. A tick that SendCtrlEvent then drops, for a dimmed control
  // or after Quit, is not owed again.
  c->tickDeferred = false;
  SendCtrlEvent(panel, control, EVENT_TIMER_TICK, 0, 0);
}

// What fell due while the gate was closed: the panel's answers first (a
// transfer whose answer is already here must not be abandoned by an owed
// tick), then the control and panel events in order, then one owed tick per
// timer. Each runs with the gate open; whatever it defers again waits for the
// next delivery.
void DeliverDeferred() {
  // Cleared first, so that anything deferred during this pass schedules a new delivery.
  g_deliveryScheduled = false;
  // When a callback is still running, for example during a nested event loop, nothing is delivered
  // here; RunCallback schedules the delivery again once the depth returns to zero.
  if (platform_detail::GateClosed() || g_quitRequested) return;
  platform_detail::DeliverPendingComEvents();
  // n is the queue's length at the start. With three events queued, only those three run, even if
  // their callbacks defer new ones; the new ones wait for the next delivery.
  for (std::size_t n = g_pendingEvents.size(); n > 0 && !g_pendingEvents.empty(); --n) {
    const PendingEvent e = g_pendingEvents.front();
    g_pendingEvents.pop_front();
    if (e.control)
      SendCtrlEvent(e.panel, e.control, e.event, e.data1, e.data2);
    else
      SendPanelEvent(e.panel, e.event, e.data1, e.data2);
  }
  // The owed timers are collected first, because a tick's callback may discard panels while
  // g_panels is being walked; TimerTick looks each control up again.
  std::vector<std::pair<int, int>> owed;
  for (auto& [handle, panel] : g_panels)
    for (auto& [id, control] : panel.controls)
      if (control.tickDeferred) owed.emplace_back(handle, id);
  for (auto [panel, control] : owed) TimerTick(panel, control);
}

// ---- key data --------------------------------------------------------------

constexpr int kCharacterKey = 0x40000000;

// Named keys map to their VKEY codes. Any other key takes the first code point of its text, ORed
// with kCharacterKey, so 'a' gives 0x40000061. An empty text, a Ctrl, Alt or Meta chord, a control
// character or DEL gives VKEY_OTHER.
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
  if (text.isEmpty() || command) return VKEY_OTHER;
  const char32_t c = text.toUcs4().value(0);
  if (c < 0x20 || c == 0x7F) return VKEY_OTHER;
  return kCharacterKey | static_cast<int>(c);
}

// Key presses reach the program's callbacks before the widget's own handling,
// once per key: first the callback of the control that has the key, then the
// panel's. A nonzero result swallows the key. The application's notify() sees
// each event once, with the widget it was sent to; Qt then passes an ignored
// key on to the widget's parents itself.
bool DispatchKeyPress(QWidget* receiver, QKeyEvent* key) {
  // Walks from the receiver up through its parents to the first registered widget. Reaching a
  // separate window before any registered widget leaves the key to Qt.
  for (QWidget* w = receiver; w; w = w->parentWidget()) {
    auto owner = g_widgetOwner.find(w);
    if (owner == g_widgetOwner.end()) {
      // A dialog over a panel is a window of its own: its keys are not the panel's.
      if (w->isWindow()) return false;
      continue;
    }
    // Only the nearest registered widget is handled; the walk ends here in every case.
    auto [panel, control] = owner->second;
    // The same key data goes out as both event data words.
    const int data = KeyDataOf(key);
    if (control > 0) {
      if (SendCtrlEvent(panel, control, EVENT_KEYPRESS, data, data) != 0) return true;
      Control* c = FindControl(panel, control);
      // Enter on an undimmed command button is sent as a commit and swallowed.
      if (c && c->def->kind == ControlKind::CommandButton && !c->dimmed && data == VKEY_ENTER) {
        SendCtrlEvent(panel, control, EVENT_COMMIT, 0, 0);
        return true;
      }
    }
    return SendPanelEvent(panel, EVENT_KEYPRESS, data, data) != 0;
  }
  return false;
}

class PlatformApplication : public QApplication {
 public:
  using QApplication::QApplication;
  // Only key presses sent to widgets are intercepted; a swallowed key never reaches the widget or
  // its parents.
  bool notify(QObject* receiver, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && receiver->isWidgetType() &&
        DispatchKeyPress(static_cast<QWidget*>(receiver), static_cast<QKeyEvent*>(e)))
      return true;
    return QApplication::notify(receiver, e);
  }
};

// ---- widgets ---------------------------------------------------------------

class PanelWindow : public QWidget {
 public:
  // handle_ is the panel's handle in g_panels, used to send this window's events.
  explicit PanelWindow(int handle) : handle_(handle) {}

 protected:
  // The close box only reports the close event; the window goes when the
  // program discards it.
  void closeEvent(QCloseEvent* e) override {
    // Ignoring the event keeps the window open whatever the callback does; it goes only by
    // DiscardPanel or HidePanel.
    e->ignore();
    SendPanelEvent(handle_, EVENT_CLOSE, 0, 0);
  }
  bool event(QEvent* e) override {
    // Activation and deactivation become focus events, and are still passed on to QWidget.
    if (e->type() == QEvent::WindowActivate) SendPanelEvent(handle_, EVENT_GOT_FOCUS, 0, 0);
    if (e->type() == QEvent::WindowDeactivate) SendPanelEvent(handle_, EVENT_LOST_FOCUS, 0, 0);
    return QWidget::event(e);
  }

 private:
  int handle_;
};

class TableControl : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;
  bool editing() const { return state() == QAbstractItemView::EditingState; }
  // The view lays itself out lazily; scrolling needs the scroll bar's range now.
  void showRowAtTop(int row) {
    updateGeometries();
    scrollTo(model()->index(row, 0), QAbstractItemView::PositionAtTop);
  }
  // rowAt gives -1 for an empty table, so callers check the row count first, as GetCtrlAttribute
  // does.
  int firstVisibleRow() {
    updateGeometries();
    return rowAt(0);
  }
};

// Creates the widget for one control kind and connects the signals a user's action emits to the
// control's events; a timer has no widget.
QWidget* MakeWidget(int panel, const ControlDef& d, Control& c, QWidget* parent) {
  switch (d.kind) {
    case ControlKind::CommandButton: {
      auto* b = new QPushButton(QString::fromUtf8(d.text), parent);
      b->setAutoDefault(false);
      QObject::connect(b, &QPushButton::clicked,
                       [panel, id = d.id] { SendCtrlEvent(panel, id, EVENT_COMMIT, 0, 0); });
      return b;
    }
    case ControlKind::OptionButton: {
      auto* b = new QCheckBox(QString::fromUtf8(d.text), parent);
      // clicked comes only from the user, never from setChecked, so setting a value is not
      // reported as a commit.
      QObject::connect(b, &QCheckBox::clicked,
                       [panel, id = d.id] { SendCtrlEvent(panel, id, EVENT_COMMIT, 0, 0); });
      return b;
    }
    case ControlKind::TextMessage: {
      auto* l = new QLabel(QString::fromUtf8(d.text ? d.text : ""), parent);
      l->setTextFormat(Qt::PlainText);
      return l;
    }
    case ControlKind::Slide: {
      auto* s = new QSlider(Qt::Horizontal, parent);
      // Marked before anything else: accessibility may describe the widget
      // as soon as its value is first set.
      if (d.displayOnly) platform_detail::MarkDisplayOnly(s, d.initial);
      // The range and the shown position are whole numbers, while c.value keeps the definition's
      // exact initial value.
      s->setRange(static_cast<int>(d.minimum), static_cast<int>(d.maximum));
      s->setValue(static_cast<int>(std::lround(d.initial)));
      c.value = d.initial;
      if (d.displayOnly) {
        s->setAttribute(Qt::WA_TransparentForMouseEvents);
        s->setFocusPolicy(Qt::NoFocus);
      }
      return s;
    }
    case ControlKind::Numeric: {
      auto* n = new QSpinBox(parent);
      if (d.displayOnly) platform_detail::MarkDisplayOnly(n, d.initial);
      n->setRange(static_cast<int>(d.minimum), static_cast<int>(d.maximum));
      n->setSingleStep(static_cast<int>(d.increment));
      // The value is set before valueChanged is connected, so the initial value is not reported.
      n->setValue(static_cast<int>(d.initial));
      if (d.displayOnly) {
        n->setReadOnly(true);
        n->setButtonSymbols(QAbstractSpinBox::NoButtons);
      }
      QObject::connect(n, &QSpinBox::valueChanged,
                       [panel, id = d.id] { SendCtrlEvent(panel, id, EVENT_VAL_CHANGED, 0, 0); });
      return n;
    }
    case ControlKind::String: {
      auto* e = new QLineEdit(parent);
      if (d.maxLength > 0) e->setMaxLength(d.maxLength);
      e->setReadOnly(d.displayOnly);
      // textEdited comes only from the user's typing, never from setText.
      QObject::connect(e, &QLineEdit::textEdited,
                       [panel, id = d.id] { SendCtrlEvent(panel, id, EVENT_VAL_CHANGED, 0, 0); });
      return e;
    }
    case ControlKind::Frame: {
      auto* f = new QFrame(parent);
      f->setFrameShape(QFrame::Box);
      f->setFrameShadow(QFrame::Sunken);
      return f;
    }
    case ControlKind::Picture: {
      auto* l = new QLabel(parent);
      if (d.image) l->setPixmap(QPixmap(QString::fromUtf8(d.image)));
      l->setScaledContents(true);
      return l;
    }
    case ControlKind::Table: {
      // A table starts with no rows; InsertTableRows adds them.
      auto* t = new TableControl(0, static_cast<int>(d.columns.size()), parent);
      t->verticalHeader()->setVisible(false);
      bool headings = false;
      for (std::size_t i = 0; i < d.columns.size(); ++i) {
        const ColumnDef& col = d.columns[i];
        t->setHorizontalHeaderItem(
            static_cast<int>(i), new QTableWidgetItem(QString::fromUtf8(col.heading ? col.heading : "")));
        t->setColumnWidth(static_cast<int>(i), col.width);
        headings = headings || col.heading;
      }
      // The header row is shown only when at least one column has a heading.
      t->horizontalHeader()->setVisible(headings);
      // Rows and columns go out 1-based as the event's data: an edit in the first cell gives 1, 1.
      // The setters block this signal, so only the user's edits arrive.
      QObject::connect(t, &QTableWidget::itemChanged, [panel, id = d.id](QTableWidgetItem* item) {
        SendCtrlEvent(panel, id, EVENT_VAL_CHANGED, item->row() + 1, item->column() + 1);
      });
      return t;
    }
    case ControlKind::Timer:
      return nullptr;
  }
  return nullptr;
}

void BuildControl(int handle, Panel& p, const ControlDef& d) {
  Control& c = p.controls[d.id];
  c.def = &d;
  // The name is resolved once, at load. A name that does not resolve leaves the control silent
  // until InstallCtrlCallback gives it a callback.
  c.callback = d.callback ? ResolveCtrlCallback(d.callback) : nullptr;
  if (d.kind == ControlKind::Timer) {
    c.timer = new QTimer(p.window);
    // The interval is given in seconds and set in milliseconds: 0.5 becomes 500.
    c.timer->setInterval(static_cast<int>(std::lround(d.interval * 1000)));
    QObject::connect(c.timer, &QTimer::timeout, [handle, id = d.id] { TimerTick(handle, id); });
    // A dimmed timer is built stopped; its control's dimmed flag stays false, because it returns
    // before the dimming below.
    if (!d.dimmed) c.timer->start();
    return;
  }
  QWidget* w = MakeWidget(handle, d, c, p.window);
  c.widget = w;
  w->setGeometry(d.x, d.y, d.width, d.height);
  w->setAccessibleDescription(QString::fromUtf8(d.constant));
  g_widgetOwner[w] = {handle, d.id};
  // Only boxes, numerics, tables and slides with a text get a separate label; buttons show their
  // text themselves.
  const bool labelled = d.text && (d.kind == ControlKind::String || d.kind == ControlKind::Numeric ||
                                   d.kind == ControlKind::Table || d.kind == ControlKind::Slide);
  if (labelled) {
    // A box's label stands above it (or to its left for numerics, by the
    // definition's placement); screen readers name the box by it.
    c.label = new QLabel(QString::fromUtf8(d.text), p.window);
    c.label->setBuddy(w);
    c.label->adjustSize();
    // A numeric's label sits 6 pixels to its left, centred on its height: a box at y 100 and 24
    // high, with a 16-high label, puts the label at y 104. Any other label sits 2 pixels above.
    if (d.kind == ControlKind::Numeric)
      c.label->move(d.x - c.label->width() - 6, d.y + (d.height - c.label->height()) / 2);
    else
      c.label->move(d.x, d.y - c.label->height() - 2);
    w->setAccessibleName(QString::fromUtf8(d.text));
  }
  // Frames and pictures let mouse clicks through and go below the widgets already created, so they
  // do not cover controls.
  if (d.kind == ControlKind::Frame || d.kind == ControlKind::Picture) {
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->lower();
  }
  if (d.dimmed) {
    c.dimmed = true;
    w->setEnabled(false);
    if (c.label) c.label->setEnabled(false);
  }
}

// Removes every entry of the panel, its window included, erasing while it iterates.
void ForgetWidgetsOf(int handle) {
  for (auto it = g_widgetOwner.begin(); it != g_widgetOwner.end();)
    it = it->second.first == handle ? g_widgetOwner.erase(it) : std::next(it);
}

// ---- values ----------------------------------------------------------------

int SetNumber(Control* c, double v) {
  // Only slides, numerics and option buttons take a number; any other kind gives PLAT_ERR_FAILED.
  // Signals are blocked, so setting a value is never reported as the user's change.
  if (!c) return PLAT_ERR_BAD_HANDLE;
  if (c->def->kind == ControlKind::Slide) {
    c->value = v;
    QSignalBlocker block(c->widget);
    static_cast<QSlider*>(c->widget)->setValue(static_cast<int>(std::lround(v)));
    platform_detail::ShowIndicatorValue(c->widget, v);
    return 0;
  }
  if (c->def->kind == ControlKind::Numeric) {
    QSignalBlocker block(c->widget);
    auto* box = static_cast<QSpinBox*>(c->widget);
    box->setValue(static_cast<int>(std::lround(v)));
    // The value passed on is the box's value after QSpinBox clamps it to the range: 12 in a range
    // of 0 to 10 passes 10.
    platform_detail::ShowIndicatorValue(c->widget, box->value());
    return 0;
  }
  if (c->def->kind == ControlKind::OptionButton) {
    QSignalBlocker block(c->widget);
    static_cast<QCheckBox*>(c->widget)->setChecked(v != 0);
    return 0;
  }
  return PLAT_ERR_FAILED;
}

// v must point to a double. A slide gives back the exact value it was last set to, not the rounded
// position.
int GetNumber(Control* c, double* v) {
  if (!c) return PLAT_ERR_BAD_HANDLE;
  switch (c->def->kind) {
    case ControlKind::Slide: *v = c->value; return 0;
    case ControlKind::Numeric: *v = static_cast<QSpinBox*>(c->widget)->value(); return 0;
    case ControlKind::OptionButton: *v = static_cast<QCheckBox*>(c->widget)->isChecked(); return 0;
    default: return PLAT_ERR_FAILED;
  }
}

// nullptr for an unknown control or any kind other than a table.
TableControl* TableOf(int panel, int control) {
  Control* c = FindControl(panel, control);
  return c && c->def->kind == ControlKind::Table ? static_cast<TableControl*>(c->widget) : nullptr;
}

// cell.x is the column and cell.y the row, both 1-based; outside the table the result is nullptr.
// A missing item is created with signals blocked, so creating it does not count as a change.
QTableWidgetItem* CellItem(TableControl* t, Point cell) {
  if (!t || cell.x < 1 || cell.y < 1 || cell.x > t->columnCount() || cell.y > t->rowCount())
    return nullptr;
  QTableWidgetItem* item = t->item(cell.y - 1, cell.x - 1);
  if (!item) {
    QSignalBlocker block(t);
    item = new QTableWidgetItem;
    t->setItem(cell.y - 1, cell.x - 1, item);
  }
  return item;
}

}  // namespace

// ---- the gate ----------------------------------------------------------------

namespace platform_detail {

bool GateClosed() { return g_depth > 0; }
bool QuitRequested() { return g_quitRequested; }

// The depth counts nested callbacks too. Only when the outermost one returns is the delivery of
// what was deferred scheduled.
int RunCallback(const std::function<int()>& callback) {
  ++g_depth;
  const int result = callback();
  --g_depth;
  if (g_depth == 0) ScheduleDeferredDelivery();
  return result;
}

// Without an application instance nothing is scheduled. A zero-delay single shot runs the delivery
// from the event loop, after the current work ends.
void ScheduleDeferredDelivery() {
  if (g_deliveryScheduled || !QCoreApplication::instance()) return;
  g_deliveryScheduled = true;
  QTimer::singleShot(0, QCoreApplication::instance(), DeliverDeferred);
}

}  // namespace platform_detail

// ---- start and stop ------------------------------------------------------------

QApplication* CreatePlatformApplication(int& argc, char** argv) {
  return new PlatformApplication(argc, argv);
}

int InitPlatform(int argc, char** argv) {
  if (!QApplication::instance()) {
    // Returns 0 when no display is available, leaving no application.
    if (!platform_detail::DisplayAvailable()) return 0;
    // static keeps the count alive, because QApplication holds a reference to argc for its whole
    // life.
    static int s_argc = argc;
    CreatePlatformApplication(s_argc, argv);
  }
  QApplication::setApplicationName("talvorn");
  // Hiding every window does not end the loop; only QuitUserInterface does.
  QApplication::setQuitOnLastWindowClosed(false);
  platform_detail::InstallAccessibility();
  return 1;
}

// Closing is the same full reset the tests use.
void ClosePlatform() { ResetPlatformForTesting(); }

int RunUserInterface() {
  // Cleared here so that a later run delivers events again.
  g_quitRequested = false;
  return QApplication::exec();
}

void QuitUserInterface(int value) {
  // Set before exit, so that no callback runs between the request and the loop's end.
  g_quitRequested = true;
  QCoreApplication::exit(value);
}

// ---- windows -------------------------------------------------------------------

int LoadPanel(int /*parentPanel*/, const char* resource, int panelNumber) {
  // The parent panel is ignored. The result is -1 when no definition matches.
  const PanelDef* def = FindPanelDef(resource, panelNumber);
  return def ? LoadPanelFromDefinition(*def) : -1;
}

// Without an application instance the result is an error. Otherwise the window is built hidden,
// with all its controls, and shown only by DisplayPanel.
int LoadPanelFromDefinition(const PanelDef& definition) {
  const PanelDef* def = &definition;
  if (!QApplication::instance()) return PLAT_ERR_NO_DEFINITION;
  const int handle = g_nextHandle++;
  Panel& p = g_panels[handle];
  p.def = def;
  p.callback = def->callback ? ResolvePanelCallback(def->callback) : nullptr;
  p.window = new PanelWindow(handle);
  p.window->setWindowTitle(QString::fromUtf8(def->title));
  p.window->setFixedSize(def->width, def->height);
  p.window->setAccessibleName(QString::fromUtf8(def->title));
  g_widgetOwner[p.window] = {handle, 0};
  for (const ControlDef& d : def->controls) BuildControl(handle, p, d);
  return handle;
}

int DisplayPanel(int panel) {
  Panel* p = FindPanel(panel);
  if (!p) return PLAT_ERR_BAD_HANDLE;
  p->window->show();
  p->window->raise();
  p->window->activateWindow();
  return 0;
}

int HidePanel(int panel) {
  Panel* p = FindPanel(panel);
  if (!p) return PLAT_ERR_BAD_HANDLE;
  p->window->hide();
  return 0;
}

// Timers are stopped and every lookup entry is removed before the window goes, so no tick or key
// finds the panel afterwards.
int DiscardPanel(int panel) {
  Panel* p = FindPanel(panel);
  if (!p) return PLAT_ERR_BAD_HANDLE;
  PanelWindow* window = p->window;
  for (auto& [id, c] : p->controls)
    if (c.timer) c.timer->stop();
  ForgetWidgetsOf(panel);
  g_panels.erase(panel);
  // The window may be the one whose event is being handled right now.
  window->hide();
  // deleteLater waits for the event loop; the controls' widgets and timers are the window's
  // children and go with it.
  window->deleteLater();
  return 0;
}

// ---- control values and attributes -----------------------------------------------

int SetCtrlVal(int panel, int control, int value) {
  return SetCtrlVal(panel, control, static_cast<double>(value));
}

int SetCtrlVal(int panel, int control, double value) {
  return SetNumber(FindControl(panel, control), value);
}

int SetCtrlVal(int panel, int control, const std::string& text) {
  Control* c = FindControl(panel, control);
  if (!c) return PLAT_ERR_BAD_HANDLE;
  const QString t = QString::fromUtf8(text.c_str());
  // Pictures are QLabels too; checking the kind keeps text off them.
  if (auto* l = qobject_cast<QLabel*>(c->widget); l && c->def->kind == ControlKind::TextMessage) {
    l->setText(t);
  } else if (auto* e = qobject_cast<QLineEdit*>(c->widget)) {
    QSignalBlocker block(e);
    e->setText(t);
  } else if (auto* b = qobject_cast<QAbstractButton*>(c->widget)) {
    b->setText(t);
  } else {
    return PLAT_ERR_FAILED;
  }
  return 0;
}

int GetCtrlVal(int panel, int control, double* value) {
  return GetNumber(FindControl(panel, control), value);
}

int GetCtrlVal(int panel, int control, int* value) {
  double v = 0;
  const int r = GetCtrlVal(panel, control, &v);
  if (r == 0) *value = static_cast<int>(std::lround(v));
  return r;
}

int GetCtrlVal(int panel, int control, unsigned* value) {
  double v = 0;
  const int r = GetCtrlVal(panel, control, &v);
  if (r == 0) *value = static_cast<unsigned>(std::lround(v));
  return r;
}

int GetCtrlVal(int panel, int control, std::string* text) {
  Control* c = FindControl(panel, control);
  if (!c) return PLAT_ERR_BAD_HANDLE;
  QString t;
  if (auto* l = qobject_cast<QLabel*>(c->widget); l && c->def->kind == ControlKind::TextMessage)
    t = l->text();
  else if (auto* e = qobject_cast<QLineEdit*>(c->widget))
    t = e->text();
  else if (auto* b = qobject_cast<QAbstractButton*>(c->widget))
    t = b->text();
  else
    return PLAT_ERR_FAILED;
  *text = t.toStdString();
  return 0;
}

int SetCtrlAttribute(int panel, int control, int attribute, int value) {
  Control* c = FindControl(panel, control);
  if (!c) return PLAT_ERR_BAD_HANDLE;
  switch (attribute) {
    case ATTR_DIMMED:
      // Dimming both greys out the widget and label and stops the control's events.
      c->dimmed = value != 0;
      if (c->widget) c->widget->setEnabled(!c->dimmed);
      if (c->label) c->label->setEnabled(!c->dimmed);
      return 0;
    case ATTR_ENABLED:
      // Only timers take this attribute. Stopping one also drops a tick it owed.
      if (!c->timer) return PLAT_ERR_FAILED;
      if (value) {
        c->timer->start();
      } else {
        c->timer->stop();
        c->tickDeferred = false;
      }
      return 0;
    case ATTR_CTRL_VAL:
      return SetNumber(c, value);
    case ATTR_FIRST_VISIBLE_ROW:
      // The row is 1-based and must lie within the table.
      if (auto* t = TableOf(panel, control); t && value >= 1 && value <= t->rowCount()) {
        t->showRowAtTop(value - 1);
        return 0;
      }
      return PLAT_ERR_FAILED;
    case ATTR_INTERVAL:
      // An interval given as an int goes to the double overload, which holds the timer code.
      return SetCtrlAttribute(panel, control, attribute, static_cast<double>(value));
    default:
      return PLAT_ERR_FAILED;
  }
}

int SetCtrlAttribute(int panel, int control, int attribute, double value) {
  Control* c = FindControl(panel, control);
  if (!c) return PLAT_ERR_BAD_HANDLE;
  if (attribute == ATTR_INTERVAL) {
    if (!c->timer) return PLAT_ERR_FAILED;
    c->timer->setInterval(static_cast<int>(std::lround(value * 1000)));
    return 0;
  }
  if (attribute == ATTR_CTRL_VAL) return SetNumber(c, value);
  // The remaining attributes are truncated to int: a dimmed value of 0.9 becomes 0, not dimmed.
  return SetCtrlAttribute(panel, control, attribute, static_cast<int>(value));
}

int GetCtrlAttribute(int panel, int control, int attribute, int* value) {
  Control* c = FindControl(panel, control);
  if (!c) return PLAT_ERR_BAD_HANDLE;
  switch (attribute) {
    // Gives 0 or 1.
    case ATTR_DIMMED: *value = c->dimmed; return 0;
    case ATTR_ENABLED:
      if (!c->timer) return PLAT_ERR_FAILED;
      *value = c->timer->isActive();
      return 0;
    case ATTR_CTRL_VAL: return GetCtrlVal(panel, control, value);
    case ATTR_FIRST_VISIBLE_ROW:
      if (auto* t = TableOf(panel, control)) {
        *value = t->rowCount() ? t->firstVisibleRow() + 1 : 0;
        return 0;
      }
      return PLAT_ERR_FAILED;
    case ATTR_TABLE_RUN_STATE:
      if (auto* t = TableOf(panel, control)) {
        *value = t->editing() ? VAL_EDIT_STATE : VAL_SELECT_STATE;
        return 0;
      }
      return PLAT_ERR_FAILED;
    default: return PLAT_ERR_FAILED;
  }
}

int GetCtrlAttribute(int panel, int control, int attribute, double* value) {
  Control* c = FindControl(panel, control);
  if (!c) return PLAT_ERR_BAD_HANDLE;
  // The interval comes back in seconds: 500 ms gives 0.5. For a control that is not a timer, the
  // int overload answers with a failure.
  if (attribute == ATTR_INTERVAL && c->timer) {
    *value = c->timer->interval() / 1000.0;
    return 0;
  }
  if (attribute == ATTR_CTRL_VAL) return GetNumber(c, value);
  int v = 0;
  const int r = GetCtrlAttribute(panel, control, attribute, &v);
  if (r == 0) *value = v;
  return r;
}

int SetActiveCtrl(int panel, int control) {
  Control* c = FindControl(panel, control);
  // Timers have no widget and give PLAT_ERR_BAD_HANDLE.
  if (!c || !c->widget) return PLAT_ERR_BAD_HANDLE;
  c->widget->setFocus(Qt::OtherFocusReason);
  return 0;
}

int InstallCtrlCallback(int panel, int control, CtrlCallbackPtr callback, void* callbackData) {
  Control* c = FindControl(panel, control);
  if (!c) return PLAT_ERR_BAD_HANDLE;
  // This replaces any callback; nullptr silences the control.
  c->callback = callback;
  c->callbackData = callbackData;
  return 0;
}

int InstallPanelCallback(int panel, PanelCallbackPtr callback, void* callbackData) {
  Panel* p = FindPanel(panel);
  if (!p) return PLAT_ERR_BAD_HANDLE;
  p->callback = callback;
  p->callbackData = callbackData;
  return 0;
}

// ---- tables ----------------------------------------------------------------------

int InsertTableRows(int panel, int control, int position, int count, int /*cellType*/) {
  TableControl* t = TableOf(panel, control);
  if (!t || count < 0) return PLAT_ERR_BAD_HANDLE;
  // position is a 1-based row to insert before, and -1 appends. With 3 rows, position 4 also
  // appends, while 5 fails. The cell type is ignored.
  int at = position == -1 ? t->rowCount() : position - 1;
  if (at < 0 || at > t->rowCount()) return PLAT_ERR_FAILED;
  QSignalBlocker block(t);
  for (int i = 0; i < count; ++i) t->insertRow(at + i);
  return 0;
}

int DeleteTableRows(int panel, int control, int firstRow, int count) {
  TableControl* t = TableOf(panel, control);
  if (!t) return PLAT_ERR_BAD_HANDLE;
  // -1 deletes from firstRow to the end: with 10 rows, firstRow 4 deletes 7. Each pass removes the
  // row at the same index, since the rows below move up.
  if (count == -1) count = t->rowCount() - firstRow + 1;
  if (firstRow < 1 || count < 0 || firstRow - 1 + count > t->rowCount()) return PLAT_ERR_FAILED;
  QSignalBlocker block(t);
  for (int i = 0; i < count; ++i) t->removeRow(firstRow - 1);
  return 0;
}

int GetNumTableRows(int panel, int control, int* rows) {
  TableControl* t = TableOf(panel, control);
  if (!t) return PLAT_ERR_BAD_HANDLE;
  *rows = t->rowCount();
  return 0;
}

int SetTableCellVal(int panel, int control, Point cell, long long value) {
  TableControl* t = TableOf(panel, control);
  QTableWidgetItem* item = CellItem(t, cell);
  if (!item) return PLAT_ERR_FAILED;
  QSignalBlocker block(t);
  // Values are stored in the edit role, where both the table and the getters read them.
  item->setData(Qt::EditRole, QVariant::fromValue(value));
  return 0;
}

int SetTableCellVal(int panel, int control, Point cell, const std::string& text) {
  TableControl* t = TableOf(panel, control);
  QTableWidgetItem* item = CellItem(t, cell);
  if (!item) return PLAT_ERR_FAILED;
  QSignalBlocker block(t);
  item->setData(Qt::EditRole, QString::fromUtf8(text.c_str()));
  return 0;
}

int GetTableCellVal(int panel, int control, Point cell, long long* value) {
  QTableWidgetItem* item = CellItem(TableOf(panel, control), cell);
  if (!item) return PLAT_ERR_FAILED;
  *value = item->data(Qt::EditRole).toLongLong();
  return 0;
}

int GetTableCellVal(int panel, int control, Point cell, std::string* text) {
  QTableWidgetItem* item = CellItem(TableOf(panel, control), cell);
  if (!item) return PLAT_ERR_FAILED;
  *text = item->data(Qt::EditRole).toString().toStdString();
  return 0;
}

int GetActiveTableCell(int panel, int control, Point* cell) {
  TableControl* t = TableOf(panel, control);
  if (!t) return PLAT_ERR_BAD_HANDLE;
  const QModelIndex i = t->currentIndex();
  *cell = i.isValid() ? Point{i.column() + 1, i.row() + 1} : Point{0, 0};
  return 0;
}

int SetActiveTableCell(int panel, int control, Point cell) {
  TableControl* t = TableOf(panel, control);
  if (!t || cell.x < 1 || cell.y < 1 || cell.x > t->columnCount() || cell.y > t->rowCount())
    return PLAT_ERR_FAILED;
  t->setCurrentCell(cell.y - 1, cell.x - 1);
  return 0;
}

int GetTableSelection(int panel, int control, Rect* selection) {
  TableControl* t = TableOf(panel, control);
  if (!t) return PLAT_ERR_BAD_HANDLE;
  // Only the first selected range is reported, as top row, left column, row count and column
  // count, all 1-based; no selection gives zeros.
  const auto ranges = t->selectedRanges();
  if (ranges.isEmpty()) {
    *selection = Rect{0, 0, 0, 0};
  } else {
    const QTableWidgetSelectionRange& r = ranges.first();
    *selection = Rect{r.topRow() + 1, r.leftColumn() + 1, r.rowCount(), r.columnCount()};
  }
  return 0;
}

// ---- key data --------------------------------------------------------------------

int GetKeyPressEventVirtualKey(int eventData2) {
  // A character key has no virtual key: 0x40000061 gives 0 here, and GetKeyPressEventCharacter
  // gives 0x61. The 21-bit mask holds any Unicode code point.
  return (eventData2 & kCharacterKey) ? 0 : (eventData2 & 0xFF00);
}

int GetKeyPressEventCharacter(int eventData2) {
  return (eventData2 & kCharacterKey) ? (eventData2 & 0x1FFFFF) : 0;
}

// Characters arrive whole from KeyDataOf, so no key is ever a lead byte.
int KeyPressEventIsLeadByte(int /*eventData2*/) { return 0; }

// ---- test seams --------------------------------------------------------------------

void FireTimerTick(int panel, int control) { TimerTick(panel, control); }

// The test entry points pass through the same gate and checks as real events.
int DispatchCtrlEvent(int panel, int control, int event, int eventData1, int eventData2) {
  return SendCtrlEvent(panel, control, event, eventData1, eventData2);
}

int DispatchPanelEvent(int panel, int event, int eventData1, int eventData2) {
  return SendPanelEvent(panel, event, eventData1, eventData2);
}

bool CallbackRunning() { return platform_detail::GateClosed(); }

QWidget* PanelWidget(int panel) {
  Panel* p = FindPanel(panel);
  return p ? p->window : nullptr;
}

QWidget* ControlWidget(int panel, int control) {
  Control* c = FindControl(panel, control);
  return c ? c->widget : nullptr;
}

void ResetPlatformForTesting() {
  std::vector<int> handles;
  for (auto& [handle, panel] : g_panels) handles.push_back(handle);
  for (int handle : handles) DiscardPanel(handle);
  // The discarded windows are deleted now, rather than on a later pass of the event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  platform_detail::CloseAllComPorts();
  platform_detail::ResetFilesForTesting();
  SetDialogResponder(nullptr);
  // Drops whatever was still waiting for delivery, and lets callbacks run again after a Quit.
  g_pendingEvents.clear();
  g_quitRequested = false;
}
