// What keeps the user's databases from being lost in daily work: the file
// names the dialogs suggest, Ctrl+S into the file being edited, the question
// before an import replaces a list, typed numbers refused visibly, and undo
// in a text box acting on the box. Offscreen, with real keys and real files.

#include <gtest/gtest.h>
#include <ctime>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "editor/csv_io.h"
#include "editor/editor_commands.h"
#include "tests/editor/editor_fixture.h"
#include "ui/folder_memory.h"

namespace {

using namespace ui::baza_date;

class EditorSafetyTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    WriteFolderMemory(Folder());
  }
  std::string Text(int control) {
    std::string t;
    GetCtrlVal(editor(), control, &t);
    return t;
  }
  void CloseEditor() { DispatchPanelEvent(editor(), EVENT_CLOSE, 0, 0); }
  // The folder as the system writes one, with its own separator at the end.
  std::string Folder() {
    return folder.path() + static_cast<char>(std::filesystem::path::preferred_separator);
  }
};

// ---- the names the file dialogs suggest ----------------------------------------------

TEST_F(EditorSafetyTest, SaveDialogsSuggestTheFileBeingEditedNeverTheLastOneTouched) {
  const std::string bloc12 = WriteFile("bloc12.mss", MorvaneFile());
  const std::string plin = WriteFile("bloc_plin.mss", MorvaneFile());
  // A same-named file in another folder: its save starts on it, never on the
  // remembered folder's name-twin.
  std::filesystem::create_directories(Path("blocuri"));
  const std::string blocB = WriteFile("blocuri/bloc_plin.mss", MorvaneFile());
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char day[16];
  std::strftime(day, sizeof day, "%Y-%m-%d", &local);
  const std::string today = day;
  WriteFile(("Morvane_" + today + ".mss").c_str(), MorvaneFile());  // read earlier today
  // From now on the remembered value names bloc12.mss.
  Open(bloc12);
  Save(bloc12);
  CloseEditor();
  ASSERT_EQ(editor(), 0);

  const struct {
    const char* name;
    std::function<void()> dialog;  // answered by a cancel
    std::string start;
  } cases[] = {
      {"open another, then save", [&] { Open(plin), Save(""); }, Path("bloc_plin.mss")},
      {"a file in a subfolder, saved",
       [&] {
         CloseEditor();
         Open(blocB), Save("");
       },
       blocB},
      {"the close question's Da",
       [&] {
         Key(NUMERIC_ACCESS, VKEY_UP);
         answers.push_back({.result = 1});  // "Da"
         CloseEditor();
       },
       blocB},
      {"open the first again, then save",
       [&] {
         answers.push_back({.result = 0});  // the close question: "Nu"
         CloseEditor();
         Open(plin), Save("");
       },
       Path("bloc_plin.mss")},
      {"export its codes", [&] { Click(EXPORT_CODES); }, Path("bloc_plin_coduri.csv")},
      {"export its residents", [&] { Click(EXPORT_RESIDENTS); }, Path("bloc_plin_locatari.csv")},
      {"import a list", [&] { Click(IMPORT_CODES); }, Folder()},
      {"a new database",
       [&] {
         CloseEditor();
         Click(main_panel, ui::panel::NEW_DB);
         Click(editor(), ui::panel_type::MORVANE_PANEL);
         Save("");
       },
       Folder()},
      {"export from a new database", [&] { Click(EXPORT_CODES); }, Folder()},
      {"the panel's database after a read",
       [&] {
         CloseEditor();
         Link().AllocateReceiveBuffer();
         Link().Serve(MessageBytesOf(Message::MSG_MORVANE_WAITING));
         SetCtrlAttribute(main_panel, ui::panel::SAVE_DB, ATTR_DIMMED, 0);
         Click(main_panel, ui::panel::SAVE_DB);
       },
       Path(("Morvane_" + today + "_2.mss").c_str())},
  };
  for (const auto& c : cases) {
    asked.clear();
    c.dialog();
    ASSERT_FALSE(FileDialogs().empty()) << c.name;
    EXPECT_EQ(FileDialogs().back().startLocation, c.start) << c.name;
  }
}

// ---- Ctrl+S --------------------------------------------------------------------------

TEST_F(EditorSafetyTest, CtrlSWritesTheFileBeingEditedWithoutADialogAndSaysWhere) {
  const std::string path = WriteFile("bloc12.mss", MorvaneFile());
  Open(path);
  asked.clear();
  Key(NUMERIC_ACCESS, VKEY_UP);  // 12 -> 13
  ASSERT_EQ(g_editor.modified, 1);
  Activate(editor());
  Keys(editor(), 's', KEYMOD_CTRL);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(ReadParameters(DecodeMssFile(ReadFile(path)).image).lock_time, 13);
  EXPECT_EQ(g_editor.modified, 0);
  EXPECT_EQ(Text(STATUS_LINE), "Salvat: " + path);

  // "Salveaza B.D." keeps its dialog; what it writes becomes the file of Ctrl+S.
  const std::string copy = Path("copie.mss");
  Key(NUMERIC_ACCESS, VKEY_UP);
  Save(copy);
  ASSERT_EQ(FileDialogs().size(), 1u);
  EXPECT_EQ(FileDialogs()[0].startLocation, path);
  Key(NUMERIC_ACCESS, VKEY_UP);
  Keys(editor(), 's', KEYMOD_CTRL);
  EXPECT_EQ(FileDialogs().size(), 1u);
  EXPECT_EQ(ReadParameters(DecodeMssFile(ReadFile(copy)).image).lock_time, 15);
  EXPECT_EQ(ReadParameters(DecodeMssFile(ReadFile(path)).image).lock_time, 13);
  EXPECT_EQ(Text(STATUS_LINE), "Salvat: " + copy);
}

// A path longer than the status line: what shows ends at a whole word with
// "...", never mid-word nor over the control below, and the whole text is in
// the tooltip; a text that fits shows whole, without a tooltip.
TEST_F(EditorSafetyTest, ALongStatusShowsWholeWordsAndTheWholeTextInItsTooltip) {
  const std::string path =
      WriteFile("bloc 12 scara B apartamentele de la etajele patru si cinci din strada Lunga.mss",
                MorvaneFile());
  Open(path);
  Key(NUMERIC_ACCESS, VKEY_UP);
  Activate(editor());
  Keys(editor(), 's', KEYMOD_CTRL);
  // The program keeps the file's whole name (its folders may give way to "...").
  const std::string whole = Text(STATUS_LINE);
  const std::string name =
      "bloc 12 scara B apartamentele de la etajele patru si cinci din strada Lunga.mss";
  ASSERT_EQ(whole.substr(whole.size() - name.size()), name);
  const std::string shown = ControlShownText(editor(), STATUS_LINE);
  ASSERT_GT(shown.size(), 3u);
  const std::string start = shown.substr(0, shown.size() - 3);
  EXPECT_EQ(shown.substr(start.size()), "...");
  EXPECT_EQ(whole.compare(0, start.size(), start), 0) << shown;  // the text's own start
  EXPECT_EQ(whole[start.size()], ' ') << shown;                  // ended between words
  EXPECT_EQ(shown.find('\n'), std::string::npos);  // one line: the control holds no more
  EXPECT_EQ(ControlTooltip(editor(), STATUS_LINE), whole);

  SetCtrlVal(editor(), STATUS_LINE, "Salvat");
  EXPECT_EQ(ControlShownText(editor(), STATUS_LINE), "Salvat");
  EXPECT_EQ(ControlTooltip(editor(), STATUS_LINE), "");

  // The definitions' shortcut keys are told in their controls' tooltips.
  EXPECT_EQ(ControlTooltip(editor(), FIND_TEXT), "Ctrl+F");
  EXPECT_EQ(ControlTooltip(main_panel, ui::panel::OPEN_DB), "Ctrl+O");
  EXPECT_EQ(ControlTooltip(editor(), NUMERIC_ACCESS), "");
}

TEST_F(EditorSafetyTest, CtrlSOnANewDatabaseAsksOnceForItsFile) {
  Click(main_panel, ui::panel::NEW_DB);
  Click(editor(), ui::panel_type::KESTRIN_PANEL);
  Activate(editor());
  answers.push_back({.result = 2, .path = Path("nou.mss")});
  Keys(editor(), 's', KEYMOD_CTRL);
  ASSERT_EQ(FileDialogs().size(), 1u);
  EXPECT_EQ(DecodeMssFile(ReadFile(Path("nou.mss"))).model, MODEL_KESTRIN);
  Key(NUMERIC_ACCESS, VKEY_UP);
  Keys(editor(), 's', KEYMOD_CTRL);
  EXPECT_EQ(FileDialogs().size(), 1u);
  EXPECT_EQ(ReadParameters(DecodeMssFile(ReadFile(Path("nou.mss"))).image).lock_time, 6);
  EXPECT_EQ(g_editor.modified, 0);
}

// ---- the question before an import --------------------------------------------------

TEST_F(EditorSafetyTest, AnImportAsksWhetherItsRowsReplaceTheListOrFollowIt) {
  Open(WriteFile("bloc.mss", MorvaneFile()));  // codes 1193046, 0, 16777215
  const std::string csv = WriteFile("doua.csv", std::string("code\n7\n8\n"));
  const auto import = [&](int answer) {
    asked.clear();
    answers.push_back({.result = 1, .path = csv});
    answers.push_back({.result = answer});
    Click(IMPORT_CODES);
  };
  const auto codes = [&] {
    std::vector<long long> c;
    for (int row = 1; row <= Rows(LISTA_TAG); ++row) c.push_back(Number(LISTA_TAG, 1, row));
    return c;
  };

  import(3);  // "Renunta"
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].kind, DialogRequest::Choice);
  EXPECT_EQ(Messages()[0].title, "Import CSV");
  EXPECT_EQ(Messages()[0].text, ImportQuestionText(LISTA_TAG, 2, 3));
  EXPECT_NE(Messages()[0].text.find("in fisier: 2"), std::string::npos);
  EXPECT_NE(Messages()[0].text.find("in lista: 3"), std::string::npos);
  EXPECT_EQ(Messages()[0].buttons, (std::vector<std::string>{"Inlocuiti", "Adaugati", "Renunta"}));
  EXPECT_EQ(codes(), (std::vector<long long>{1193046, 0, 16777215}));
  EXPECT_EQ(g_editor.modified, 0);
  import(0);  // Escape: the way out
  EXPECT_EQ(Rows(LISTA_TAG), 3);

  import(2);  // "Adaugati"
  EXPECT_EQ(codes(), (std::vector<long long>{1193046, 0, 16777215, 7, 8}));
  Key(LISTA_TAG, 'z', KEYMOD_CTRL);  // one step
  EXPECT_EQ(Rows(LISTA_TAG), 3);
  EXPECT_EQ(g_editor.modified, 0);

  import(1);  // "Inlocuiti"
  EXPECT_EQ(codes(), (std::vector<long long>{7, 8}));

  // Added to a full list, the rows would pass what the panel holds.
  std::string full = "code\n";
  for (int i = 1; i <= 999; ++i) full += std::to_string(i) + "\n";
  answers.push_back({.result = 1, .path = WriteFile("full.csv", full)});
  answers.push_back({.result = 1});
  Click(IMPORT_CODES);
  ASSERT_EQ(Rows(LISTA_TAG), 999);
  import(2);
  EXPECT_EQ(Messages().back().text, "Randurile adaugate ar depasi 1000 de coduri");
  EXPECT_EQ(Rows(LISTA_TAG), 999);
}

TEST_F(EditorSafetyTest, AnImportIntoAnEmptyListAsksNothing) {
  Click(main_panel, ui::panel::NEW_DB);
  Click(editor(), ui::panel_type::MORVANE_PANEL);
  answers.push_back(
      {.result = 1, .path = WriteFile("l.csv", std::string("apartment,name\n4,Avram\n"))});
  Click(IMPORT_RESIDENTS);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Rows(TABLE), 1);
}

// ---- undo in a text box ---------------------------------------------------------------

TEST_F(EditorSafetyTest, CtrlZInTheFindBoxUndoesTheTypingNotTheDatabase) {
  Open(WriteFile("bloc.mss", MorvaneFile()));
  SetClipboardText("11\n12\n13\n");
  Key(LISTA_TAG, 'v', KEYMOD_CTRL);
  ASSERT_EQ(Rows(LISTA_TAG), 6);
  const auto find = [&] {
    std::string text;
    GetCtrlVal(editor(), FIND_TEXT, &text);
    return text;
  };
  SetActiveCtrl(editor(), FIND_TEXT);
  TypeText(editor(), FIND_TEXT, "abc");
  Key(FIND_TEXT, 'z', KEYMOD_CTRL);
  EXPECT_EQ(Rows(LISTA_TAG), 6);
  EXPECT_NE(find(), "abc");
  Key(FIND_TEXT, 'y', KEYMOD_CTRL);
  EXPECT_EQ(find(), "abc");
  EXPECT_EQ(Rows(LISTA_TAG), 6);

  // From the table the database's own undo acts.
  ClickCell(LISTA_TAG, 1, 1);
  Key(LISTA_TAG, 'z', KEYMOD_CTRL);
  EXPECT_EQ(Rows(LISTA_TAG), 3);
  EXPECT_EQ(find(), "abc");
}

TEST(SavedTextTest, ALongPathLosesItsFirstFoldersNeverTheFileName) {
  EXPECT_EQ(SavedText("/home/ana/bloc12.mss"), "Salvat: /home/ana/bloc12.mss");
  EXPECT_EQ(SavedText("/home/ana/Documente/asociatii/strada-lalelelor-nr-12/blocuri/bloc12.mss"),
            "Salvat: .../asociatii/strada-lalelelor-nr-12/blocuri/bloc12.mss");
  const std::string name(70, 'b');
  EXPECT_EQ(SavedText("/home/ana/" + name + ".mss"), "Salvat: .../" + name + ".mss");
}

}  // namespace
