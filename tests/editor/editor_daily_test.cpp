// What confused users in daily work: deleting several residents, the number
// "Locatar nou" gives, names shown without their padding. Offscreen, with real
// keys and real files.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "editor/find.h"
#include "editor/tables.h"
#include "tests/editor/editor_fixture.h"
#include "ui/window_defs.h"

namespace {

using namespace ui::baza_date;

class EditorDailyTest : public EditorFixture {
 protected:
  std::string Name(int row) {
    std::string t;
    GetTableCellVal(editor(), TABLE, MakePoint(2, row), &t);
    return t;
  }
};

TEST(NewApartmentTest, TheNextNumberWhileItIsFreeOtherwiseTheLowestFree) {
  const struct {
    const char* name;
    std::vector<long long> apartments;
    long long expected;
  } cases[] = {
      {"empty table", {}, 1},
      {"after the last row", {1, 2, 17}, 18},
      {"after 255", {17, 255}, 1},
      {"after 255, with a gap", {1, 2, 3, 255}, 4},
      {"the next is taken further up", {1, 3, 2}, 4},
      {"apartment 0 and numbers from a file above 255", {0, 300}, 1},
      {"the last row above 255", {1, 300}, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(NewApartment(c.apartments), c.expected) << c.name;
}

TEST_F(EditorDailyTest, DeleteRemovesTheSelectedResidentRowsAsOneStep) {
  Open(WriteFile("full.mss", FileBytes(MODEL_MORVANE, FullMorvaneImage())));
  ClickCell(TABLE, 1, 3);
  ClickCell(TABLE, 1, 5, KEYMOD_SHIFT);
  ClickCell(TABLE, 2, 9, KEYMOD_CTRL);
  Key(TABLE, VKEY_DELETE);
  ASSERT_EQ(Rows(TABLE), 251);
  EXPECT_EQ(Number(TABLE, 1, 2), 2);
  EXPECT_EQ(Number(TABLE, 1, 3), 6);
  EXPECT_EQ(Number(TABLE, 1, 5), 8);
  EXPECT_EQ(Number(TABLE, 1, 6), 10);

  Key(TABLE, 'z', KEYMOD_CTRL);
  ASSERT_EQ(Rows(TABLE), 255);
  for (int row : {3, 4, 5, 9}) EXPECT_EQ(Number(TABLE, 1, row), row);
  EXPECT_EQ(g_editor.modified, 0);
}

// Dimming the focused control (a transfer or a save dims the button that
// started it) hands the focus to another control: the keyboard keeps working.
TEST_F(EditorDailyTest, DimmingTheFocusedButtonMovesTheFocusOn) {
  Open(WriteFile("bloc12.mss", MorvaneFile()));
  Activate(editor());
  SetActiveCtrl(editor(), NEW_INH);
  ASSERT_EQ(FocusedControl(editor()), NEW_INH);
  SetCtrlAttribute(editor(), NEW_INH, ATTR_DIMMED, 1);
  Settle();
  const int next = FocusedControl(editor());
  EXPECT_NE(next, 0);
  EXPECT_NE(next, NEW_INH);
  PressKey(editor(), 0, VKEY_TAB);
  EXPECT_NE(FocusedControl(editor()), 0);
  EXPECT_NE(FocusedControl(editor()), next);  // Tab still moves
  SetCtrlAttribute(editor(), NEW_INH, ATTR_DIMMED, 0);
}

// A window behind another keeps its own focused control, as the editor does
// while its send shows the main window: the program reads and moves it there
// without bringing the window forward, a dimmed one passes it on, and the
// window has it again when it comes back.
TEST_F(EditorDailyTest, AWindowBehindAnotherKeepsItsOwnFocus) {
  Open(WriteFile("bloc12.mss", MorvaneFile()));
  Activate(editor());
  SetActiveCtrl(editor(), NEW_INH);
  DisplayPanel(main_panel);
  Activate(main_panel);
  int focused = 0;
  GetActiveCtrl(editor(), &focused);
  EXPECT_EQ(focused, NEW_INH);

  SetActiveCtrl(editor(), SAVE_DB);
  Settle();
  EXPECT_TRUE(WindowActive(main_panel));
  GetActiveCtrl(editor(), &focused);
  EXPECT_EQ(focused, SAVE_DB);
  SetCtrlAttribute(editor(), SAVE_DB, ATTR_DIMMED, 1);
  GetActiveCtrl(editor(), &focused);
  EXPECT_NE(focused, SAVE_DB);
  EXPECT_NE(focused, 0);

  Activate(editor());
  EXPECT_EQ(FocusedControl(editor()), focused);
  SetCtrlAttribute(editor(), SAVE_DB, ATTR_DIMMED, 0);
}

// The main window by keyboard alone: Space on "Salveaza in P.C." saves the
// panel's database and the save dims the button; the focus has moved on, so
// Tab and Space still reach the window's controls without a mouse click.
TEST_F(EditorDailyTest, AfterASaveStartedByKeyboardTheMainWindowStillTakesKeys) {
  Link().AllocateReceiveBuffer();
  Link().Serve(MessageBytesOf(Message::MSG_MORVANE_WAITING));
  SetCtrlAttribute(main_panel, ui::panel::SAVE_DB, ATTR_DIMMED, 0);
  Activate(main_panel);
  SetActiveCtrl(main_panel, ui::panel::SAVE_DB);
  ASSERT_EQ(FocusedControl(main_panel), ui::panel::SAVE_DB);
  answers.push_back({.result = 2, .path = Path("citit.mss")});
  PressKey(main_panel, 0, ' ');
  ASSERT_TRUE(SettleUntil([&] { return !ReadFile(Path("citit.mss")).empty(); }, kDeadlineMs));
  int dimmed = 0;
  GetCtrlAttribute(main_panel, ui::panel::SAVE_DB, ATTR_DIMMED, &dimmed);
  ASSERT_EQ(dimmed, 1);
  const int next = FocusedControl(main_panel);
  EXPECT_NE(next, 0);
  EXPECT_NE(next, ui::panel::SAVE_DB);

  // Tab goes round the window's controls to the check box, and Space ticks it.
  int confirm = 0;
  GetCtrlVal(main_panel, ui::panel::CONFIRM_READ, &confirm);
  for (int i = 0; i < 30 && FocusedControl(main_panel) != ui::panel::CONFIRM_READ; ++i)
    PressKey(main_panel, 0, VKEY_TAB);
  ASSERT_EQ(FocusedControl(main_panel), ui::panel::CONFIRM_READ);
  PressKey(main_panel, 0, ' ');
  int after = 0;
  GetCtrlVal(main_panel, ui::panel::CONFIRM_READ, &after);
  EXPECT_NE(after, confirm);
}

// A parameter box takes only what can be in its range: the key that would
// take it past its maximum is refused as it is typed (as Linux's spin box
// does), nothing is brought into range silently on leaving, and the typing
// is one undo step.
TEST_F(EditorDailyTest, AParameterBoxRefusesTheKeyThatWouldTakeItOutOfRange) {
  Open(WriteFile("bloc12.mss", MorvaneFile()));
  const auto value = [&] {
    int v = -1;
    GetCtrlVal(editor(), NUMERIC_ACCESS, &v);
    return v;
  };
  ASSERT_EQ(value(), 12);
  Click(NUMERIC_ACCESS);
  Key(NUMERIC_ACCESS, 'a', KEYMOD_CTRL);
  TypeText(editor(), NUMERIC_ACCESS, "999");
  EXPECT_EQ(value(), 9);  // the second and third 9 are refused: the lock time is 1 to 20 s
  Key(NUMERIC_ACCESS, VKEY_TAB);
  EXPECT_EQ(value(), 9);
  EXPECT_EQ(g_editor.modified, 1);
  Key(TABLE, 'z', KEYMOD_CTRL);
  EXPECT_EQ(value(), 12);
  EXPECT_EQ(g_editor.modified, 0);
}

// What "Cauta" finds shows: its row is drawn selected while the find box
// keeps the focus, and the other rows are drawn as before.
TEST_F(EditorDailyTest, TheFoundRowIsDrawnSelected) {
  Open(WriteFile("bloc12.mss", MorvaneFile()));  // codes 1193046, 0 and 16777215
  Activate(editor());
  const unsigned plain = TableCellColour(editor(), LISTA_TAG, {1, 3});
  TypeText(editor(), FIND_TEXT, "0");
  Key(FIND_TEXT, VKEY_ENTER);
  Point found{};
  GetActiveTableCell(editor(), LISTA_TAG, &found);
  ASSERT_EQ(found.y, 2);
  ASSERT_EQ(FocusedControl(editor()), FIND_TEXT);
  EXPECT_NE(TableCellColour(editor(), LISTA_TAG, {1, 2}), plain);
  EXPECT_EQ(TableCellColour(editor(), LISTA_TAG, {1, 3}), plain);
}

// A frame's title over the top line of its frame stands in a gap of the
// line: the line is drawn beside the title, not through it.
TEST_F(EditorDailyTest, AFramesTitleIsNotCrossedByItsLine) {
  Settle();
  const unsigned background = WindowColourAt(main_panel, 4, 150);  // left of every frame
  const struct {
    const char* title;
    int line, blank;  // the frame's top edge; x of the title's box right of its text
  } cases[] = {
      {"Baza de date P.C.", 160, 18 + 117},
      {"Incarcare Baza de date in panou", 243, 18 + 217},
  };
  for (const auto& c : cases) {
    EXPECT_NE(WindowColourAt(main_panel, 300, c.line), background) << c.title;  // the line
    EXPECT_EQ(WindowColourAt(main_panel, c.blank, c.line), background) << c.title;
  }
}

TEST_F(EditorDailyTest, NamesShowWithoutTheirPaddingAndTheFileKeepsItsBytes) {
  const std::string path = WriteFile("bloc12.mss", MorvaneFile());
  Open(path);
  EXPECT_EQ(Name(1), "Ionescu");
  // End then goes to the name's end, and what is typed there follows it.
  ClickCell(TABLE, 2, 1);
  Key(TABLE, FunctionKey(2));
  ASSERT_TRUE(CellEditorOpen(editor(), TABLE));
  Key(TABLE, VKEY_END);
  TypeText(editor(), TABLE, "-Pop");
  EndEditing(TABLE);
  EXPECT_EQ(Name(1), "Ionescu-Pop");

  Key(TABLE, 'z', KEYMOD_CTRL);
  ASSERT_EQ(Name(1), "Ionescu");
  Save(Path("again.mss"));
  EXPECT_EQ(ReadFile(Path("again.mss")), ReadFile(path));
}

TEST(MatchOrderTest, AWholeNumberFindsItsExactCellsFirst) {
  const std::vector<std::string> cells = {"112", "12", "1200", "ana 12", "12", "ioana"};
  EXPECT_EQ(MatchOrder(cells, "12"), (std::vector<int>{1, 4, 0, 2, 3}));
  EXPECT_EQ(MatchOrder(cells, "an"), (std::vector<int>{3, 5}));  // a text: table order
  EXPECT_EQ(MatchOrder(cells, "7"), (std::vector<int>{}));
  EXPECT_EQ(NextMatch(cells, "12", 4, true), 0);
  EXPECT_EQ(NextMatch(cells, "12", 1, false), 3);
}

TEST_F(EditorDailyTest, TheFindCountFollowsEditsAndUndo) {
  // Residents 1, 2 and 17; codes 1193046, 0 and 16777215.
  Open(WriteFile("bloc12.mss", MorvaneFile()));
  const auto find = [&] { Key(FIND_TEXT, VKEY_ENTER); };
  const auto active = [&](int table) {
    Point p{};
    GetActiveTableCell(editor(), table, &p);
    return p.y;
  };
  const auto result = [&] {
    std::string t;
    GetCtrlVal(editor(), FIND_RESULT, &t);
    return t;
  };
  TypeText(editor(), FIND_TEXT, "0");
  find();  // the code 0 before 1193046, which holds a 0 further up
  EXPECT_EQ(active(LISTA_TAG), 2);
  EXPECT_EQ(result(), "1 din 2");
  find();
  EXPECT_EQ(active(LISTA_TAG), 1);
  EXPECT_EQ(result(), "2 din 2");

  Key(FIND_TEXT, 'a', KEYMOD_CTRL);  // select all
  TypeText(editor(), FIND_TEXT, "1");
  find();
  EXPECT_EQ(active(TABLE), 1);
  EXPECT_EQ(result(), "1 din 4");
  ClickCell(TABLE, 1, 3);  // apartment 17 goes
  Key(TABLE, VKEY_DELETE);
  EXPECT_EQ(result(), "1 din 3");
  Key(TABLE, 'z', KEYMOD_CTRL);
  EXPECT_EQ(result(), "1 din 4");
  TypeInCell(TABLE, 1, 1, "5");  // the match shown is one no more
  EXPECT_EQ(result(), "3 rezultate");
}

std::string SpokenName(int panel, int control) { return AccessibleOf(panel, control).name; }

TEST_F(EditorDailyTest, ScreenReadersHearTheTablesAndCellsByNameAndNoInternalName) {
  Open(WriteFile("bloc12.mss", MorvaneFile()));
  EXPECT_EQ(SpokenName(editor(), TABLE), "Locatari");
  EXPECT_EQ(SpokenName(editor(), LISTA_TAG), "Coduri de acces");
  EXPECT_EQ(SpokenName(editor(), cell_ctrls[11]), "Textul adresei, pozitia 12");
  EXPECT_EQ(SpokenName(editor(), cell_ctrls[32]), "Textul reclamei, pozitia 1");

  std::set<std::string> internal;
  for (int window : {ui::BAZA_DATE, ui::PANEL})
    for (const ControlDef& d : FindPanelDef(ui::kResource, window)->controls)
      internal.insert(d.constant);
  ASSERT_TRUE(internal.count("SAVE_DB"));
  for (int panel : {editor(), main_panel}) {
    const std::vector<std::string> texts = AccessibleTexts(panel);
    EXPECT_GT(texts.size(), 40u);  // the walk reached the controls
    for (const std::string& text : texts) EXPECT_FALSE(internal.count(text)) << text;
  }
}

}  // namespace

namespace {

// On a desktop's screen at 100% both windows show whole, with no scroll bar
// taking room from their controls.
TEST_F(EditorDailyTest, OnADesktopScreenBothWindowsShowWholeWithoutScrollBars) {
  const auto expect_whole = [&](int panel, int number) {
    const PanelDef* def = FindPanelDef(ui::kResource, number);
    ASSERT_TRUE(SettleUntil([&] { return WindowViewRect(panel).width > 0; }, kDeadlineMs));
    const Rect view = WindowViewRect(panel);
    EXPECT_EQ(std::pair(view.width, view.height), std::pair(def->width, def->height)) << def->title;
  };
  expect_whole(main_panel, ui::PANEL);
  Open(WriteFile("bloc.mss", MorvaneFile()));
  ASSERT_NE(editor(), 0);
  expect_whole(editor(), ui::BAZA_DATE);
}

}  // namespace
