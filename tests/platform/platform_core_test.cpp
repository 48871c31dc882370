// The platform core's rules, without any toolkit: what a cell takes, what
// the end of an edit does, what a click or a key selects, what Delete removes;
// the gate's order of delivery, the COM input queue, the dialogs' answers.
// Both backends ask these; the program tests check that they do.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/charset.h"
#include "platform/cell_rules.h"
#include "platform/com_input.h"
#include "platform/dialog_answers.h"
#include "platform/events.h"
#include "platform/follow_size.h"
#include "platform/gate.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "platform/text_fit.h"

using namespace cell_rules;

namespace {

// The panel's character set, as the editor's name cells use it.
bool PanelCharacter(char32_t c) { return ByteOfCodePoint(c).has_value(); }
// Filter for the case where only decimal digits may be typed.
bool OnlyDigits(char32_t c) { return c >= U'0' && c <= U'9'; }

}  // namespace

// TextTaken accepts text only if it is well-formed UTF-8, each character passes the filter when
// one is given, and the count of characters stays within maxLength. A null filter admits any
// character and a maxLength of 0 sets no limit. "Popescu-Ionescu " is 16 characters and is taken;
// with " M" appended it is 17 and is refused.
TEST(CellRules, TextCellsTakeOnlyWhatTheFilterAndLengthAllow) {
  const struct {
    const char* text;
    CharacterFilter filter;
    int maxLength;
    bool taken;
  } cases[] = {
      {"Ionescu", PanelCharacter, 16, true},
      {"X\u00F8rgensen", PanelCharacter, 16, false},  // ø is not in the panel's set
      {"\u0218tefan", PanelCharacter, 16, true},      // Ș is stored as 1250's Ş
      {"\u015Etefan", PanelCharacter, 16, true},
      {"Ana\U0001F600", PanelCharacter, 16, false},  // beyond the basic plane
      {"Popescu-Ionescu ", PanelCharacter, 16, true},
      {"Popescu-Ionescu M", PanelCharacter, 16, false},        // 17 characters
      {"\u0162\u0103ran \u015Eerban-Con", nullptr, 16, true},  // counted as characters, not bytes
      {"", PanelCharacter, 16, true},
      {"\xC3", nullptr, 0, false},      // a sequence cut short
      {"\xC0\xAF", nullptr, 0, false},  // an overlong form
      {"12a", OnlyDigits, 0, false},
      {"anything at all", nullptr, 0, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TextTaken(c.text, c.filter, c.maxLength), c.taken) << c.text;
}

// CheckNumber judges the typed text against the cell's previous text and its range. The helpers
// then derive whether the entry counts as typed, whether the cell is marked, and how Enter or
// leaving ends the edit. For example "300" in 0..255 is OutOfRange: marked, Enter keeps the edit
// open and leaving drops it. Leading zeros still count as in range, and a twenty-digit number is
// out of range instead of overflowing. An empty text is Incomplete, and "-1" is not a number at
// all.
TEST(CellRules, NumbersOutsideTheRangeAreKeptMarkedAndNeverTakenOnEnter) {
  using E = NumberEntry;
  using End = EditEnd;
  const struct {
    const char* typed;
    const char* unchanged;
    long long minimum, maximum;
    E entry;
    End onEnter, onLeave;
  } cases[] = {
      {"255", "1", 0, 255, E::InRange, End::Take, End::Take},
      {"0", "1", 0, 255, E::InRange, End::Take, End::Take},
      {"007", "1", 0, 255, E::InRange, End::Take, End::Take},
      {"300", "1", 0, 255, E::OutOfRange, End::KeepOpen, End::Leave},
      {"256", "1", 0, 255, E::OutOfRange, End::KeepOpen, End::Leave},
      {"16777215", "1", 0, 16777215, E::InRange, End::Take, End::Take},
      {"16777216", "1", 0, 16777215, E::OutOfRange, End::KeepOpen, End::Leave},
      {"99999999999999999999", "1", 0, 16777215, E::OutOfRange, End::KeepOpen, End::Leave},
      {"00000000000000000000001", "1", 0, 255, E::InRange, End::Take, End::Take},
      {"", "1", 0, 255, E::Incomplete, End::KeepOpen, End::Leave},
      {"3x", "1", 0, 255, E::NotANumber, End::Leave, End::Leave},
      {"-1", "1", 0, 255, E::NotANumber, End::Leave, End::Leave},
      {"5", "1", 10, 20, E::OutOfRange, End::KeepOpen, End::Leave},
      // A cell's own number from a file may lie outside the range: left alone it stays.
      {"300", "300", 0, 255, E::Unchanged, End::Leave, End::Leave},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const E entry = CheckNumber(c.typed, c.unchanged, c.minimum, c.maximum);
    EXPECT_EQ(entry, c.entry);
    // Every entry except NotANumber counts as typed; only OutOfRange marks the cell.
    EXPECT_EQ(NumberTyped(entry), c.entry != E::NotANumber);
    EXPECT_EQ(NumberMarked(entry), c.entry == E::OutOfRange);
    EXPECT_EQ(EndOfNumberEdit(entry, true), c.onEnter);
    EXPECT_EQ(EndOfNumberEdit(entry, false), c.onLeave);
  }
  // Text cells have no range, so only Enter versus leaving decides whether the edit is taken.
  EXPECT_EQ(EndOfTextEdit(true), EditEnd::Take);
  EXPECT_EQ(EndOfTextEdit(false), EditEnd::Leave);
}

// CheckBoxNumber judges a box's text as each key is added. It is Taken when the text is a number
// in range, Partial while more digits could still bring it into range, and Refused when none
// could. For example "-2" in -30..-20 is Partial because "-25" would fit, while "3" in 10..20 is
// Refused because every longer number begins at 30. A leading space, letters and anything past the
// int range are Refused.
TEST(CellRules, ANumberBoxRefusesTheKeyThatLeavesItsRange) {
  using B = BoxEntry;
  const struct {
    const char* typed;
    long long minimum, maximum;
    B entry;
  } cases[] = {
      {"12", 1, 20, B::Taken},
      {"20", 1, 20, B::Taken},
      {"9", 1, 20, B::Taken},
      {"99", 1, 20, B::Refused},  // the lock time's 999: the second 9 does not get in
      {"21", 1, 20, B::Refused},
      {"", 1, 20, B::Partial},
      {"0", 1, 20, B::Partial},  // 05 is still to come
      {"0", 10, 20, B::Partial},
      {"3", 10, 20, B::Refused},  // 30 and more are past 20
      {"1", 10, 20, B::Partial},
      {"-", 1, 20, B::Refused},
      {"-5", 1, 20, B::Refused},
      {"-", -10, 10, B::Partial},
      {"-3", -10, 10, B::Taken},
      {"-2", -30, -20, B::Partial},
      {"-11", -10, 10, B::Refused},
      {"1a", 1, 20, B::Refused},
      {" 5", 1, 20, B::Refused},
      {"2147483647", -2147483648LL, 2147483647LL, B::Taken},
      {"2147483648", -2147483648LL, 2147483647LL, B::Refused},
      {"9999999999999999999999", 0, 2147483647LL, B::Refused},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckBoxNumber(c.typed, c.minimum, c.maximum), c.entry)
        << c.typed << " in " << c.minimum << ".." << c.maximum;
}

// Click, Move and MakeActive each return a new RowSelection: rows in ascending order, the active
// row, and an anchor that Shift ranges start from. A plain or Ctrl click sets the anchor, which is
// why Shift+click to 9 after a Ctrl+click on 7 gives 7..9 and drops 2 and 3. Ctrl toggles a single
// row, Ctrl+Shift adds a range to what is there, and Ctrl+arrows move only the active row. The
// active row may itself be unselected, and row 0 changes nothing.
TEST(CellRules, ClicksAndKeysSelectWholeRows) {
  enum Kind { kClick, kKey, kProgram };
  struct Step {
    Kind kind;
    int row;
    bool shift = false, ctrl = false;
  };
  const struct {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> selected;
    int active;
  } cases[] = {
      {"a plain click selects its row", {{kClick, 5}}, {5}, 5},
      {"another plain click moves it", {{kClick, 5}, {kClick, 2}}, {2}, 2},
      {"Shift+click below", {{kClick, 2}, {kClick, 4, true}}, {2, 3, 4}, 4},
      {"Shift+click above", {{kClick, 6}, {kClick, 4, true}}, {4, 5, 6}, 4},
      {"Shift+click again keeps the anchor",
       {{kClick, 4}, {kClick, 6, true}, {kClick, 2, true}},
       {2, 3, 4},
       2},
      {"Ctrl+click adds rows apart", {{kClick, 2}, {kClick, 4, false, true}}, {2, 4}, 4},
      {"Ctrl+click takes a row away",
       {{kClick, 2}, {kClick, 4, false, true}, {kClick, 2, false, true}},
       {4},
       2},
      {"Shift+click after Ctrl+click ranges from the Ctrl+clicked row",
       {{kClick, 2}, {kClick, 3, true}, {kClick, 7, false, true}, {kClick, 9, true}},
       {7, 8, 9},
       9},
      {"Ctrl+Shift+click adds a range",
       {{kClick, 2}, {kClick, 5, false, true}, {kClick, 7, true, true}},
       {2, 5, 6, 7},
       7},
      {"an arrow moves the selection", {{kClick, 2}, {kKey, 3}}, {3}, 3},
      {"Shift+arrows extend it", {{kClick, 2}, {kKey, 3, true}, {kKey, 4, true}}, {2, 3, 4}, 4},
      {"Ctrl+arrows move only the active cell",
       {{kClick, 2}, {kClick, 4, true}, {kKey, 5, false, true}, {kKey, 6, false, true}},
       {2, 3, 4},
       6},
      {"the program's active cell is selected as a click", {{kClick, 2}, {kProgram, 9}}, {9}, 9},
      {"no row: nothing changes", {{kClick, 3}, {kClick, 0}}, {3}, 3},
  };
  // Every case starts from an empty selection.
  for (const auto& c : cases) {
    RowSelection s;
    for (const Step& step : c.steps) {
      if (step.kind == kClick) s = Click(s, step.row, step.shift, step.ctrl);
      if (step.kind == kKey) s = Move(s, step.row, step.shift, step.ctrl);
      if (step.kind == kProgram) s = MakeActive(s, step.row);
    }
    EXPECT_EQ(s.rows, c.selected) << c.name;
    EXPECT_EQ(s.active, c.active) << c.name;
    // With no cell being edited, Delete removes exactly the selected rows.
    EXPECT_EQ(RowsToDelete(false, s.rows), c.selected) << c.name;
    EXPECT_TRUE(RowsToDelete(true, s.rows).empty()) << c.name;  // Delete edits the cell's text then
  }
}

TEST(CellRules, TheSelectionStaysWithItsRowsAsRowsComeAndGo) {
  // Click 2, Shift+click 4, then Ctrl+click 8: rows 2 to 4 plus 8, with 8 both active and the
  // anchor.
  RowSelection s =
      Click(Click(Click(RowSelection{}, 2, false, false), 4, true, false), 8, false, true);
  ASSERT_EQ(s.rows, (std::vector<int>{2, 3, 4, 8}));
  const RowSelection removed = RowsRemoved(s, 3, 2);  // rows 3 and 4 go
  // Row 2 is above the removed pair and stays; row 8 is below it and moves up by two to 6, and the
  // active row and anchor move with it.
  EXPECT_EQ(removed.rows, (std::vector<int>{2, 6}));
  EXPECT_EQ(removed.active, 6);
  EXPECT_EQ(removed.anchor, 6);
  const RowSelection inserted = RowsInserted(s, 3, 1);  // a row before row 3
  // Rows from 3 onward move down by one (3 to 4, 4 to 5, 8 to 9), while row 2 stays where it is.
  EXPECT_EQ(inserted.rows, (std::vector<int>{2, 4, 5, 9}));
  EXPECT_EQ(inserted.active, 9);
  // A removal that covers every selected row empties the selection and resets both active and
  // anchor to 0.
  const RowSelection all = RowsRemoved(s, 1, 10);
  EXPECT_TRUE(all.rows.empty());
  EXPECT_EQ(all.active, 0);
  EXPECT_EQ(all.anchor, 0);
}

// FollowedPlace shifts or widens a control by how much the window has grown past its defined 400
// by 300, as the follow flags say. At 500 by 360 the growth is 100 by 60: grown, 100 by 50 becomes
// 200 by 110, and moved, 10,20 becomes 110,80. FollowedLastColumnWidth adds the width growth to
// the last column, so 60 becomes 160. At 450 by 310 the growth is 50 by 10, and a smaller window
// changes nothing.
TEST(FollowRules, ControlsFollowAResizedWindowAsTheirDefinitionsSay) {
  const PanelDef window{.number = 1,
                        .constant = "W",
                        .title = "",
                        .width = 400,
                        .height = 300,
                        .callback = nullptr,
                        .controls = {},
                        .resizable = true};
  // One table control whose follow flags alone vary between cases; its last column is 60 wide.
  const auto control = [](int follow) {
    ControlDef d{.id = 1,
                 .constant = "C",
                 .kind = ControlKind::Table,
                 .x = 10,
                 .y = 20,
                 .width = 100,
                 .height = 50};
    d.follow = follow;
    d.columns = {{"A", CellKind::Numeric, 0, 255, 40}, {"B", CellKind::String, 0, 0, 60}};
    return d;
  };
  const struct {
    const char* name;
    int follow, width, height;
    ControlPlace place;
    int lastColumn;
  } cases[] = {
      {"stays", FOLLOW_NONE, 500, 360, {10, 20, 100, 50}, 60},
      {"grows both ways", GROW_WIDTH | GROW_HEIGHT, 500, 360, {10, 20, 200, 110}, 160},
      {"moves right and down", MOVE_RIGHT | MOVE_DOWN, 500, 360, {110, 80, 100, 50}, 60},
      {"grows down, moves right", GROW_HEIGHT | MOVE_RIGHT, 450, 310, {60, 20, 100, 60}, 60},
      {"a smaller window changes nothing", GROW_WIDTH | MOVE_DOWN, 300, 200, {10, 20, 100, 50}, 60},
  };
  for (const auto& c : cases) {
    const ControlDef d = control(c.follow);
    EXPECT_EQ(FollowedPlace(d, window, c.width, c.height), c.place) << c.name;
    EXPECT_EQ(FollowedLastColumnWidth(d, window, c.width), c.lastColumn) << c.name;
  }
}

TEST(FollowRules, ALabelStandsWholeLeftOfANumberAndAboveOtherBoxes) {
  // The number's label sits at y 103, which puts the 16-high text in the middle of the 22-high
  // box: 100 + (22 - 16) / 2.
  const ControlDef number{.id = 1,
                          .constant = "N",
                          .kind = ControlKind::Numeric,
                          .x = 300,
                          .y = 100,
                          .width = 60,
                          .height = 22};
  const ControlDef text{.id = 2,
                        .constant = "S",
                        .kind = ControlKind::String,
                        .x = 20,
                        .y = 100,
                        .width = 60,
                        .height = 22};
  // Wider than its box: the whole text shows, ending 6 pixels before the number.
  EXPECT_EQ(LabelPlace(number, 150, 16), (ControlPlace{144, 103, 150, 16}));
  // Any other box gets its label at the box's own x and ending 2 pixels above it: 100 - 16 - 2 =
  // 82.
  EXPECT_EQ(LabelPlace(text, 150, 16), (ControlPlace{20, 82, 150, 16}));
}

// ---- the gate, the COM input queue and the dialogs' test answers --------------
// A loop of the test's own stands in for a backend's: it notes that a delivery
// was asked for, and the test delivers when it chooses, as the loop would.

namespace {

// Set by the test's loop when the core asks for a delivery; a test reads it to see that a delivery
// was asked for once a callback ended.
bool g_deliveryAsked = false;
// The value of the assignment, true, is what the loop answers to the request.
bool AskDelivery() { return g_deliveryAsked = true; }

// SetUp installs the test's loop and clears pending events and any scheduled delivery, so nothing
// left by an earlier test gets delivered. TearDown closes the test port and removes the dialog
// responder.
struct PlatformCore : ::testing::Test {
  void SetUp() override {
    platform_core::SetGateLoop({AskDelivery, platform_core::DeliverPendingComEvents});
    platform_core::ForgetPendingEvents();
    platform_core::ForgetScheduledDelivery();
    g_deliveryAsked = false;
  }
  void TearDown() override {
    platform_core::ForgetPendingEvents();
    platform_core::CloseComInput(kPort);
    SetDialogResponder(nullptr);
  }
  // An event through the gate that notes its name when its callback runs.
  int Event(const std::string& name) {
    // Dispatch returns 1 when the callback runs at once and 0 when the event is deferred; the
    // second routine sends the same event again through Event.
    return platform_core::Dispatch(
        [this, name] {
          seen.push_back(name);
          return 1;
        },
        [this, name] { Event(name); });
  }
  // The port the COM tests use; notifications report it as the 7 in "notified 7 ...".
  static constexpr int kPort = 7;
  std::vector<std::string> seen;
};

// Where NoteNotification records its calls; every test that installs it points this at its own
// list first.
std::vector<std::string>* g_notified = nullptr;

// Builds a responder's answer: a button or line number, an optional chosen path, and whether the
// dialog was closed without a choice.
DialogAnswer Said(int result, std::string path = "", bool dismissed = false) {
  DialogAnswer a;
  a.result = result;
  a.path = std::move(path);
  a.dismissed = dismissed;
  return a;
}
void NoteNotification(int port, int mask, void*) {
  g_notified->push_back("notified " + std::to_string(port) + " " + std::to_string(mask));
}

}  // namespace

// RunCallback returns its callback's value, 5 here, and keeps the gate closed while the callback
// runs. Events sent meanwhile are deferred and report 0, and routines posted with PostToGate wait
// as well. Nothing deferred runs until DeliverDeferred.
TEST_F(PlatformCore, WhatComesDuringACallbackWaitsAndComesAfterItInOrder) {
  EXPECT_EQ(platform_core::RunCallback([&] {
              EXPECT_TRUE(platform_core::GateClosed());
              EXPECT_EQ(Event("first"), 0);  // deferred: no result yet
              platform_core::PostToGate([&] {
                seen.push_back("posted");
                return 0;
              });
              EXPECT_EQ(Event("second"), 0);
              // A nested callback (a modal dialog's) keeps the gate closed.
              platform_core::RunCallback([&] { return Event("inside a dialog"); });
              seen.push_back("callback");
              return 5;
            }),
            5);
  EXPECT_FALSE(platform_core::GateClosed());
  // Ending the outer callback with work waiting asks the loop for a delivery instead of running
  // that work itself.
  EXPECT_TRUE(g_deliveryAsked);
  EXPECT_EQ(seen, (std::vector<std::string>{"callback"}));
  platform_core::DeliverDeferred();
  // Events in the order they came, the posted routine after every event.
  EXPECT_EQ(seen,
            (std::vector<std::string>{"callback", "first", "second", "inside a dialog", "posted"}));
  EXPECT_EQ(Event("now"), 1);  // an open gate runs the callback at once
}

// While a quit is requested nothing is delivered: what waited stays queued, and an event sent
// meanwhile is not kept, since "late" never appears once the flag is cleared again.
TEST_F(PlatformCore, NothingRunsOnceTheLoopIsEnding) {
  platform_core::RunCallback([&] { return Event("waiting"); });
  platform_core::SetQuitRequested(true);
  EXPECT_EQ(Event("late"), 0);
  platform_core::DeliverDeferred();
  EXPECT_TRUE(seen.empty());
  platform_core::SetQuitRequested(false);
  platform_core::DeliverDeferred();
  EXPECT_EQ(seen, (std::vector<std::string>{"waiting"}));
}

// ---- the program's events: keys, buttons, ticks -----------------------------
// A backend's model in a few lines: panel 1 holds a button (2), a dimmed
// button (3) and a text box (4); every callback notes what it got.

namespace {

// Record of every callback call, plus the values the callbacks return for a key.
struct EventModel {
  std::vector<std::string> got;
  int controlAnswer = 0;  // what the controls' callbacks give a key
  int panelAnswer = 0;
};
EventModel* g_model = nullptr;

// A nonzero answer to a key press keeps it from going further: Enter on the button then yields no
// commit. Every other event is answered with 0.
int NoteControl(int, int control, int event, void*, int, int) {
  g_model->got.push_back("control " + std::to_string(control) + " event " + std::to_string(event));
  return event == EVENT_KEYPRESS ? g_model->controlAnswer : 0;
}
// Whatever the panel answers decides whether a key that reached it counts as taken.
int NotePanel(int, int event, void*, int, int) {
  g_model->got.push_back("panel event " + std::to_string(event));
  return g_model->panelAnswer;
}
// Only controls 2 and 4 of panel 1 resolve to a callback; any other control is reported as having
// none, which is how the core sees a dimmed or missing control.
bool ModelControl(int panel, int control, CtrlCallbackPtr* callback, void** data) {
  if (panel != 1 || control < 2 || control > 4 || control == 3) return false;  // 3 is dimmed
  *callback = NoteControl;
  *data = nullptr;
  return true;
}
bool ModelPanel(int panel, PanelCallbackPtr* callback, void** data) {
  if (panel != 1) return false;
  *callback = NotePanel;
  *data = nullptr;
  return true;
}
// Only control 2 is a button, so only it receives EVENT_COMMIT when Enter is pressed on it.
bool ModelButton(int panel, int control) { return panel == 1 && control == 2; }

// Adds owed-tick delivery as the loop's third step after COM notifications, and points the core's
// lookups at the model.
struct PlatformEvents : PlatformCore {
  void SetUp() override {
    PlatformCore::SetUp();
    platform_core::SetGateLoop(
        {AskDelivery, platform_core::DeliverPendingComEvents, platform_core::DeliverOwedTicks});
    platform_core::SetEventTargets({ModelControl, ModelPanel, ModelButton});
    platform_core::ForgetOwedTicks();
    g_model = &model;
  }
  void TearDown() override {
    // Cleared before the model goes away, so no later test can reach it through the core.
    platform_core::SetEventTargets({});
    g_model = nullptr;
    PlatformCore::TearDown();
  }
  EventModel model;
};

const std::string kKey = "event " + std::to_string(EVENT_KEYPRESS);
const std::string kCommit = "event " + std::to_string(EVENT_COMMIT);
const std::string kTick = "event " + std::to_string(EVENT_TIMER_TICK);

}  // namespace

// SendKeyPress gives the key to the control's callback first. If that answers 0 and the control is
// a button and the key is Enter, the button gets a commit; any other key goes on to the panel.
// Enter on text box 4 thus reaches the panel, and it counts as taken because the panel answers 1.
// A letter on the button reaches both callbacks, and neither takes it.
TEST_F(PlatformEvents, AKeyGoesToItsControlThenEnterPressesAButtonThenToThePanel) {
  const int typedA = 0x40000000 | 'a';
  struct Case {
    const char* name;
    int control, key, controlAnswer, panelAnswer;
    bool taken;
    std::vector<std::string> got;
  };
  const Case cases[] = {
      {"Enter on a button presses it",
       2,
       VKEY_ENTER,
       0,
       0,
       true,
       {"control 2 " + kKey, "control 2 " + kCommit}},
      {"the button's callback may keep Enter for itself",
       2,
       VKEY_ENTER,
       1,
       0,
       true,
       {"control 2 " + kKey}},
      {"a dimmed button is neither told nor pressed",
       3,
       VKEY_ENTER,
       0,
       0,
       false,
       {"panel " + kKey}},
      {"Enter on a text box goes on to the panel",
       4,
       VKEY_ENTER,
       0,
       1,
       true,
       {"control 4 " + kKey, "panel " + kKey}},
      {"a letter on a button presses nothing",
       2,
       typedA,
       0,
       0,
       false,
       {"control 2 " + kKey, "panel " + kKey}},
      {"a key on the window itself is the panel's", 0, VKEY_ENTER, 1, 0, false, {"panel " + kKey}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset for each case, so its recorded calls and answers do not carry over from the previous
    // case.
    model = {.controlAnswer = c.controlAnswer, .panelAnswer = c.panelAnswer};
    EXPECT_EQ(platform_core::SendKeyPress(1, c.control, c.key), c.taken);
    EXPECT_EQ(model.got, c.got);
  }
}

TEST_F(PlatformEvents, AnEventThatWaitedFindsItsControlAsItIsThen) {
  // An event for a control that is gone (or dimmed) by the time the gate
  // opens is dropped; the panel's still comes.
  platform_core::RunCallback([] {
    platform_core::SendCtrlEvent(1, 2, EVENT_COMMIT, 0, 0);
    platform_core::SendPanelEvent(1, EVENT_CLOSE, 0, 0);
    return 0;
  });
  // From here only the panel lookup is left, so control 2 no longer resolves when the waiting
  // events are delivered.
  platform_core::SetEventTargets({nullptr, ModelPanel, nullptr});
  platform_core::DeliverDeferred();
  EXPECT_EQ(model.got, (std::vector<std::string>{"panel event " + std::to_string(EVENT_CLOSE)}));
}

// TimerTick owes one tick per panel and control, and asking again while one is owed adds nothing.
// Owed ticks come after the deferred events, and ForgetOwedTick cancels one. Of three ticks asked
// for here, one is merged into another and one is forgotten, so a single tick follows the commit.
TEST_F(PlatformEvents, ATimerOwesOneTickAfterTheEventsAndNoneOnceStopped) {
  platform_core::RunCallback([] {
    platform_core::TimerTick(1, 2);
    platform_core::SendCtrlEvent(1, 4, EVENT_COMMIT, 0, 0);
    platform_core::TimerTick(1, 2);  // the same tick still owed
    platform_core::TimerTick(1, 4);
    return 0;
  });
  platform_core::ForgetOwedTick(1, 4);  // that timer was stopped meanwhile
  EXPECT_TRUE(model.got.empty());
  platform_core::DeliverDeferred();
  EXPECT_EQ(model.got, (std::vector<std::string>{"control 4 " + kCommit, "control 2 " + kTick}));
  platform_core::TimerTick(1, 2);  // the gate is open: at once
  EXPECT_EQ(model.got.back(), "control 2 " + kTick);
  EXPECT_EQ(model.got.size(), 3u);
}

// A shortcut sent while a callback runs is dropped instead of deferred; with the gate open it runs
// at once, calling the given callback with control 0 and EVENT_COMMIT.
TEST_F(PlatformEvents, AShortcutRunsOnlyWhileNoOtherCallbackDoes) {
  platform_core::RunCallback([] {
    platform_core::SendShortcut(1, NoteControl);
    return 0;
  });
  platform_core::DeliverDeferred();
  EXPECT_TRUE(model.got.empty());
  platform_core::SendShortcut(1, NoteControl);
  EXPECT_EQ(model.got, (std::vector<std::string>{"control 0 " + kCommit}));
}

TEST_F(PlatformCore, TheInputQueueKeepsEveryByteAndNotifiesOnTheEventCharacter) {
  std::vector<std::string> notified;
  g_notified = &notified;
  // Before the port is opened, every queue call returns PLAT_ERR_PORT_NOT_OPEN.
  EXPECT_EQ(ComRd(kPort, nullptr, 0), PLAT_ERR_PORT_NOT_OPEN);
  EXPECT_EQ(GetInQLen(kPort), PLAT_ERR_PORT_NOT_OPEN);
  EXPECT_EQ(FlushInQ(kPort), PLAT_ERR_PORT_NOT_OPEN);
  EXPECT_EQ(InstallComCallback(kPort, LWRS_RXFLAG, 0, '\n', NoteNotification, nullptr),
            PLAT_ERR_PORT_NOT_OPEN);

  platform_core::OpenComInput(kPort, {});
  ASSERT_EQ(InstallComCallback(kPort, LWRS_RXFLAG, 0, '\n', NoteNotification, nullptr), PLAT_OK);
  // A line in pieces: no notification until its end has come.
  platform_core::ReceiveComBytes(kPort, "STA", 3);
  // ComNews looks at what has arrived; with the event character '\n' not yet received, it notifies
  // nobody.
  platform_core::ComNews(kPort);
  EXPECT_TRUE(notified.empty());
  const std::string rest("TUS\n\0\xFF", 6);  // every byte value passes
  platform_core::ReceiveComBytes(kPort, rest.data(), rest.size());
  platform_core::ComNews(kPort);
  EXPECT_EQ(notified, (std::vector<std::string>{"notified 7 2"}));
  platform_core::ComNews(kPort);  // one notification per arrival, not per look
  EXPECT_EQ(notified.size(), 1u);

  // 3 bytes from the first piece plus 6 from the second, a zero byte and 0xFF among them, make 9.
  EXPECT_EQ(GetInQLen(kPort), 9);
  char part[4] = {};
  // ComRd takes at most the size given, oldest bytes first.
  EXPECT_EQ(ComRd(kPort, part, 4), 4);
  EXPECT_EQ(std::string(part, 4), "STAT");
  // ComRdWaiting returns all 5 bytes still queued and empties the queue, which is why the ComRd
  // after it gets 0.
  EXPECT_EQ(ComRdWaiting(kPort), (std::vector<unsigned char>{'U', 'S', '\n', 0, 0xFF}));
  EXPECT_EQ(ComRd(kPort, part, 4), 0);

  // A large arrival is kept whole, however late it is read.
  const std::string lots(100000, 'x');
  platform_core::ReceiveComBytes(kPort, lots.data(), lots.size());
  EXPECT_EQ(GetInQLen(kPort), 100000);
  // Flushing empties the queue whatever its size, and closing the port makes it not open again.
  EXPECT_EQ(FlushInQ(kPort), PLAT_OK);
  EXPECT_EQ(GetInQLen(kPort), 0);
  platform_core::CloseComInput(kPort);
  EXPECT_EQ(GetInQLen(kPort), PLAT_ERR_PORT_NOT_OPEN);
}

// A notification raised during a callback waits for the gate like an event, yet at delivery it
// comes before the click that was deferred earlier.
TEST_F(PlatformCore, ANotificationWaitsForTheGateAndComesBeforeTheEventsThatWaited) {
  g_notified = &seen;
  platform_core::OpenComInput(kPort, {});
  InstallComCallback(kPort, LWRS_RXFLAG, 0, '\n', NoteNotification, nullptr);
  platform_core::RunCallback([&] {
    Event("click");
    platform_core::ReceiveComBytes(kPort, "OK\n", 3);
    platform_core::ComNews(kPort);
    return 0;
  });
  EXPECT_TRUE(seen.empty());
  platform_core::DeliverDeferred();
  EXPECT_EQ(seen, (std::vector<std::string>{"notified 7 2", "click"}));
}

// Flushing the queue inside the callback drops the notification already owed for it, so the
// delivery brings nothing.
TEST_F(PlatformCore, AFlushForgetsAnOwedNotification) {
  g_notified = &seen;
  platform_core::OpenComInput(kPort, {});
  InstallComCallback(kPort, LWRS_RXFLAG, 0, '\n', NoteNotification, nullptr);
  platform_core::RunCallback([&] {
    platform_core::ReceiveComBytes(kPort, "OK\n", 3);
    platform_core::ComNews(kPort);
    FlushInQ(kPort);
    return 0;
  });
  platform_core::DeliverDeferred();
  EXPECT_TRUE(seen.empty());
}

TEST_F(PlatformCore, DialogsTakeTheResponderAnswersByTheirOwnRules) {
  DialogRequest asked;
  DialogAnswer answer;
  bool gateClosed = false;
  SetDialogResponder([&](const DialogRequest& r) {
    asked = r;
    gateClosed = platform_core::GateClosed();
    return answer;
  });
  // Answering holds once a responder is set.
  ASSERT_TRUE(platform_core::Answering());
  const auto yesNo = [](bool wayOut, bool defaultNo) {
    return platform_core::AnswerYesNo("Intrebare", "Sigur?", wayOut, defaultNo);
  };
  const std::vector<std::string> lines{"a", "b", "c"};
  const auto list = [&] { return platform_core::AnswerList("Lista", "Alege", lines, "Alege"); };
  const auto choice = [] { return platform_core::AnswerChoice("T", "M", "Unu", "Doi", "Trei"); };
  const struct {
    const char* what;
    DialogAnswer answer;
    std::function<int()> ask;
    int expected;
  } cases[] = {
      {"yes", Said(1), [&] { return yesNo(false, false); }, CONFIRM_YES},
      {"no", Said(0), [&] { return yesNo(true, false); }, CONFIRM_NO},
      {"dismissed, no way out", Said(1, "", true), [&] { return yesNo(false, true); }, CONFIRM_NO},
      {"dismissed with a way out", Said(1, "", true), [&] { return yesNo(true, false); },
       CONFIRM_DISMISSED},
      {"second button", Said(2), choice, 2},
      {"no button is the third", Said(0), choice, 3},
      {"beyond the buttons is the third", Said(4), choice, 3},
      {"first line", Said(1), list, 0},
      {"last line", Said(3), list, 2},
      {"closed", Said(0), list, -1},
      {"beyond the lines", Said(4), list, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    answer = c.answer;
    // Cleared before each call, so each case shows the gate was closed during its own question.
    gateClosed = false;
    EXPECT_EQ(c.ask(), c.expected);
    EXPECT_TRUE(gateClosed);
  }
  answer = Said(1);
  yesNo(false, true);
  EXPECT_EQ(asked.kind, DialogRequest::Confirm);
  EXPECT_EQ(asked.title, "Intrebare");
  EXPECT_TRUE(asked.defaultNo);
  list();
  EXPECT_EQ(asked.lines, lines);
  EXPECT_EQ(asked.buttons, (std::vector<std::string>{"Alege"}));

  // A chosen file: 1 when it is there, 2 when it is new; nothing when cancelled.
  const auto exists = [](const std::string& path) { return path == "/d/vechi.mss"; };
  // Starts with a sentinel, so the checks can tell whether an answer wrote a path.
  std::string chosen = "unchanged";
  const auto file = [&] {
    return platform_core::AnswerFileSelect("/d/", "*.mss", ".mss;.csv", "Deschide", 1, 0, 1, 1, 0,
                                           &chosen, exists);
  };
  answer = Said(1, "/d/vechi.mss");
  EXPECT_EQ(file(), 1);
  EXPECT_EQ(chosen, "/d/vechi.mss");
  EXPECT_EQ(asked.kind, DialogRequest::FileSelect);
  EXPECT_EQ(asked.typeList, ".mss;.csv");
  EXPECT_EQ(asked.buttonCode, 1);
  answer = Said(1, "/d/nou.mss");
  EXPECT_EQ(file(), 2);
  EXPECT_EQ(chosen, "/d/nou.mss");
  answer = Said(0, "/d/altul.mss");
  EXPECT_EQ(file(), 0);
  // A cancel leaves the path from the previous choice untouched instead of taking the answer's
  // path.
  EXPECT_EQ(chosen, "/d/nou.mss");
}

namespace {

// One pixel per character (not per byte), so that the widths below can be
// counted by eye.
int CharacterCount(std::string_view text) {
  // Skips UTF-8 continuation bytes (those of the form 10xxxxxx), so a two-byte letter such as Ş
  // counts once.
  int n = 0;
  for (unsigned char byte : text) n += (byte & 0xC0) != 0x80;
  return n;
}

}  // namespace

// FitText treats runs of spaces as single breaks and wraps at whole words within the given lines.
// When the text does not fit, the last line ends with "..." after the last whole word that leaves
// room for it, and whole is false. In "Salvat in dosarul ales" at width 18, "Salvat in dosarul" is
// 17 characters and would need 20 with the dots, so "Salvat in..." is shown. A single word wider
// than the line is cut to width - 3 characters plus the dots.
TEST(TextFit, AMessageWrapsOrEndsAtAWholeWordWithinItsLines) {
  const struct {
    const char* text;
    int width, lines;
    const char* shown;
    bool whole;
  } cases[] = {
      {"Salvat: a.mss", 13, 1, "Salvat: a.mss", true},
      {"", 10, 1, "", true},
      {"Copie de siguranta", 12, 2, "Copie de\nsiguranta", true},
      {"Copie de siguranta facuta", 12, 2, "Copie de\nsiguranta...", false},
      // The job line after a send: never "...copie: 2026-12-17_20-18-38_M".
      {"Trimitere terminata si verificata; copie: 2026-12-17_20-18-38_Morvane.mss", 60, 1,
       "Trimitere terminata si verificata; copie:...", false},
      {"Trimitere terminata si verificata; copie: 2026-12-17_20-18-38_Morvane.mss", 40, 2,
       "Trimitere terminata si verificata;\ncopie: 2026-12-17_20-18-38_Morvane.mss", true},
      // The last whole word goes too when "..." would not fit after it.
      {"Salvat in dosarul ales", 18, 1, "Salvat in...", false},
      // A word wider than the line alone is the one thing cut inside.
      {"2026-12-17_20-18-38_Morvane.mss", 10, 1, "2026-12...", false},
      {"a 2026-12-17_20-18-38_Morvane.mss b", 10, 3, "a\n2026-12...\nb", false},
      // Cut between characters, never inside one's bytes.
      {"\u015Etef\u0103nescu", 6, 1, "\u015Ete...", false},
      {"Linia unu\nLinia doi", 20, 2, "Linia unu\nLinia doi", true},
      {"Linia unu\nLinia doi", 20, 1, "Linia unu...", false},
      {"  prea   multe  spatii ", 20, 1, "prea multe spatii", true},
  };
  for (const auto& c : cases) {
    const text_fit::Fitted fit = text_fit::FitText(c.text, c.width, c.lines, CharacterCount);
    EXPECT_EQ(fit.shown, c.shown) << c.text;
    EXPECT_EQ(fit.whole, c.whole) << c.text;
    // Checks every shown line, split at '\n', against the width; when no newline is left, find
    // returns npos and min clamps end to the string's size.
    for (std::size_t at = 0, end = 0; at <= fit.shown.size(); at = end + 1) {
      end = std::min(fit.shown.find('\n', at), fit.shown.size());
      EXPECT_LE(CharacterCount(fit.shown.substr(at, end - at)), c.width) << c.text;
    }
  }
  // 18 over 13 holds one whole line and 40 over 13 holds three; a first value below 13, or a
  // second value of 0, still gives one line.
  EXPECT_EQ(text_fit::LinesHeld(18, 13), 1);
  EXPECT_EQ(text_fit::LinesHeld(40, 13), 3);
  EXPECT_EQ(text_fit::LinesHeld(10, 13), 1);  // a control too low still shows one
  EXPECT_EQ(text_fit::LinesHeld(18, 0), 1);
}
