// "Verifica" and the question before a save: offscreen, with real files, the
// buttons pressed and the dialogs answered through the platform's seams.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor_commands.h"
#include "tests/editor/editor_fixture.h"

namespace {

using namespace ui::baza_date;

// Residents 4, 1, 6, 1 and 0 (a named row, not a fill row); codes 1 to 2998
// step 3, with the last one repeating row 998's.
PanelImage ImageWithProblems() {
  PanelImage image;
  WriteParameters(image, {.lock_time = 5, .panel_address = 1, .address_time = 5, .advert_time = 5});
  WriteAddressText(image, TextOfAscii<AddressText>("Bloc 7"));
  WriteAdvertText(image, TextOfAscii<AdvertText>(""));
  std::vector<Resident> residents;
  for (auto [apartment, name] :
       {std::pair{4, "Barbu"}, {1, "Albu"}, {6, "Enache"}, {1, "Cazan"}, {0, "Dinu"}}) {
    const std::string text = name;
    const NameBytes stored = FormatName(std::vector<std::uint8_t>(text.begin(), text.end()));
    residents.push_back({static_cast<std::uint16_t>(apartment), {stored.begin(), stored.end()}});
  }
  WriteResidents(image, residents);
  std::vector<std::uint32_t> codes;
  for (std::uint32_t i = 0; i < 1000; ++i) codes.push_back(3 * i + 1);
  codes[999] = codes[997];
  WriteAccessCodes(image, codes);
  return image;
}

class VerifyTest : public EditorFixture {
 protected:
  void Press(int control) { DispatchCtrlEvent(editor(), control, EVENT_COMMIT, 0, 0); }
  std::vector<DialogRequest> Lists() {
    std::vector<DialogRequest> l;
    for (const DialogRequest& r : asked)
      if (r.kind == DialogRequest::List) l.push_back(r);
    return l;
  }
};

TEST_F(VerifyTest, TheProblemsAreListedAndAChosenOneSelectsItsRow) {
  Open(WriteFile("problems.mss", FileBytes(MODEL_MORVANE, ImageWithProblems())));
  ASSERT_GT(editor(), 0);
  const struct {
    int line;  // as the responder answers: from 1, 0 closes the list
    const char* text;
    int table, row;
  } cases[] = {
      {1, "Apartamentul 1 apare pe randurile 2, 4", TABLE, 2},
      {2, "Randul 5: apartamentul 0 nu este un rand de completare", TABLE, 5},
      {3, "Codul 2992 apare pe randurile 998, 1000", LISTA_TAG, 998},
  };
  for (const auto& c : cases) {
    asked.clear();
    answers.push_back({.result = c.line});
    Press(VERIFY);
    ASSERT_EQ(Lists().size(), 1u) << c.text;
    const DialogRequest list = Lists()[0];
    EXPECT_EQ(list.title, "Verifica");
    EXPECT_EQ(list.text, "Baza de date are 3 probleme. Alegeti una pentru a ajunge la ea.");
    EXPECT_EQ(list.buttons, std::vector<std::string>{"Arata"});
    ASSERT_EQ(list.lines.size(), 3u);
    EXPECT_EQ(list.lines[c.line - 1], c.text);
    int active = 0;
    GetActiveCtrl(editor(), &active);
    EXPECT_EQ(active, c.table) << c.text;
    Point cell{};
    GetActiveTableCell(editor(), c.table, &cell);
    EXPECT_EQ(cell.y, c.row) << c.text;
    EXPECT_EQ(cell.x, 1) << c.text;
  }
  // Closed without a choice, the list leaves the selection where it was.
  answers.push_back({.result = 0});
  Press(VERIFY);
  Point cell{};
  GetActiveTableCell(editor(), LISTA_TAG, &cell);
  EXPECT_EQ(cell.y, 998);
  EXPECT_EQ(g_editor.modified, 0);  // looking changes nothing
}

TEST_F(VerifyTest, ADatabaseWithoutProblemsSaysSo) {
  Open(WriteFile("clean.mss", MorvaneFile()));
  asked.clear();
  Press(VERIFY);
  EXPECT_TRUE(Lists().empty());
  ASSERT_EQ(MessageLines(), std::vector<std::string>{"Verifica: Baza de date nu are probleme."});
  // Nor does a save ask anything but the file.
  asked.clear();
  Save(Path("clean-again.mss"));
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(ReadFile(Path("clean-again.mss")), MorvaneFile());
}

TEST_F(VerifyTest, SavingADatabaseWithProblemsAsksOnceAndNuChangesNothing) {
  const std::vector<std::uint8_t> original = FileBytes(MODEL_MORVANE, ImageWithProblems());
  const std::string path = WriteFile("problems.mss", original);
  Open(path);
  const std::string question = "Baza de date are 3 probleme (vezi \"Verifica\"). Salvati totusi?";

  // "Salveaza B.D.": "Nu" asks for no file and writes none.
  asked.clear();
  answers.push_back({.result = 0});
  Press(SAVE_DB);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, DialogRequest::Confirm);
  EXPECT_EQ(asked[0].text, question);
  EXPECT_TRUE(asked[0].defaultNo);
  EXPECT_TRUE(ReadFile(Path("copy.mss")).empty());

  // "Da", then the file: saved as it stands.
  asked.clear();
  answers.push_back({.result = 1});
  answers.push_back({.result = 2, .path = Path("copy.mss")});
  Press(SAVE_DB);
  EXPECT_EQ(MessageLines(), std::vector<std::string>{"Atentie: " + question});
  EXPECT_EQ(FileDialogs().size(), 1u);
  EXPECT_EQ(ReadFile(Path("copy.mss")), original);

  // Ctrl+S after an edit: "Nu" leaves the file and the unsaved mark as they were.
  Press(NEW_INH);
  ASSERT_EQ(g_editor.modified, 1);
  asked.clear();
  answers.push_back({.result = 0});
  saveCurrentCB(editor(), 0, EVENT_COMMIT, nullptr, 0, 0);
  EXPECT_EQ(MessageLines(), std::vector<std::string>{"Atentie: " + question});
  EXPECT_EQ(ReadFile(Path("copy.mss")), original);
  EXPECT_EQ(g_editor.modified, 1);
  // "Da" writes the edited database into the file being edited, without a dialog.
  asked.clear();
  answers.push_back({.result = 1});
  saveCurrentCB(editor(), 0, EVENT_COMMIT, nullptr, 0, 0);
  EXPECT_TRUE(FileDialogs().empty());
  const MssDecodeResult saved = DecodeMssFile(ReadFile(Path("copy.mss")));
  EXPECT_EQ(ReadResidents(saved.image).size(), 6u);
  EXPECT_EQ(g_editor.modified, 0);
  EXPECT_EQ(ReadFile(path), original);  // the file first opened was never touched
}

}  // namespace
