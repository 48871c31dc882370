// Both windows on a screen that cannot hold them: a desktop's 1920 x 1080 at a
// scale of 2 (QT_SCALE_FACTOR=2, set by the test's environment) leaves 960 x
// 540, less than either window's definition. Each window stays inside the
// screen and scrolls what it cannot show, so that every control can be
// brought inside the screen.

#include <gtest/gtest.h>

#include "platform/platform_testing.h"
#include "tests/editor/editor_fixture.h"
#include "ui/window_defs.h"

namespace {

bool Contains(const Rect& outer, const Rect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top &&
         inner.left + inner.width <= outer.left + outer.width &&
         inner.top + inner.height <= outer.top + outer.height;
}

bool ContainsPoint(const Rect& outer, int x, int y) {
  return x >= outer.left && y >= outer.top && x < outer.left + outer.width &&
         y < outer.top + outer.height;
}

class ScaledScreenTest : public EditorFixture {
 protected:
  // The window inside the screen; each control, scrolled to, inside the
  // screen too (one taller than the room there is: its top).
  void ExpectEveryControlReachable(int panel, int panelNumber) {
    // Shown on the screen, its place there known.
    ASSERT_TRUE(SettleUntil(
        [&] {
          int visible = 0;
          GetPanelAttribute(panel, ATTR_VISIBLE, &visible);
          return visible && WindowViewRect(panel).width > 0;
        },
        kDeadlineMs));
    const Rect screen = ScreenWorkArea();
    const Rect frame = WindowFrameRect(panel);
    EXPECT_TRUE(Contains(screen, frame)) << "screen " << screen.width << "x" << screen.height
                                         << ", window " << frame.width << "x" << frame.height;
    const Rect room = WindowViewRect(panel);
    ASSERT_GT(room.width, 0);
    EXPECT_TRUE(Contains(screen, room));
    for (const ControlDef& d : FindPanelDef(ui::kResource, panelNumber)->controls) {
      if (d.kind == ControlKind::Timer) continue;
      const Rect size = ControlRect(panel, d.id);
      const bool fits = size.height <= room.height && size.width <= room.width;
      ScrollControlIntoView(panel, d.id);
      const Rect shown = ControlScreenRect(panel, d.id);
      EXPECT_TRUE(fits ? Contains(room, shown) : ContainsPoint(room, shown.left, shown.top))
          << d.constant;
    }
  }
};

TEST_F(ScaledScreenTest, BothWindowsFitTheScreenAndScrollWhatItCannotHold) {
  ASSERT_EQ(ScreenScale(), 2.0);
  const Rect room = ScreenWorkArea();
  ASSERT_LT(room.height, 553);  // smaller than the main window's definition

  ExpectEveryControlReachable(main_panel, ui::PANEL);
  Open(WriteFile("bloc.mss", MorvaneFile()));
  ASSERT_NE(editor(), 0);
  ExpectEveryControlReachable(editor(), ui::BAZA_DATE);

  // Keys still reach what scrolled away: Ctrl+F brings the find box into view.
  Activate(editor());
  Keys(editor(), 'f', KEYMOD_CTRL);
  EXPECT_EQ(FocusedControl(editor()), ui::baza_date::FIND_TEXT);
}

}  // namespace
