// The editor's undo and redo, its duplicate marks and its spreadsheet rows
// (CSV import, export and paste), on the offscreen platform with real key
// and mouse events, real files in a temporary folder and dialogs answered by
// the test.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "db/csv_tables.h"
#include "db/mss_file.h"
#include "editor/editor_state.h"
#include "editor/undo.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/full_database.h"
#include "transfer/link_record.h"
#include "ui/main_panel.h"
#include "ui/talvorn_ui.h"

namespace {

using namespace ui::baza_date;

class EditorHistoryTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    Open(WriteFile("db.mss", MorvaneFile()));
    asked.clear();
  }
  void Paste(int table, const char* text) {
    SetClipboardText(text);
    Key(table, 'v', KEYMOD_CTRL);
  }
  // The tooltip of a marked cell, "" for an unmarked one.
  std::string Mark(int table, int row) {
    std::string tooltip;
    return TableCellMarked(editor(), table, MakePoint(1, row), &tooltip) ? tooltip : "";
  }
};

// ---- undo and redo ---------------------------------------------------------------

EditorSnapshot State(int n) {
  EditorSnapshot s;
  s.parameters[0] = n;
  return s;
}

TEST(UndoHistoryTest, TheCleanStateIsLostOnceANewChangeDropsIt) {
  UndoHistory h;
  h.Reset(State(0));
  EXPECT_FALSE(h.Push(State(0)));  // no change, no step
  ASSERT_TRUE(h.Push(State(1)));
  ASSERT_TRUE(h.Push(State(2)));
  h.MarkClean();  // saved at 2
  ASSERT_TRUE(h.Undo());
  EXPECT_FALSE(h.Clean());
  ASSERT_TRUE(h.Push(State(3)));  // 2 can no longer be reached
  for (bool more = true; more; more = h.Undo())
    EXPECT_FALSE(h.Clean()) << h.Present().parameters[0];
  EXPECT_EQ(h.Present(), State(0));
}

TEST(UndoHistoryTest, TheOldestStepsGoFirst) {
  UndoHistory h;
  h.Reset(State(0));
  const int pushed = static_cast<int>(UndoHistory::kMaxSteps) + 10;
  for (int n = 1; n <= pushed; ++n) h.Push(State(n));
  int undone = 0;
  while (h.Undo()) ++undone;
  EXPECT_EQ(undone, static_cast<int>(UndoHistory::kMaxSteps));
  EXPECT_EQ(h.Present(), State(10));
  EXPECT_FALSE(h.Clean());  // the opened state has gone
}

TEST_F(EditorHistoryTest, EveryKindOfChangeIsUndoneAndRedoneAndTheSavedStateIsClean) {
  std::vector<EditorSnapshot> states{CaptureEditor(editor())};
  const auto changed = [&] { states.push_back(CaptureEditor(editor())); };

  TypeInCell(TABLE, 1, 1, "5");  // a cell's value
  changed();
  TypeInCell(TABLE, 2, 2, "Marin");  // a name
  changed();
  Key(cell_ctrls[0], 'Q');  // a character cell
  changed();
  Key(NUMERIC_ACCESS, VKEY_UP);  // a parameter
  changed();
  Click(NEW_INH);  // a row added
  changed();
  ClickCell(TABLE, 1, 1);
  Key(TABLE, VKEY_DELETE);  // a resident row deleted
  changed();
  ClickCell(LISTA_TAG, 1, 2, KEYMOD_CTRL);
  Key(LISTA_TAG, VKEY_DELETE);  // a code row deleted
  changed();
  for (std::size_t i = 1; i < states.size(); ++i)
    ASSERT_NE(states[i], states[i - 1]) << "change " << i;
  EXPECT_EQ(g_editor.modified, 1);

  for (std::size_t i = states.size() - 1; i > 0; --i) {
    Key(LISTA_TAG, 'z', KEYMOD_CTRL);
    EXPECT_EQ(CaptureEditor(editor()), states[i - 1]) << "undo to " << i - 1;
  }
  EXPECT_EQ(g_editor.modified, 0);  // back where the file was opened
  Key(TABLE, 'z', KEYMOD_CTRL);     // nothing older: nothing changes
  EXPECT_EQ(CaptureEditor(editor()), states[0]);

  for (std::size_t i = 1; i < states.size(); ++i) {
    Key(TABLE, i % 2 ? 'y' : 'z', i % 2 ? KEYMOD_CTRL : KEYMOD_CTRL | KEYMOD_SHIFT);
    EXPECT_EQ(CaptureEditor(editor()), states[i]) << "redo to " << i;
  }
  EXPECT_EQ(g_editor.modified, 1);

  // The saved state is the clean one: one undo marks the database changed,
  // the redo back clears the mark, and the close then asks nothing.
  answers.push_back({.result = 2, .path = folder.filePath("saved.mss")});
  Click(SAVE_DB);
  EXPECT_EQ(g_editor.modified, 0);
  Key(TABLE, 'z', KEYMOD_CTRL);
  EXPECT_EQ(g_editor.modified, 1);
  Key(TABLE, 'y', KEYMOD_CTRL);
  EXPECT_EQ(g_editor.modified, 0);
  asked.clear();
  DispatchPanelEvent(editor(), EVENT_CLOSE, 0, 0);
  EXPECT_TRUE(MessageLines().empty());
  EXPECT_EQ(editor(), 0);
}

TEST_F(EditorHistoryTest, WhileACellIsTypedCtrlZUndoesTheTypingOnly) {
  ClickCell(TABLE, 2, 1);
  Key(TABLE, 'X');
  ASSERT_TRUE(CellEditorOpen(editor(), TABLE));
  Key(TABLE, 'z', KEYMOD_CTRL);
  std::string typed = CellEditorText(editor(), TABLE);
  typed.erase(typed.find_last_not_of(' ') + 1);
  EXPECT_EQ(typed, "Ionescu");  // the editor's own undo of the typed X
  EXPECT_EQ(Rows(TABLE), 3);
}

// ---- duplicates ----------------------------------------------------------------------

TEST_F(EditorHistoryTest, DuplicatesAreMarkedAsTheyAppearAndClearedAsTheyGo) {
  EXPECT_EQ(Mark(TABLE, 1), "");
  TypeInCell(TABLE, 1, 1, "17");
  EXPECT_EQ(Mark(TABLE, 1), "Apartamentul 17 apare si pe randul 3");
  EXPECT_EQ(Mark(TABLE, 3), "Apartamentul 17 apare si pe randul 1");
  EXPECT_EQ(Mark(TABLE, 2), "");
  TypeInCell(TABLE, 1, 2, "17");
  EXPECT_EQ(Mark(TABLE, 2), "Apartamentul 17 apare si pe randurile 1, 3");

  ClickCell(TABLE, 1, 3);
  Key(TABLE, VKEY_DELETE);  // a deletion moves the rows under it up
  EXPECT_EQ(Mark(TABLE, 1), "Apartamentul 17 apare si pe randul 2");
  Key(TABLE, 'z', KEYMOD_CTRL);
  Key(TABLE, 'z', KEYMOD_CTRL);
  EXPECT_EQ(Mark(TABLE, 2), "");
  EXPECT_EQ(Mark(TABLE, 1), "Apartamentul 17 apare si pe randul 3");
  Key(TABLE, 'z', KEYMOD_CTRL);
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(Mark(TABLE, row), "") << row;

  Paste(LISTA_TAG, "16777215\n");  // codes come in by paste
  EXPECT_EQ(Mark(LISTA_TAG, 3), "Codul 16777215 apare si pe randul 4");
  EXPECT_EQ(Mark(LISTA_TAG, 4), "Codul 16777215 apare si pe randul 3");
}

// ---- spreadsheets -------------------------------------------------------------------

TEST_F(EditorHistoryTest, ACsvImportReplacesTheListInOneStepAndARefusalChangesNothing) {
  answers.push_back(
      {.result = 1, .path = WriteFile("bad.csv", "apartment,name\n4,Avram\nabc,Barbu\n")});
  Click(IMPORT_RESIDENTS);
  ASSERT_EQ(MessageLines().size(), 1u);
  EXPECT_EQ(MessageLines()[0].rfind("Eroare: Linia 3: ", 0), 0u) << MessageLines()[0];
  EXPECT_EQ(Rows(TABLE), 3);
  EXPECT_EQ(g_editor.modified, 0);

  // A spreadsheet's own dialect: semicolons, a Romanian header; "Inlocuiti".
  answers.push_back(
      {.result = 1, .path = WriteFile("good.csv", "Nr. Ap.;Nume\r\n4;Avram\r\n5;Barbu\r\n")});
  answers.push_back({.result = 1});
  Click(IMPORT_RESIDENTS);
  ASSERT_EQ(Rows(TABLE), 2);
  EXPECT_EQ(Number(TABLE, 1, 2), 5);
  EXPECT_EQ(g_editor.modified, 1);
  Key(TABLE, 'z', KEYMOD_CTRL);
  EXPECT_EQ(Rows(TABLE), 3);
  EXPECT_EQ(Number(TABLE, 1, 3), 17);
  EXPECT_EQ(g_editor.modified, 0);
}

TEST_F(EditorHistoryTest, PastedRowsAreCheckedAsAnImportAndAddedInOneStep) {
  asked.clear();
  Paste(TABLE, "8\tAvram\n9\tBarbu\t\n");
  ASSERT_EQ(Rows(TABLE), 5);
  EXPECT_EQ(Number(TABLE, 1, 5), 9);
  Key(TABLE, 'z', KEYMOD_CTRL);
  EXPECT_EQ(Rows(TABLE), 3);

  Paste(LISTA_TAG, "12\nxyz\n");
  ASSERT_EQ(MessageLines().size(), 1u);
  EXPECT_EQ(MessageLines()[0].rfind("Eroare: Linia 2: ", 0), 0u) << MessageLines()[0];
  EXPECT_EQ(Rows(LISTA_TAG), 3);
  EXPECT_EQ(g_editor.modified, 0);
}

TEST_F(EditorHistoryTest, ExportWritesTheListAsTheToolDoes) {
  const std::string path = folder.filePath("codes.csv");
  answers.push_back({.result = 2, .path = path});
  Click(EXPORT_CODES);
  const std::vector<std::uint8_t> written = ReadFile(path);
  ASSERT_FALSE(written.empty());
  const std::uint32_t codes[] = {1193046, 0, 16777215};
  EXPECT_EQ(std::string(written.begin(), written.end()), CodesToCsv(codes));
  EXPECT_EQ(asked.at(0).defaultPattern, "*.csv");
}

}  // namespace
