// Where a window's controls stand beyond their definitions: a window that the
// screen cannot hold (a small screen, a large scale) shows as much as fits and
// scrolls the rest; in a resizable window the controls follow its size as
// their definitions say, and Tab visits the controls in the order they stand
// on screen.

#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "platform/follow_size.h"
#include "platform/qt/qt_internal.h"
#include "platform/screen_order.h"

namespace platform_detail {
namespace {

class Content : public QWidget {
 public:
  explicit Content(int handle) : handle_(handle) {}

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (Panel* p = FindPanel(handle_); p && p->def->resizable) FollowWindowSize(*p);
  }

 private:
  int handle_;
};

// The definition's size, or the room the screen leaves for the window with
// the frame and title bar that the desktop adds.
QSize SizeOnScreen(const PanelDef& def) {
  constexpr int kFrameWidth = 16, kFrameHeight = 48;
  const QSize wanted(def.width, def.height);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return wanted;
  const QSize room = screen->availableGeometry().size() - QSize(kFrameWidth, kFrameHeight);
  QSize size = wanted.boundedTo(room);
  // A scroll bar one way takes room the other way: the window grows by it
  // where the screen allows, so that it scrolls in one direction only.
  const int bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  if (size.height() < wanted.height()) size.setWidth(std::min(wanted.width() + bar, room.width()));
  if (size.width() < wanted.width()) size.setHeight(std::min(wanted.height() + bar, room.height()));
  return size;
}

}  // namespace

void MakeContent(int handle, Panel& p) {
  auto* area = new QScrollArea(p.window);
  area->setFrameShape(QFrame::NoFrame);
  area->setFocusPolicy(Qt::NoFocus);
  area->setWidgetResizable(true);
  p.content = new Content(handle);
  p.content->setMinimumSize(p.def->width, p.def->height);
  area->setWidget(p.content);
  auto* layout = new QVBoxLayout(p.window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(area);
  const QSize size = SizeOnScreen(*p.def);
  // A screen that holds the whole window never needs a scroll bar; left as
  // needed, the area showed both bars on such a screen all the same, taking
  // 14 pixels from each side of the window's controls.
  if (size.width() >= p.def->width && size.height() >= p.def->height) {
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  p.window->setFixedSize(size);
}

void MakeResizable(Panel& p) {
  p.window->setMinimumSize(SizeOnScreen(*p.def));
  p.window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  for (auto& [id, c] : p.controls)
    if (c.widget && c.label) c.labelOffset = c.label->pos() - c.widget->pos();
}

void FollowWindowSize(Panel& p) {
  const int width = p.content->width(), height = p.content->height();
  for (auto& [id, c] : p.controls) {
    const ControlDef& d = *c.def;
    if (!c.widget || d.follow == FOLLOW_NONE) continue;
    const ControlPlace at = FollowedPlace(d, *p.def, width, height);
    const QRect place(at.x, at.y, at.width, at.height);
    c.widget->setGeometry(place);
    if (c.label) c.label->move(place.topLeft() + c.labelOffset);
    if (d.kind == ControlKind::Table && !d.columns.empty())
      static_cast<QTableWidget*>(c.widget)->setColumnWidth(
          static_cast<int>(d.columns.size()) - 1, FollowedLastColumnWidth(d, *p.def, width));
  }
}

void OrderTabStops(Panel& p) {
  std::vector<QWidget*> stops;
  std::vector<ScreenPlace> places;
  for (auto& [id, c] : p.controls) {
    if (!c.widget || c.widget->focusPolicy() == Qt::NoFocus) continue;
    // Inside a table the arrows move; Tab leaves it.
    if (auto* view = qobject_cast<QAbstractItemView*>(c.widget)) view->setTabKeyNavigation(false);
    if (!c.def->tabStop) c.widget->setFocusPolicy(Qt::ClickFocus);
    stops.push_back(c.widget);
    places.push_back({c.def->x, c.def->x + c.def->width, c.def->y});
  }
  std::vector<QWidget*> order;
  for (std::size_t i : ScreenOrder(places)) order.push_back(stops[i]);
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  // The window opens with the focus on its first stop.
  for (QWidget* w : order)
    if (w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
      w->setFocus(Qt::OtherFocusReason);
      break;
    }
}

}  // namespace platform_detail
