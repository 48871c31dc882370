// Both windows on a screen that cannot hold them: a desktop's 1920 x 1080 at a
// scale of 2 (QT_SCALE_FACTOR=2, set by the test's environment) leaves 960 x
// 540, less than either window's definition. Each window stays inside the
// screen and scrolls what it cannot show, so that every control can be
// brought inside the screen.

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include "platform/platform_testing_qt.h"
#include "tests/editor/editor_fixture.h"
#include "ui/window_defs.h"

namespace {

class ScaledScreenTest : public EditorFixture {
 protected:
  // The window inside the screen; each control, scrolled to, inside the
  // screen too (one taller than the room there is: its top).
  void ExpectEveryControlReachable(int panel, int panelNumber) {
    QWidget* window = PanelWidget(panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window->frameGeometry()))
        << "screen " << screen.width() << "x" << screen.height() << ", window "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height();
    auto* area = window->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    const QRect room(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
    EXPECT_TRUE(screen.contains(room));
    for (const ControlDef& d : FindPanelDef(ui::kResource, panelNumber)->controls) {
      QWidget* w = ControlWidget(panel, d.id);
      if (!w) continue;  // a timer
      const bool fits = w->height() <= room.height() && w->width() <= room.width();
      if (fits)
        area->ensureWidgetVisible(w, 0, 0);
      else
        area->ensureVisible(w->x(), w->y(), 0, 0);
      const QRect shown(w->mapToGlobal(QPoint(0, 0)), w->size());
      EXPECT_TRUE(fits ? room.contains(shown) : room.contains(shown.topLeft())) << d.constant;
    }
  }
};

TEST_F(ScaledScreenTest, BothWindowsFitTheScreenAndScrollWhatItCannotHold) {
  ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
  const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
  ASSERT_LT(room.height(), 553);  // smaller than the main window's definition

  ExpectEveryControlReachable(main_panel, ui::PANEL);
  Open(WriteFile("bloc.mss", MorvaneFile()));
  ASSERT_NE(editor(), 0);
  ExpectEveryControlReachable(editor(), ui::BAZA_DATE);

  // Keys still reach what scrolled away: Ctrl+F brings the find box into view.
  Activate(editor());
  Keys(editor(), 'f', KEYMOD_CTRL);
  QWidget* find = ControlWidget(editor(), ui::baza_date::FIND_TEXT);
  EXPECT_TRUE(find->hasFocus());
}

}  // namespace
