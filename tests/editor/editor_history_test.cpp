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
#include "editor/csv_io.h"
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

// Each test starts with the small Morvane file open (residents 1, 2 and 17), and `asked` is
// cleared so the open's dialog is not counted in the test's own dialogs.
class EditorHistoryTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    Open(WriteFile("db.mss", MorvaneFile()));
    asked.clear();
  }
  void Paste(int table, const char* text) {
    // The text goes through the real clipboard and Ctrl+V, as a user's paste would, so the paste
    // is checked like an import.
    SetClipboardText(text);
    Key(table, 'v', KEYMOD_CTRL);
  }
  // The tooltip that the pointer resting on a marked cell brings up; "" for
  // an unmarked cell, which brings up none.
  std::string Mark(int table, int row) {
    const Point cell = MakePoint(1, row);
    const std::string shown = TableCellTooltipShown(editor(), table, cell);
    // An unmarked cell must bring up no tooltip at all, so a stray tooltip fails the test instead
    // of being read as "".
    if (TableCellMarked(editor(), table, cell, nullptr)) return shown;
    EXPECT_EQ(shown, "") << "row " << row;
    return "";
  }
};

// ---- undo and redo ---------------------------------------------------------------

EditorSnapshot State(int n) {
  EditorSnapshot s;
  // Only the first parameter differs, so State(n) is labelled by n and two states are equal
  // exactly when their numbers are.
  s.parameters[0] = n;
  return s;
}

TEST(UndoHistoryTest, TheCleanStateIsLostOnceANewChangeDropsIt) {
  UndoHistory h;
  h.Reset(State(0));
  // A push equal to the present state adds no step and returns false.
  EXPECT_FALSE(h.Push(State(0)));  // no change, no step
  ASSERT_TRUE(h.Push(State(1)));
  ASSERT_TRUE(h.Push(State(2)));
  h.MarkClean();  // saved at 2
  ASSERT_TRUE(h.Undo());
  EXPECT_FALSE(h.Clean());
  // Pushing after an undo drops the redo branch, and with it state 2, the only clean one.
  ASSERT_TRUE(h.Push(State(3)));  // 2 can no longer be reached
  // The loop checks the present before each undo, so 3, 1 and 0 are all seen unclean; it stops
  // when Undo finds nothing older.
  for (bool more = true; more; more = h.Undo())
    EXPECT_FALSE(h.Clean()) << h.Present().parameters[0];
  EXPECT_EQ(h.Present(), State(0));
}

TEST(UndoHistoryTest, TheOldestStepsGoFirst) {
  UndoHistory h;
  h.Reset(State(0));
  // Ten more pushes than the history holds, so the ten oldest steps must be dropped.
  const int pushed = static_cast<int>(UndoHistory::kMaxSteps) + 10;
  for (int n = 1; n <= pushed; ++n) h.Push(State(n));
  int undone = 0;
  while (h.Undo()) ++undone;
  EXPECT_EQ(undone, static_cast<int>(UndoHistory::kMaxSteps));
  // The opened state 0 and the pushes 1 to 9 are gone: undoing every step that remains stops at
  // state 10.
  EXPECT_EQ(h.Present(), State(10));
  EXPECT_FALSE(h.Clean());  // the opened state has gone
}

TEST_F(EditorHistoryTest, EveryKindOfChangeIsUndoneAndRedoneAndTheSavedStateIsClean) {
  std::vector<EditorSnapshot> states{CaptureEditor(editor())};
  // A snapshot is taken after each user action, giving the states that undo and redo must
  // reproduce exactly.
  const auto changed = [&] { states.push_back(CaptureEditor(editor())); };

  TypeInCell(TABLE, 1, 1, "5");  // a cell's value
  changed();
  TypeInCell(TABLE, 2, 2, "Marin");  // a name
  changed();
  // A single key in a character cell is one change; the arrow key on the parameter box below is
  // another.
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
  // Each action must change the snapshot; an action that changed nothing would add no undo step,
  // and the counts below would be wrong.
  for (std::size_t i = 1; i < states.size(); ++i)
    ASSERT_NE(states[i], states[i - 1]) << "change " << i;
  EXPECT_EQ(g_editor.modified, 1);

  for (std::size_t i = states.size() - 1; i > 0; --i) {
    // Ctrl+Z is sent to the codes table while most changes were made elsewhere: the history
    // belongs to the editor, not to one control.
    Key(LISTA_TAG, 'z', KEYMOD_CTRL);
    EXPECT_EQ(CaptureEditor(editor()), states[i - 1]) << "undo to " << i - 1;
  }
  EXPECT_EQ(g_editor.modified, 0);  // back where the file was opened
  // At the oldest state an undo does nothing and changes no data.
  Key(TABLE, 'z', KEYMOD_CTRL);     // nothing older: nothing changes
  EXPECT_EQ(CaptureEditor(editor()), states[0]);

  for (std::size_t i = 1; i < states.size(); ++i) {
    // Redo is reached both ways, Ctrl+Y on odd steps and Ctrl+Shift+Z on even ones.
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
  // Because the state is clean again after the redo, closing shows no question and the editor
  // window is closed, leaving the panel handle 0.
  DispatchPanelEvent(editor(), EVENT_CLOSE, 0, 0);
  EXPECT_TRUE(MessageLines().empty());
  EXPECT_EQ(editor(), 0);
}

TEST_F(EditorHistoryTest, WhileACellIsTypedCtrlZUndoesTheTypingOnly) {
  ClickCell(TABLE, 2, 1);
  // A letter key on a name cell opens the cell editor in place, with the typed X.
  Key(TABLE, 'X');
  ASSERT_TRUE(CellEditorOpen(editor(), TABLE));
  Key(TABLE, 'z', KEYMOD_CTRL);
  std::string typed = CellEditorText(editor(), TABLE);
  // Trailing spaces are cut before comparing, so only the name's text counts.
  typed.erase(typed.find_last_not_of(' ') + 1);
  EXPECT_EQ(typed, "Ionescu");  // the editor's own undo of the typed X
  // Three rows remain, so the editor's history was not touched by this Ctrl+Z.
  EXPECT_EQ(Rows(TABLE), 3);
}

// ---- duplicates ----------------------------------------------------------------------

TEST_F(EditorHistoryTest, DuplicatesAreMarkedAsTheyAppearAndClearedAsTheyGo) {
  EXPECT_EQ(Mark(TABLE, 1), "");
  TypeInCell(TABLE, 1, 1, "17");
  // Each marked row's tooltip names the other rows with the same apartment, and row 2, with 2,
  // stays unmarked.
  EXPECT_EQ(Mark(TABLE, 1), "Apartamentul 17 apare si pe randul 3");
  EXPECT_EQ(Mark(TABLE, 3), "Apartamentul 17 apare si pe randul 1");
  EXPECT_EQ(Mark(TABLE, 2), "");
  TypeInCell(TABLE, 1, 2, "17");
  // With two other rows the wording turns plural and lists them.
  EXPECT_EQ(Mark(TABLE, 2), "Apartamentul 17 apare si pe randurile 1, 3");

  ClickCell(TABLE, 1, 3);
  // Deleting row 3 moves the later rows up, so row 1's tooltip now points at row 2.
  Key(TABLE, VKEY_DELETE);  // a deletion moves the rows under it up
  EXPECT_EQ(Mark(TABLE, 1), "Apartamentul 17 apare si pe randul 2");
  // The first undo brings row 3 back, and the second undoes row 2's 17, leaving row 1 and row 3 as
  // the only pair.
  Key(TABLE, 'z', KEYMOD_CTRL);
  Key(TABLE, 'z', KEYMOD_CTRL);
  EXPECT_EQ(Mark(TABLE, 2), "");
  EXPECT_EQ(Mark(TABLE, 1), "Apartamentul 17 apare si pe randul 3");
  // The third undo puts apartment 1 back, so no row is marked.
  Key(TABLE, 'z', KEYMOD_CTRL);
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(Mark(TABLE, row), "") << row;

  // The pasted code is added as row 4 and pairs with code 16777215 on row 3.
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
  EXPECT_EQ(MessageLines()[0], "Eroare: Linia 3: apartamentul \"abc\" nu este un numar intreg");
  // After the refusal the three residents are still there and the editor is unchanged, so no undo
  // step was added.
  EXPECT_EQ(Rows(TABLE), 3);
  EXPECT_EQ(g_editor.modified, 0);

  // A spreadsheet's own dialect: semicolons, a Romanian header; "Inlocuiti".
  answers.push_back(
      {.result = 1, .path = WriteFile("good.csv", "Nr. Ap.;Nume\r\n4;Avram\r\n5;Barbu\r\n")});
  answers.push_back({.result = 1});
  Click(IMPORT_RESIDENTS);
  // The two imported rows replace the three old ones rather than being added to them.
  ASSERT_EQ(Rows(TABLE), 2);
  EXPECT_EQ(Number(TABLE, 1, 2), 5);
  EXPECT_EQ(g_editor.modified, 1);
  // One undo brings back all three old rows and the clean mark, so the import was a single step.
  Key(TABLE, 'z', KEYMOD_CTRL);
  EXPECT_EQ(Rows(TABLE), 3);
  EXPECT_EQ(Number(TABLE, 1, 3), 17);
  EXPECT_EQ(g_editor.modified, 0);
}

TEST_F(EditorHistoryTest, PastedRowsAreCheckedAsAnImportAndAddedInOneStep) {
  asked.clear();
  // Tab-separated rows are appended after the three residents, and the trailing tab on the second
  // line is accepted.
  Paste(TABLE, "8\tAvram\n9\tBarbu\t\n");
  ASSERT_EQ(Rows(TABLE), 5);
  EXPECT_EQ(Number(TABLE, 1, 5), 9);
  Key(TABLE, 'z', KEYMOD_CTRL);
  EXPECT_EQ(Rows(TABLE), 3);

  // The second pasted code is out of range, so the first, valid one is not added either.
  Paste(LISTA_TAG, "12\n20000000\n");
  ASSERT_EQ(MessageLines().size(), 1u);
  EXPECT_EQ(MessageLines()[0], "Eroare: Linia 2: codul 20000000 nu este intre 0 si 16777215");
  EXPECT_EQ(Rows(LISTA_TAG), 3);
  EXPECT_EQ(g_editor.modified, 0);
}

// What a spreadsheet set up for Romanian opens in columns, with names it
// would evaluate kept as text; the import reads the file back whole.
TEST_F(EditorHistoryTest, TheExportOpensInColumnsAndComesBackWhole) {
  // Names starting with =, @ or - would be taken as formulas by a spreadsheet.
  TypeInCell(TABLE, 2, 1, "=HYPERLINK(\"x\")");
  TypeInCell(TABLE, 2, 2, "@SUM(A1)");
  TypeInCell(TABLE, 2, 3, "-Dinu");
  const std::string residents = Path("locatari.csv");
  const std::string codes = Path("coduri.csv");
  answers.push_back({.result = 2, .path = residents});
  Click(EXPORT_RESIDENTS);
  answers.push_back({.result = 2, .path = codes});
  Click(EXPORT_CODES);
  EXPECT_EQ(asked.at(0).defaultPattern, "*.csv");
  const std::vector<std::uint8_t> r = ReadFile(residents);
  const std::vector<std::uint8_t> c = ReadFile(codes);
  // The export starts with the UTF-8 byte-order mark and uses semicolons and CRLF; formula-like
  // names get a leading apostrophe, and a field holding quotes is quoted with its quotes doubled.
  EXPECT_EQ(
      std::string(r.begin(), r.end()),
      "\xEF\xBB\xBFNr.Ap.;Nume\r\n1;\"'=HYPERLINK(\"\"x\"\")\"\r\n2;'@SUM(A1)\r\n17;'-Dinu\r\n");
  // Each code is written as a quoted ="..." formula, so a spreadsheet keeps it as text.
  EXPECT_EQ(std::string(c.begin(), c.end()),
            "\xEF\xBB\xBF"
            "Cod\r\n\"=\"\"1193046\"\"\"\r\n\"=\"\"0\"\"\"\r\n\"=\"\"16777215\"\"\"\r\n");

  // Three undos remove the three typed names, so the import below has something to restore.
  for (int step = 0; step < 3; ++step) Key(TABLE, 'z', KEYMOD_CTRL);
  ASSERT_EQ(TableCellText(editor(), TABLE, MakePoint(2, 1)), "Ionescu");
  answers.push_back({.result = 1, .path = residents});
  answers.push_back({.result = 1});  // "Inlocuiti"
  Click(IMPORT_RESIDENTS);
  // The import strips the apostrophes and undoes the quoting, and the only message is the replace
  // question.
  EXPECT_EQ(MessageLines().size(), 1u);  // the question alone
  EXPECT_EQ(TableCellText(editor(), TABLE, MakePoint(2, 1)), "=HYPERLINK(\"x\")");
  EXPECT_EQ(TableCellText(editor(), TABLE, MakePoint(2, 2)), "@SUM(A1)");
  EXPECT_EQ(TableCellText(editor(), TABLE, MakePoint(2, 3)), "-Dinu");
  EXPECT_EQ(Number(TABLE, 1, 3), 17);
}

TEST_F(EditorHistoryTest, ANameThePanelCannotShowRefusesTheExportByItsRow) {
  PanelImage image;
  WriteResidents(image, std::vector<Resident>{{1, {'I', 'o', 'n'}},
                                              {2, {'A', 'n', 'a', '\t', 'P', 'o', 'p'}},
                                              {3, {'D', 'a', 'n', '\r'}}});
  Open(WriteFile("tab.mss", FileBytes(MODEL_MORVANE, image)));
  asked.clear();
  Click(EXPORT_RESIDENTS);
  // Export is refused before any file dialog, with one line for each row whose name holds a tab or
  // a carriage return.
  EXPECT_EQ(
      MessageLines(),
      std::vector<std::string>{
          "Eroare: Lista nu a fost exportata:\n"
          "Randul 2: numele contine un tab sau un sfarsit de rand, pe care panoul nu le poate "
          "afisa\n"
          "Randul 3: numele contine un tab sau un sfarsit de rand, pe care panoul nu le poate "
          "afisa"});
  EXPECT_TRUE(FileDialogs().empty());
}

// ---- the reasons, in the tool's words and the window's -------------------------------

std::string Lines(const std::string& header, std::size_t count, const std::string& row) {
  // The header plus `count` copies of `row`, each ending in a newline; with count 256 the file has
  // one resident too many.
  std::string out = header + "\n";
  for (std::size_t i = 0; i < count; ++i) out += row + "\n";
  return out;
}

struct ReasonCase {
  // The reason the case must give, and whether its file is read as codes rather than residents.
  CsvReason reason;
  bool codes = false;
  std::string file;  // imported; empty with `exported`
  std::vector<Resident> exported = {};
  const char* english;
  const char* romanian;
};

// Each case gives exactly one reason; the two TooManyRows cases sit one row past each limit, 255
// residents and 1000 codes.
const ReasonCase kReasons[] = {
    {.reason = CsvReason::FileTooLarge,
     .file = std::string(kMaxCsvFileSize + 1, '\n'),
     .english = "the file is larger than any resident or code list can be (256 KiB)",
     .romanian = "fisierul depaseste 256 KiB: nu este o lista a bazei de date"},
    {.reason = CsvReason::Utf16,
     .file = std::string("\xFF\xFE"
                         "a\0",
                         4),
     .english = "UTF-16 is not read; save as CSV UTF-8",
     .romanian = "fisierul este scris in UTF-16, care nu se citeste; salvati-l ca CSV UTF-8"},
    {.reason = CsvReason::Utf32,
     .file = std::string("\xFF\xFE\0\0"
                         "a\0\0\0",
                         8),
     .english = "UTF-32 is not read; save as CSV UTF-8",
     .romanian = "fisierul este scris in UTF-32, care nu se citeste; salvati-l ca CSV UTF-8"},
    {.reason = CsvReason::BomButNotUtf8,
     .file = "\xEF\xBB\xBF"
             "apartment,name\n1,\xAA"
             "erban\n",
     .english = "the file begins with a UTF-8 byte-order mark but is not UTF-8",
     .romanian = "fisierul incepe cu marcajul UTF-8 (BOM), dar nu este scris in UTF-8"},
    {.reason = CsvReason::QuoteNotClosed,
     .file = "apartment,name\n1,\"Ion\n",
     .english = "a quoted field is not closed",
     .romanian = "un camp deschis cu ghilimele nu este inchis"},
    {.reason = CsvReason::NoHeaderRow,
     .file = "\r\n",
     .english = "the file has no header row",
     .romanian = "fisierul nu are rand de antet"},
    {.reason = CsvReason::NoColumn,
     .codes = true,
     .file = "Nr.Ap.\n1\n",
     .english = "no code column in the header row (accepted names: cod, coduri, codacces, codrfid, "
                "coduriledeaccesrfid, code, accesscode, tag)",
     .romanian =
         "randul de antet nu are coloana pentru cod (nume acceptate: cod, coduri, codacces, "
         "codrfid, coduriledeaccesrfid, code, accesscode, tag)"},
    {.reason = CsvReason::ColumnTwice,
     .file = "Nr.Ap.;Nume;Apartament\n1;Ion;2\n",
     .english = "two apartment columns in the header row (columns 1 and 3)",
     .romanian = "randul de antet are doua coloane pentru apartament (coloanele 1 si 3)"},
    {.reason = CsvReason::ExtraFields,
     .file = "apartment,name\n12,Pop,Ion\n",
     .english = "3 fields, the header row has 2",
     .romanian = "3 campuri, randul de antet are 2"},
    {.reason = CsvReason::TooManyRows,
     .file = Lines("apartment,name", 256, "1,Ion"),
     .english = "more than 255 residents",
     .romanian = "mai mult de 255 de locatari"},
    {.reason = CsvReason::TooManyRows,
     .codes = true,
     .file = Lines("code", 1001, "5"),
     .english = "more than 1000 access codes",
     .romanian = "mai mult de 1000 de coduri"},
    {.reason = CsvReason::Empty,
     .file = "apartment,name\n,Ion\n",
     .english = "apartment is empty",
     .romanian = "apartamentul lipseste"},
    {.reason = CsvReason::Empty,
     .codes = true,
     .file = "code;note\n;tag lost\n",
     .english = "code is empty",
     .romanian = "codul lipseste"},
    {.reason = CsvReason::NotWholeNumber,
     .file = "apartment,name\n12a,Ion\n",
     .english = "apartment \"12a\" is not a whole number",
     .romanian = "apartamentul \"12a\" nu este un numar intreg"},
    {.reason = CsvReason::OutOfRange,
     .file = "apartment,name\n300,Ion\n",
     .english = "apartment 300 is outside 0..255",
     .romanian = "apartamentul 300 nu este intre 0 si 255"},
    {.reason = CsvReason::OutOfRange,
     .codes = true,
     .file = "code\n20000000\n",
     .english = "code 20000000 is outside 0..16777215",
     .romanian = "codul 20000000 nu este intre 0 si 16777215"},
    {.reason = CsvReason::OutsideCharset,
     .file = "apartment,name\n1,Ion \xE2\x9C\x93\n",
     .english = "the name holds a character outside the panel's character set",
     .romanian = "numele contine un caracter pe care panoul nu il are"},
    {.reason = CsvReason::NameCut,
     .file = "apartment,name\n4,Ionescu Maria Magdalena\n",
     .english = "name cut to 16 characters: \"Ionescu Maria Ma\"",
     .romanian = "numele a fost scurtat la 16 caractere: \"Ionescu Maria Ma\""},
    {.reason = CsvReason::NameTabOrLineEnd,
     .exported = {{1, {'A', 'n', 'a', '\t', 'P', 'o', 'p'}}},
     .english = "the name holds a tab or a line end, which the panel cannot show",
     .romanian = "numele contine un tab sau un sfarsit de rand, pe care panoul nu le poate afisa"},
};

// The first refusal (or warning) the core gives for a case.
std::vector<CsvLineError> Given(const ReasonCase& c) {
  // Export cases go through the resident export; import cases are read from the file's bytes.
  if (!c.exported.empty()) return ResidentsToCsv(c.exported).refused;
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(c.file.data()),
                                            c.file.size());
  if (c.codes) return CodesFromCsv(bytes).errors;
  ResidentsImport r = ResidentsFromCsv(bytes);
  // Resident warnings, such as a name cut to 16 characters, are checked only when the file has no
  // error.
  return r.errors.empty() ? r.warnings : r.errors;
}

TEST(CsvReasonsTest, EveryReasonIsWordedInBothLanguages) {
  // One entry for each reason from 0 to kLastCsvReason, so a reason that no case gives fails
  // below.
  std::vector<bool> covered(static_cast<std::size_t>(kLastCsvReason) + 1);
  for (const ReasonCase& c : kReasons) {
    SCOPED_TRACE(c.english);
    const std::vector<CsvLineError> given = Given(c);
    // Each case must give exactly one refusal, so its wording is the only one checked.
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0].reason, c.reason);
    EXPECT_EQ(CsvReasonText(given[0]), c.english);
    EXPECT_EQ(RomanianReason(given[0]), c.romanian);
    covered[static_cast<std::size_t>(c.reason)] = true;
  }
  // Every reason must have at least one case with both wordings checked.
  for (std::size_t r = 0; r < covered.size(); ++r) EXPECT_TRUE(covered[r]) << "reason " << r;
  // A reason about the whole file stands without a line, as a sentence.
  EXPECT_EQ(ErrorsText(Given(kReasons[0])),
            "Fisierul depaseste 256 KiB: nu este o lista a bazei de date");
}

}  // namespace
