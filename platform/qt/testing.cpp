// The test seams that drive the windows as a user does, on Qt: key presses
// and clicks through Qt Test's event simulation (so that the application's
// notify(), the shortcuts and the widgets' own handling all run), drops as the
// desktop delivers them, and what the widgets show, read back in the
// platform's terms. Linked into test programs only (talvorn_platform_testing).

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <cstdlib>
#include <memory>

#include "platform/qt/platform_testing_qt.h"
#include "platform/qt/qt_internal.h"

using namespace platform_detail;

namespace {

// Both folders live from StartTestPlatform to EndTestPlatform: the first holds screen.json and
// stands in for XDG_CONFIG_HOME, the second for XDG_DATA_HOME, and a QTemporaryDir removes its
// folder when it is destroyed.
std::unique_ptr<QTemporaryDir> g_config, g_data;
// Reset in EndTestPlatform only after ResetPlatformForTesting has run, and before the folders it
// may still write into are removed.
std::unique_ptr<QApplication> g_app;

// Each platform modifier bit maps to its Qt flag and any other bit is ignored, so KEYMOD_SHIFT |
// KEYMOD_CTRL gives Shift | Control.
Qt::KeyboardModifiers Modifiers(int modifiers) {
  Qt::KeyboardModifiers m;
  if (modifiers & KEYMOD_SHIFT) m |= Qt::ShiftModifier;
  if (modifiers & KEYMOD_CTRL) m |= Qt::ControlModifier;
  if (modifiers & KEYMOD_ALT) m |= Qt::AltModifier;
  return m;
}

// Returns Qt::Key_unknown for every key that is not one of these named keys or a function key;
// KeyTo reads that as "send it as a character".
Qt::Key SpecialKey(int key) {
  switch (key) {
    case VKEY_DELETE: return Qt::Key_Delete;
    case VKEY_BACKSPACE: return Qt::Key_Backspace;
    case VKEY_ESCAPE: return Qt::Key_Escape;
    case VKEY_TAB: return Qt::Key_Tab;
    case VKEY_ENTER: return Qt::Key_Return;
    case VKEY_UP: return Qt::Key_Up;
    case VKEY_DOWN: return Qt::Key_Down;
    case VKEY_LEFT: return Qt::Key_Left;
    case VKEY_RIGHT: return Qt::Key_Right;
    case VKEY_PAGE_UP: return Qt::Key_PageUp;
    case VKEY_PAGE_DOWN: return Qt::Key_PageDown;
    case VKEY_HOME: return Qt::Key_Home;
    case VKEY_END: return Qt::Key_End;
    case VKEY_INSERT: return Qt::Key_Insert;
    default: break;
  }
  // Function keys run from 0x10001 to 0x10000 + 35 and map by offset: 0x10001 gives F1, 0x10003
  // gives F3, 0x10023 gives F35.
  if (key > 0x10000 && key <= 0x10000 + 35) return Qt::Key(Qt::Key_F1 + (key - 0x10001));
  return Qt::Key_unknown;
}

// Three paths: named keys go by Qt key code; printable ASCII from 0x20 to 0x7E goes as a char, so
// QTest derives the key code; any other positive value goes as one code point of text with
// Key_unknown. Zero, negative values and a null target send nothing.
void KeyTo(QWidget* target, int key, int modifiers) {
  if (!target) return;
  const Qt::KeyboardModifiers m = Modifiers(modifiers);
  const Qt::Key special = SpecialKey(key);
  if (special != Qt::Key_unknown)
    QTest::keyClick(target, special, m);
  else if (key >= 0x20 && key < 0x7F)
    QTest::keyClick(target, static_cast<char>(key), m);
  else if (key > 0)
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown,
                        QString::fromUcs4(reinterpret_cast<const char32_t*>(&key), 1), m);
}

// Null for an unknown panel; every caller checks before use.
QWidget* Window(int panel) {
  Panel* p = FindPanel(panel);
  return p ? p->window : nullptr;
}

// Where a control's places are counted from: the top left of the window's
// controls (which scroll with them where the window is smaller).
QWidget* Origin(int panel) {
  // A panel with no content widget counts places from the window itself.
  Panel* p = FindPanel(panel);
  return p ? (p->content ? p->content : p->window) : nullptr;
}

// Any control whose widget is not a QTableWidget gives null, so every table seam below does
// nothing or returns its empty value for it.
QTableWidget* TableOf(int panel, int control) {
  return qobject_cast<QTableWidget*>(ControlWidget(panel, control));
}

// An open cell editor is the view's index widget at the current cell; null when no cell is
// current, no editor is open or it is not a line edit.
QLineEdit* CellEditor(QTableWidget* t) {
  return t ? qobject_cast<QLineEdit*>(t->indexWidget(t->currentIndex())) : nullptr;
}

// Rect takes top, left, height, width: QRect(10, 20, 300, 40), that is x 10, y 20, width 300,
// height 40, gives Rect{20, 10, 40, 300}.
Rect RectOf(const QRect& r) { return Rect{r.top(), r.left(), r.height(), r.width()}; }

// Calls `act` with the next modal widget of type T once it is on screen.
template <typename T>
void OnNextModal(std::function<void(T*)> act) {
  // The timer is parented to the application, so it outlives the caller; it polls every 5 ms until
  // a modal of type T is active, then stops, deletes itself later and calls act exactly once.
  auto* poll = new QTimer(QApplication::instance());
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!w) return;
    poll->stop();
    poll->deleteLater();
    act(w);
  });
  poll->start();
}

// Every role not listed here is folded into Other.
AccessibleInfo::Role RoleOf(QAccessible::Role role) {
  switch (role) {
    case QAccessible::Button: return AccessibleInfo::Button;
    case QAccessible::CheckBox: return AccessibleInfo::CheckBox;
    case QAccessible::EditableText: return AccessibleInfo::EditableText;
    case QAccessible::StaticText: return AccessibleInfo::StaticText;
    case QAccessible::Slider: return AccessibleInfo::Slider;
    case QAccessible::SpinBox: return AccessibleInfo::SpinBox;
    case QAccessible::Table: return AccessibleInfo::Table;
    default: return AccessibleInfo::Other;
  }
}

// Depth first, pushing each node's name and then its description, empty ones included; nodes
// deeper than 12 below the window are not visited.
void Texts(QAccessibleInterface* node, std::vector<std::string>* texts, int depth) {
  if (!node || depth > 12) return;
  texts->push_back(node->text(QAccessible::Name).toStdString());
  texts->push_back(node->text(QAccessible::Description).toStdString());
  for (int i = 0; i < node->childCount(); ++i) Texts(node->child(i), texts, depth + 1);
}

}  // namespace

// ---- start and stop -------------------------------------------------------------------

bool StartTestPlatform(int& argc, char** argv) {
  // The environment must be set before the application is created, since Qt reads QT_QPA_PLATFORM
  // when QApplication is constructed; the config folder comes first because screen.json is written
  // into it.
  g_config = std::make_unique<QTemporaryDir>();
  // A desktop's screen, 1920 x 1080: the offscreen platform's own 800 x 600 is
  // smaller than the editor, which would then scroll.
  if (!std::getenv("QT_QPA_PLATFORM")) {
    const QString screen = g_config->filePath("screen.json");
    QFile file(screen);
    if (file.open(QIODevice::WriteOnly))
      file.write(
          R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1080}]})");
    file.close();
    // A platform already chosen in the environment is left alone; otherwise the offscreen platform
    // reads its screens from this file.
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen).toLocal8Bit().constData(), 1);
  }
  // Settings written during the tests land in the temporary folder rather than the user's.
  setenv("XDG_CONFIG_HOME", g_config->path().toLocal8Bit().constData(), 1);
  // Backups of the panel's memory go here, not into the user's data folder.
  g_data = std::make_unique<QTemporaryDir>();
  setenv("XDG_DATA_HOME", g_data->path().toLocal8Bit().constData(), 1);
  // The name is set once the application exists; StartTestPlatform returns true on every path.
  g_app.reset(CreatePlatformApplication(argc, argv));
  QApplication::setApplicationName("talvorn");
  return true;
}

// The reverse of StartTestPlatform: platform state while the application still exists, then the
// application, then the folders.
void EndTestPlatform() {
  ResetPlatformForTesting();
  g_app.reset();
  g_data.reset();
  g_config.reset();
}

// ---- driving the windows -------------------------------------------------------------

void PressKey(int panel, int control, int key, int modifiers) {
  QWidget* window = Window(panel);
  if (!window) return;
  // Control 0 sends the key to whatever has focus in the window, or to the window when nothing
  // does.
  if (control == 0) {
    KeyTo(window->focusWidget() ? window->focusWidget() : window, key, modifiers);
    return;
  }
  QWidget* w = ControlWidget(panel, control);
  if (!w) return;
  QWidget* focus = window->focusWidget();
  // When focus is already inside the control, such as a table's open cell editor, the key goes
  // there so an edit in progress keeps receiving keys.
  if (focus && (focus == w || w->isAncestorOf(focus))) {
    KeyTo(focus, key, modifiers);
    return;
  }
  // Otherwise the control is focused first, as a user's click would do, so the key lands where the
  // widget expects it.
  w->setFocus(Qt::OtherFocusReason);
  KeyTo(w, key, modifiers);
}

void TypeText(int panel, int control, const std::string& utf8) {
  // Each code point is one key press: "é" becomes a single press of 0xE9, which KeyTo sends as
  // text.
  for (char32_t c : QString::fromUtf8(utf8.c_str()).toUcs4())
    PressKey(panel, control, static_cast<int>(c));
}

void Click(int panel, int control) {
  if (QWidget* w = ControlWidget(panel, control)) QTest::mouseClick(w, Qt::LeftButton);
}

void ClickCell(int panel, int control, Point cell, int modifiers) {
  QTableWidget* t = TableOf(panel, control);
  if (!t) return;
  // Cells are counted from 1; scrolling first puts the cell inside the viewport, so its centre, in
  // viewport coordinates, is a point the click can hit.
  const QModelIndex index = t->model()->index(cell.y - 1, cell.x - 1);
  t->scrollTo(index);
  const QRect r = t->visualRect(index);
  QTest::mouseClick(t->viewport(), Qt::LeftButton, Modifiers(modifiers), r.center());
}

void SelectCells(int panel, int control, Point from, Point to) {
  // The second click carries Shift, so it extends the selection from the first cell as a user's
  // shift-click does.
  ClickCell(panel, control, from);
  ClickCell(panel, control, to, KEYMOD_SHIFT);
}

void ClearActiveCell(int panel, int control) {
  if (QTableWidget* t = TableOf(panel, control)) {
    t->clearSelection();
    // An invalid current index leaves no active cell; in the table control that also clears the
    // rows the core holds as selected.
    t->setCurrentIndex(QModelIndex());
  }
}

bool EditCell(int panel, int control, Point cell, const std::string& utf8) {
  QTableWidget* t = TableOf(panel, control);
  const std::u32string text = QString::fromUtf8(utf8.c_str()).toStdU32String();
  if (!t || text.empty()) return false;
  ClickCell(panel, control, cell);
  // The first character pressed on the table opens the cell's editor, which any key does, and
  // starts it with that character; the rest are typed into that editor.
  PressKey(panel, control, static_cast<int>(text[0]));
  QLineEdit* editor = CellEditor(t);
  // False when no editor opened, as well as for an empty text or a control that is no table.
  if (!editor) return false;
  for (std::size_t i = 1; i < text.size(); ++i) KeyTo(editor, static_cast<int>(text[i]), 0);
  // The cell is taken before Return, so the wait below watches the edited cell even if the current
  // index moves afterwards.
  const QModelIndex at = t->currentIndex();
  QTest::keyClick(editor, Qt::Key_Return);
  // True only once the editor at that cell has gone, within 5 seconds.
  return QTest::qWaitFor([&] { return t->indexWidget(at) == nullptr; }, 5000);
}

bool CellEditorOpen(int panel, int control) { return CellEditor(TableOf(panel, control)); }

std::string CellEditorText(int panel, int control) {
  QLineEdit* editor = CellEditor(TableOf(panel, control));
  return editor ? editor->text().toStdString() : std::string();
}

// As the desktop does, the drop is sent only if the drag enter was accepted; both events land at
// (4, 4) in the target's coordinates, and control 0 targets the window.
bool DropFiles(int panel, int control, const std::vector<std::string>& paths, bool alsoAsText) {
  QWidget* target = control ? ControlWidget(panel, control) : Window(panel);
  if (!target) return false;
  QMimeData data;
  QList<QUrl> urls;
  QStringList texts;
  for (const std::string& path : paths) {
    urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    texts.push_back(QString::fromStdString(path));
  }
  data.setUrls(urls);
  // With alsoAsText the paths also travel as text, one per line.
  if (alsoAsText) data.setText(texts.join('\n'));
  QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

void CloseWindowByUser(int panel) {
  // close() runs the window's close handling as a user's close would.
  if (QWidget* w = Window(panel)) w->close();
}

void ActivateWindow(int panel) {
  if (QWidget* w = Window(panel)) w->activateWindow();
}

bool WindowActive(int panel) {
  QWidget* w = Window(panel);
  return w && w->isActiveWindow();
}

void ResizeWindow(int panel, int width, int height) {
  if (QWidget* w = Window(panel)) w->resize(width, height);
}

void SetClipboardText(const std::string& utf8) {
  QGuiApplication::clipboard()->setText(QString::fromUtf8(utf8.c_str()));
}

// ---- what the windows show -------------------------------------------------------------

int FocusedControl(int panel) {
  Panel* p = FindPanel(panel);
  QWidget* focus = p ? p->window->focusWidget() : nullptr;
  if (!focus) return 0;
  // The control whose widget is the focus widget or contains it; 0 when the focus lies in none of
  // them.
  for (const auto& [id, c] : p->controls)
    if (c.widget && (c.widget == focus || c.widget->isAncestorOf(focus))) return id;
  return 0;
}

Rect ControlRect(int panel, int control) {
  QWidget* w = ControlWidget(panel, control);
  if (!w) return {};
  // Counted from Origin, so a control's place stays the same while the window's controls are
  // scrolled.
  return RectOf(QRect(w->mapTo(Origin(panel), QPoint(0, 0)), w->size()));
}

Rect WindowRect(int panel) {
  QWidget* w = Window(panel);
  return w ? RectOf(w->geometry()) : Rect{};
}

Rect WindowMinimumSize(int panel) {
  QWidget* w = Window(panel);
  return w ? RectOf(QRect(QPoint(0, 0), w->minimumSize())) : Rect{};
}

bool ControlVisible(int panel, int control) {
  QWidget* w = ControlWidget(panel, control);
  return w && w->isVisible();
}

bool ControlInsideWindow(int panel, int control) {
  QWidget* w = ControlWidget(panel, control);
  QWidget* window = Window(panel);
  if (!w || !window) return false;
  // True only when the whole control lies within the window's rectangle; a control partly cut off
  // gives false.
  return window->rect().contains(QRect(w->mapTo(window, QPoint(0, 0)), w->size()));
}

std::string TableColumnTitle(int panel, int control, int column) {
  QTableWidget* t = TableOf(panel, control);
  // Columns are counted from 1; a missing header item gives an empty string.
  QTableWidgetItem* item = t ? t->horizontalHeaderItem(column - 1) : nullptr;
  return item ? item->text().toStdString() : std::string();
}

int TableColumnWidth(int panel, int control, int column) {
  QTableWidget* t = TableOf(panel, control);
  return t ? t->columnWidth(column - 1) : 0;
}

bool TableCellShown(int panel, int control, Point cell) {
  QTableWidget* t = TableOf(panel, control);
  if (!t) return false;
  const QRect shown = t->visualRect(t->model()->index(cell.y - 1, cell.x - 1));
  // An empty rectangle means the cell has no place in the view; otherwise it must fit wholly
  // inside the viewport.
  return !shown.isEmpty() && t->viewport()->rect().contains(shown);
}

std::string TableCellText(int panel, int control, Point cell) {
  QTableWidget* t = TableOf(panel, control);
  QTableWidgetItem* item = t ? t->item(cell.y - 1, cell.x - 1) : nullptr;
  return item ? item->text().toStdString() : std::string();
}

bool TableCellMarked(int panel, int control, Point cell, std::string* tooltip) {
  QTableWidget* t = TableOf(panel, control);
  QTableWidgetItem* item = t ? t->item(cell.y - 1, cell.x - 1) : nullptr;
  if (!item || !item->data(Qt::BackgroundRole).isValid()) return false;
  if (tooltip) *tooltip = item->toolTip().toStdString();
  return true;
}

std::string TableCellTooltipShown(int panel, int control, Point cell) {
  QTableWidget* t = TableOf(panel, control);
  QTableWidgetItem* item = t ? t->item(cell.y - 1, cell.x - 1) : nullptr;
  if (!item) return "";
  // The view's own answer to the pointer resting there (a tooltip event).
  // A tooltip still up from an earlier rest goes at once (hideText waits).
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("QTipLabel")) w->hide();
  // The event goes at the item's centre and is handled at once, so the tooltip is already up, or
  // not, when it returns.
  const QPoint at = t->visualItemRect(item).center();
  QHelpEvent rest(QEvent::ToolTip, at, t->viewport()->mapToGlobal(at));
  QApplication::sendEvent(t->viewport(), &rest);
  // An empty string when the view put up no tooltip for that cell.
  return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
}

int TableRowsShown(int panel, int control) {
  QTableWidget* t = TableOf(panel, control);
  // Counts rows from the one at the viewport's top pixel to the one at its bottom pixel, both
  // included even when partly visible: rows 3 to 12 give 10.
  return t ? t->rowAt(t->viewport()->height() - 1) - t->rowAt(0) + 1 : 0;
}

int TableRowHeight(int panel, int control) {
  QTableWidget* t = TableOf(panel, control);
  // Reads only the first row's height.
  return t ? t->rowHeight(0) : 0;
}

std::vector<std::string> ShownWindowTitles() {
  std::vector<std::string> titles;
  // Only windows on screen, in the order Qt lists its top-level widgets.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) titles.push_back(w->windowTitle().toStdString());
  return titles;
}

AccessibleInfo AccessibleOf(int panel, int control) {
  AccessibleInfo info;
  QWidget* w = ControlWidget(panel, control);
  QAccessibleInterface* a = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
  // Without an accessible interface every field keeps its default.
  if (!a) return info;
  info.role = RoleOf(a->role());
  info.name = a->text(QAccessible::Name).toStdString();
  info.description = a->text(QAccessible::Description).toStdString();
  info.disabled = a->state().disabled;
  info.readOnly = a->state().readOnly;
  if (QAccessibleActionInterface* actions = a->actionInterface()) {
    // pressable tells whether the press action is among the names; actions counts all the names.
    info.pressable = actions->actionNames().contains(QAccessibleActionInterface::pressAction());
    info.actions = static_cast<int>(actions->actionNames().size());
  }
  if (QAccessibleValueInterface* value = a->valueInterface()) {
    info.value = value->currentValue().toDouble();
    info.hasValue = true;
  }
  return info;
}

void PressAccessibly(int panel, int control) {
  QWidget* w = ControlWidget(panel, control);
  QAccessibleInterface* a = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
  // Presses the control through its accessible action, as assistive software would, rather than by
  // a click.
  if (a && a->actionInterface())
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

void SetValueAccessibly(int panel, int control, double value) {
  QWidget* w = ControlWidget(panel, control);
  QAccessibleInterface* a = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
  // Nothing happens when the control has no accessible value interface.
  if (a && a->valueInterface()) a->valueInterface()->setCurrentValue(value);
}

std::vector<std::string> AccessibleTexts(int panel) {
  std::vector<std::string> texts;
  if (QWidget* w = Window(panel)) Texts(QAccessible::queryAccessibleInterface(w), &texts, 0);
  return texts;
}

// ---- the screen --------------------------------------------------------------------------

Rect ScreenWorkArea() { return RectOf(QGuiApplication::primaryScreen()->availableGeometry()); }

// The primary screen's device pixel ratio.
double ScreenScale() { return QGuiApplication::primaryScreen()->devicePixelRatio(); }

Rect WindowFrameRect(int panel) {
  QWidget* w = Window(panel);
  return w ? RectOf(w->frameGeometry()) : Rect{};
}

Rect WindowViewRect(int panel) {
  QWidget* w = Window(panel);
  if (!w) return {};
  QWidget* view = w;
  // The first scroll area found in the window stands for the view; without one, the window itself;
  // placed in screen coordinates.
  if (auto* area = w->findChild<QScrollArea*>()) view = area->viewport();
  return RectOf(QRect(view->mapToGlobal(QPoint(0, 0)), view->size()));
}

void ScrollControlIntoView(int panel, int control) {
  QWidget* window = Window(panel);
  QWidget* w = ControlWidget(panel, control);
  auto* area = window ? window->findChild<QScrollArea*>() : nullptr;
  if (!w || !area) return;
  const QSize room = area->viewport()->size();
  // A control that fits is scrolled wholly into view with no margins; a larger one has its top
  // left corner brought into view instead.
  if (w->height() <= room.height() && w->width() <= room.width())
    area->ensureWidgetVisible(w, 0, 0);
  else
    area->ensureVisible(w->x(), w->y(), 0, 0);
}

Rect ControlScreenRect(int panel, int control) {
  QWidget* w = ControlWidget(panel, control);
  // Screen coordinates, unlike ControlRect, which counts from the window's controls.
  return w ? RectOf(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())) : Rect{};
}

// ---- real modal dialogs ------------------------------------------------------------------

void DismissNextMessageBox(BoxDismissal how, std::string* text) {
  OnNextModal<QMessageBox>([how, text](QMessageBox* box) {
    // The text is read before dismissing; Escape goes as a real key press so the box's own escape
    // handling picks the button, otherwise the box is simply closed.
    if (text) *text = box->text().toStdString();
    if (how == BoxDismissal::Escape)
      QTest::keyClick(box, Qt::Key_Escape);
    else
      box->close();
  });
}

void AnswerNextFileDialog(const std::string& path, std::string* shownFolder) {
  OnNextModal<QFileDialog>([path, shownFolder](QFileDialog* dialog) {
    if (shownFolder) *shownFolder = dialog->directory().absolutePath().toStdString();
    // An empty path cancels the dialog, as a user pressing Cancel would.
    if (path.empty()) {
      dialog->reject();
      return;
    }
    dialog->selectFile(QString::fromStdString(path));
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, by way of the public one
  });
}

// ---- the event loop ------------------------------------------------------------------------

void Settle() {
  // processEvents does not run deferred deletions here, so they are sent explicitly; three passes
  // let events posted by handlers in one pass run in the next.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Wakes for every event and checks every millisecond: QTest's wait sleeps
// 10 ms between its passes, which would add that to every exchange of a
// transfer waited on.
bool SettleUntil(const std::function<bool()>& done, int timeoutMs) {
  // done() is asked once more only when time ran out: an answer may be taken
  // by asking (a process reaped, a byte read).
  if (done()) return true;
  // Set once done() has answered true, so a check already queued before the loop ends does not ask
  // done() again.
  bool answered = false;
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (!answered && done()) {
      answered = true;
      loop.quit();
    }
  });
  // A 1 ms check, while the loop also wakes for every event that arrives.
  check.start(1);
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  loop.exec();
  // Objects deleted later by handlers during the wait are removed before returning.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return answered || done();
}

// Runs events for the given milliseconds through QTest's wait, whatever happens meanwhile.
void SettleFor(int ms) { QTest::qWait(ms); }
