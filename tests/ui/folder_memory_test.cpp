// The remembered file location on the real settings store (in the test's own
// configuration folder), the user's documents folder as the start when nothing
// is remembered (in a home folder of the test's own), and the file dialogs of
// the four commands.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "tests/support/temp_folder.h"
#include "ui/folder_memory.h"

namespace {

// Each test gets an initialised platform, a home folder of its own in HOME, an empty folder
// memory, and a dialog responder that records every request in asked and answers with whatever
// answer holds at that moment.
class FolderMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InitPlatform(0, nullptr));
    SetProjectDirForTesting(programDir);
    // HOME is saved before it is replaced so that TearDown can put it back.
    if (const char* h = std::getenv("HOME")) oldHome = h;
    ASSERT_TRUE(home.ok());
    setenv("HOME", home.path().c_str(), 1);
    // Clears any value left in the settings store, so the start location falls back to the
    // documents folder or home.
    Forget();
    SetDialogResponder([this](const DialogRequest& r) {
      asked.push_back(r);
      return answer;
    });
  }
  void TearDown() override {
    // The memory and the desktop's folder-name file are removed before the platform is reset, so a
    // later test cannot start from this test's value or its Romanian folder name.
    Forget();
    std::error_code ignored;
    std::filesystem::remove(UserDirsFile(), ignored);
    if (oldHome.empty())
      unsetenv("HOME");
    else
      setenv("HOME", oldHome.c_str(), 1);
    ResetPlatformForTesting();
  }

  // Where the desktop names the user's folders ($XDG_CONFIG_HOME is the test's own).
  static std::string UserDirsFile() {
    return std::string(std::getenv("XDG_CONFIG_HOME")) + "/user-dirs.dirs";
  }
  // Creates the folder inside the test's home and returns its path joined with "/", the same form
  // the folder memory returns it in; a failure is reported but the test goes on.
  std::string HomeFolder(const std::string& name) {
    std::error_code error;
    std::filesystem::create_directories(home.filePath(name), error);
    EXPECT_FALSE(error) << error.message();
    return home.path() + "/" + name;
  }
  static std::string Canonical(const std::string& path) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(path, error);
    // An empty string when the path cannot be resolved.
    return error ? std::string() : canonical.string();
  }

  // An empty value counts as nothing remembered: the start falls back to Documents or home.
  static void Forget() { WriteFolderMemory(""); }
  // Reads the stored value straight from the settings store, with no fallback, so the tests see
  // exactly what a command wrote.
  static std::string Remembered() {
    char buffer[1024] = "";
    int size = 0;
    RegReadString(REGKEY_HKLM, "Software\\Vemora", "Path", buffer, sizeof buffer, &size);
    return buffer;
  }

  const std::string programDir = "/opt/talvorn";
  TempFolder home;
  std::string oldHome;
  std::vector<DialogRequest> asked;
  DialogAnswer answer;
};

// Not the program's folder, which is read-only once installed.
TEST_F(FolderMemoryTest, StartsInTheDocumentsFolderUntilSomethingIsRemembered) {
  std::string start;
  ReadFolderMemory(&start);
  EXPECT_EQ(start, home.path());  // no documents folder: home

  const std::string documents = HomeFolder("Documents");
  ReadFolderMemory(&start);
  EXPECT_EQ(start, documents);

  // The desktop's own name for it, as a Romanian desktop sets it.
  const std::string documente = HomeFolder("Documente");
  // $HOME is left as literal text in the file; the folder memory has to expand it to find the
  // folder made above.
  const std::string line = "XDG_DOCUMENTS_DIR=\"$HOME/Documente\"\n";
  ASSERT_TRUE(WriteBytes(UserDirsFile(), {line.begin(), line.end()}));
  ReadFolderMemory(&start);
  EXPECT_EQ(start, documente);

  // A remembered value is returned as it stands, even though no such file exists.
  WriteFolderMemory("/home/instalator/blocuri/A3.mss");
  ReadFolderMemory(&start);
  EXPECT_EQ(start, "/home/instalator/blocuri/A3.mss");
}

TEST_F(FolderMemoryTest, ValuesOf260CharactersOrMoreCountAsMissing) {
  // 258 'a's plus the leading '/' make 259 characters; adding "b" makes 260, which is read back as
  // missing, so the start falls back to home.
  const std::string fits = "/" + std::string(258, 'a');  // 259 characters, 260 bytes with the null
  WriteFolderMemory(fits);
  std::string start;
  ReadFolderMemory(&start);
  EXPECT_EQ(start, fits);
  WriteFolderMemory(fits + "b");
  ReadFolderMemory(&start);
  EXPECT_EQ(start, home.path());
}

TEST_F(FolderMemoryTest, EachCommandAsksWithItsOwnArgumentsAndRemembersItsOwnText) {
  struct Case {
    FileCommand command;
    const char* typeList;
    int buttonCode;
    bool remembersChoice;
  } cases[] = {
      {FileCommand::OpenInEditor, ".mss", 3, false},
      {FileCommand::LoadForSending, "", 2, true},
      {FileCommand::SaveFromEditor, "", 1, true},
      {FileCommand::SaveReceived, "", 1, true},
  };
  for (const Case& c : cases) {
    // Re-seeded on every pass, so each command's remembering is checked against the same old
    // value.
    WriteFolderMemory("/srv/baze/vechi.mss");
    asked.clear();
    answer = DialogAnswer{1, "/srv/noi/B2.mss"};
    std::string chosen;
    ASSERT_TRUE(ChooseMssFile(c.command, &chosen));
    EXPECT_EQ(chosen, "/srv/noi/B2.mss");
    ASSERT_EQ(asked.size(), 1u);
    const DialogRequest& r = asked[0];
    EXPECT_EQ(r.kind, DialogRequest::FileSelect);
    EXPECT_EQ(r.startLocation, "/srv/baze/");  // its folder: never the old file's name
    EXPECT_EQ(r.defaultPattern, "*.mss");
    EXPECT_EQ(r.typeList, c.typeList);
    EXPECT_EQ(r.title, "");
    EXPECT_EQ(r.buttonCode, c.buttonCode);
    EXPECT_EQ(r.restrictDirectory, 0);
    EXPECT_EQ(r.restrictExtension, 0);
    EXPECT_EQ(r.allowCancel, 1);
    EXPECT_EQ(r.allowMakeDirectory, 1);
    // Opening in the editor leaves the remembered value alone; loading and both saves store the
    // chosen file.
    EXPECT_EQ(Remembered(), c.remembersChoice ? "/srv/noi/B2.mss" : "/srv/baze/vechi.mss");

    // Cancelling remembers nothing.
    answer = DialogAnswer{};
    EXPECT_FALSE(ChooseMssFile(c.command, &chosen));
    EXPECT_EQ(Remembered(), c.remembersChoice ? "/srv/noi/B2.mss" : "/srv/baze/vechi.mss");
  }
}

TEST_F(FolderMemoryTest, TheDialogStartsInTheRememberedFolderWithTheNameTheCommandSuggests) {
  const std::string documents = HomeFolder("Documents");
  // The remembered file's name is replaced by the suggested one, and an empty suggestion leaves
  // only the folder with its trailing "/".
  EXPECT_EQ(DialogStart(documents, "bloc12.mss"), documents + "/bloc12.mss");
  EXPECT_EQ(DialogStart(documents, ""), documents + "/");
  EXPECT_EQ(DialogStart(documents + "/A3.mss", "bloc12.mss"), documents + "/bloc12.mss");
  EXPECT_EQ(DialogStart("/srv/baze/", "B2.mss"), "/srv/baze/B2.mss");

  // A read suggests a name that no file in the folder has.
  ASSERT_TRUE(WriteBytes(documents + "/Morvane_2026-12-17.mss", {}));
  EXPECT_EQ(FreshName(documents, "Morvane_2026-12-18.mss"), "Morvane_2026-12-18.mss");
  // The name is taken, so "_2" goes in before the extension.
  EXPECT_EQ(FreshName(documents, "Morvane_2026-12-17.mss"), "Morvane_2026-12-17_2.mss");
  WriteFolderMemory(documents + "/A3.mss");
  answer = DialogAnswer{};
  std::string chosen;
  // Saving a received panel uses FreshName; saving from the editor keeps the edited file's name
  // even when that file exists.
  EXPECT_FALSE(ChooseMssFile(FileCommand::SaveReceived, &chosen, "Morvane_2026-12-17.mss"));
  EXPECT_EQ(asked.back().startLocation, documents + "/Morvane_2026-12-17_2.mss");
  EXPECT_FALSE(ChooseMssFile(FileCommand::SaveFromEditor, &chosen, "Morvane_2026-12-17.mss"));
  EXPECT_EQ(asked.back().startLocation, documents + "/Morvane_2026-12-17.mss");  // the edited file
}

TEST_F(FolderMemoryTest, OpeningWithNothingRememberedRemembersTheDocumentsFolder) {
  const std::string documents = HomeFolder("Documents");
  answer = DialogAnswer{1, "/srv/noi/B2.mss"};
  std::string chosen;
  ASSERT_TRUE(ChooseMssFile(FileCommand::OpenInEditor, &chosen));
  // What gets stored is the folder the dialog started in, not the file that was chosen.
  EXPECT_EQ(Remembered(), documents);
}

TEST_F(FolderMemoryTest, TheRealDialogStartsInTheRememberedFilesFolderOrTheDocuments) {
  // With no responder, the platform's real dialog is shown; AnswerNextFileDialog cancels it and
  // reports the folder it showed.
  SetDialogResponder(nullptr);
  TempFolder dir;
  ASSERT_TRUE(dir.ok());
  const std::string file = dir.filePath("A3.mss");
  const std::string documents = HomeFolder("Documents");
  const struct {
    const char* name;
    std::string remembered;
    std::string shown;
  } cases[] = {
      {"a remembered file", file, dir.path()},
      {"nothing remembered", "", documents},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFolderMemory(c.remembered);
    std::string shownFolder;
    AnswerNextFileDialog("", &shownFolder);  // cancelled as soon as it is up
    std::string chosen;
    EXPECT_FALSE(ChooseMssFile(FileCommand::SaveReceived, &chosen));
    // Both sides are compared in canonical form, so different spellings of the same folder compare
    // equal.
    EXPECT_EQ(Canonical(shownFolder), Canonical(c.shown));
    EXPECT_EQ(Remembered(), c.remembered);
  }
}

}  // namespace
