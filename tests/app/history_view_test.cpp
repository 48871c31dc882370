// "Istoric" without a panel, on both platforms: the list of a history on disk,
// a backup opened in the editor, a restore that asks first and is refused
// without a panel, and the backups folder given to the desktop's opener.
#include <filesystem>

#include "app/history_view.h"
#include "tests/editor/editor_fixture.h"
#include "transfer/backup_name.h"
#include "transfer/history.h"

namespace {

class HistoryView : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    std::error_code ignored;
    std::filesystem::remove_all(AppDataFolder(), ignored);
    ASSERT_EQ(MakePrivateFolder(AppDataFolder() + "/backups"), PLAT_OK);
  }
  void TearDown() override {
    SetDocumentOpener(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(AppDataFolder(), ignored);
    EditorFixture::TearDown();
  }

  // A history of a read of one building and a send to another with its backup.
  std::string WriteHistory() {
    const std::string backup =
        AppDataFolder() + "/backups/2026-12-17_20-36-00_Morvane_Str-Lalelor-12.mss";
    const std::vector<std::uint8_t> file = MorvaneFile();
    EXPECT_EQ(WritePrivateFileAtomically(backup, file.data(), file.size()), PLAT_OK);
    HistoryEntry read;
    read.time = "2026-12-17T20:30:00+02:00";
    read.model = MODEL_MORVANE;
    read.address = "Bloc 5";
    HistoryEntry sent = read;
    sent.time = "2026-12-17T20:36:29+02:00";
    sent.command = HistoryCommand::SEND;
    sent.program = HistoryProgram::TOOL;
    sent.address = "Str. Lalelelor 12";
    sent.backup = backup;
    sent.outcome = HistoryOutcome::STOPPED;
    sent.phase = "write";
    sent.lines = 120;
    EXPECT_EQ(AppendHistoryLine(HistoryFilePath(), read), "");
    EXPECT_EQ(AppendHistoryLine(HistoryFilePath(), sent), "");
    return backup;
  }

  const DialogRequest* Asked(DialogRequest::Kind kind) const {
    for (const DialogRequest& r : asked)
      if (r.kind == kind) return &r;
    return nullptr;
  }
};

TEST_F(HistoryView, ABackupsLineOpensItInTheEditor) {
  WriteHistory();
  answers = {{.result = 3}, {.result = 2}};  // the send's line, "Deschide in editor"
  Click(main_panel, ui::panel::HISTORY);
  const DialogRequest* list = Asked(DialogRequest::List);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->lines, (std::vector<std::string>{
                             "[Dosarul copiilor] deschide dosarul copiilor de siguranta",
                             "Str. Lalelelor 12 (Morvane)",
                             "   2026-12-17 20:36:29  Trimitere (talvorn-mss): oprita dupa 120 sau "
                             "121 din 256 linii, panou scris partial | copie: "
                             "2026-12-17_20-36-00_Morvane_Str-Lalelor-12.mss",
                             "Bloc 5 (Morvane)",
                             "   2026-12-17 20:30:00  Citire (fereastra): completa",
                         }));
  ASSERT_GT(editor(), 0);
  EXPECT_EQ(g_editor.model, MODEL_MORVANE);
  EXPECT_EQ(g_editor.file_path, "");  // a new, unsaved database
}

TEST_F(HistoryView, ARestoreAsksNamingTheBuildingAndTheTimeThenNeedsAPanel) {
  const std::string backup = WriteHistory();
  answers = {{.result = 3}, {.result = 1}, {.result = 1}};  // the line, "Restaureaza", "Da"
  Click(main_panel, ui::panel::HISTORY);
  const DialogRequest* question = Asked(DialogRequest::Confirm);
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->text,
            "Restaurati in panou copia de siguranta a panoului Str. Lalelelor 12 (Morvane) din "
            "2026-12-17 20:36:00?\nMemoria de acum a panoului este salvata intai intr-o copie de "
            "siguranta, apoi copia este trimisa ca la \"Trimite\".");
  EXPECT_TRUE(question->defaultNo);
  ASSERT_EQ(asked.back().kind, DialogRequest::Message);
  EXPECT_EQ(asked.back().title + " / " + asked.back().text, "Atentie / Panou neconectat");
  EXPECT_FALSE(TransferRunning());
  std::string shown;
  GetCtrlVal(main_panel, ui::panel::LOAD_PATH, &shown);
  EXPECT_EQ(shown, backup);  // loaded as "Incarca" loads it
}

TEST_F(HistoryView, TheBackupsFolderOpensWithTheDesktopsOpener) {
  std::vector<std::string> opened;
  SetDocumentOpener([&](const std::string& path) { opened.push_back(path); });
  answers = {{.result = 1}};
  Click(main_panel, ui::panel::HISTORY);
  const DialogRequest* list = Asked(DialogRequest::List);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->lines.size(), 1u);  // no transfers yet: the folder's line alone
  EXPECT_EQ(list->text, "Nu exista inca transferuri in istoric.");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], AppDataFolder() + "/backups");
}

}  // namespace
