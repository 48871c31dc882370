// The remembered file location on the real settings store (in the test's own
// configuration folder), the user's documents folder as the start when nothing
// is remembered (in a home folder of the test's own), and the file dialogs of
// the four commands.

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "ui/folder_memory.h"

namespace {

class FolderMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InitPlatform(0, nullptr));
    SetProjectDirForTesting(programDir);
    if (const char* h = std::getenv("HOME")) oldHome = h;
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    Forget();
    SetDialogResponder([this](const DialogRequest& r) {
      asked.push_back(r);
      return answer;
    });
  }
  void TearDown() override {
    Forget();
    QFile::remove(UserDirsFile());
    if (oldHome.empty())
      unsetenv("HOME");
    else
      setenv("HOME", oldHome.c_str(), 1);
    ResetPlatformForTesting();
  }

  // Where the desktop names the user's folders ($XDG_CONFIG_HOME is the test's own).
  static QString UserDirsFile() {
    return QString::fromLocal8Bit(std::getenv("XDG_CONFIG_HOME")) + "/user-dirs.dirs";
  }
  std::string HomeFolder(const QString& name) {
    EXPECT_TRUE(QDir(home.path()).mkpath(name));
    return (home.path() + "/" + name).toStdString();
  }

  static void Forget() { WriteFolderMemory(""); }
  static std::string Remembered() {
    char buffer[1024] = "";
    int size = 0;
    RegReadString(REGKEY_HKLM, "Software\\Vemora", "Path", buffer, sizeof buffer, &size);
    return buffer;
  }

  const std::string programDir = "/opt/talvorn";
  QTemporaryDir home;
  std::string oldHome;
  std::vector<DialogRequest> asked;
  DialogAnswer answer;
};

// Not the program's folder, which is read-only once installed.
TEST_F(FolderMemoryTest, StartsInTheDocumentsFolderUntilSomethingIsRemembered) {
  std::string start;
  ReadFolderMemory(&start);
  EXPECT_EQ(start, home.path().toStdString());  // no documents folder: home

  const std::string documents = HomeFolder("Documents");
  ReadFolderMemory(&start);
  EXPECT_EQ(start, documents);

  // The desktop's own name for it, as a Romanian desktop sets it.
  const std::string documente = HomeFolder("Documente");
  QFile dirs(UserDirsFile());
  ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
  dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Documente\"\n");
  dirs.close();
  ReadFolderMemory(&start);
  EXPECT_EQ(start, documente);

  WriteFolderMemory("/home/instalator/blocuri/A3.mss");
  ReadFolderMemory(&start);
  EXPECT_EQ(start, "/home/instalator/blocuri/A3.mss");
}

TEST_F(FolderMemoryTest, ValuesOf260CharactersOrMoreCountAsMissing) {
  const std::string fits = "/" + std::string(258, 'a');  // 259 characters, 260 bytes with the null
  WriteFolderMemory(fits);
  std::string start;
  ReadFolderMemory(&start);
  EXPECT_EQ(start, fits);
  WriteFolderMemory(fits + "b");
  ReadFolderMemory(&start);
  EXPECT_EQ(start, home.path().toStdString());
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
    EXPECT_EQ(Remembered(), c.remembersChoice ? "/srv/noi/B2.mss" : "/srv/baze/vechi.mss");

    // Cancelling remembers nothing.
    answer = DialogAnswer{};
    EXPECT_FALSE(ChooseMssFile(c.command, &chosen));
    EXPECT_EQ(Remembered(), c.remembersChoice ? "/srv/noi/B2.mss" : "/srv/baze/vechi.mss");
  }
}

TEST_F(FolderMemoryTest, TheDialogStartsInTheRememberedFolderWithTheNameTheCommandSuggests) {
  const std::string documents = HomeFolder("Documents");
  EXPECT_EQ(DialogStart(documents, "bloc12.mss"), documents + "/bloc12.mss");
  EXPECT_EQ(DialogStart(documents, ""), documents + "/");
  EXPECT_EQ(DialogStart(documents + "/A3.mss", "bloc12.mss"), documents + "/bloc12.mss");
  EXPECT_EQ(DialogStart("/srv/baze/", "B2.mss"), "/srv/baze/B2.mss");

  // A read suggests a name that no file in the folder has.
  QFile taken(QString::fromStdString(documents + "/Morvane_2026-12-17.mss"));
  ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
  taken.close();
  EXPECT_EQ(FreshName(documents, "Morvane_2026-12-18.mss"), "Morvane_2026-12-18.mss");
  EXPECT_EQ(FreshName(documents, "Morvane_2026-12-17.mss"), "Morvane_2026-12-17_2.mss");
  WriteFolderMemory(documents + "/A3.mss");
  answer = DialogAnswer{};
  std::string chosen;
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
  EXPECT_EQ(Remembered(), documents);
}

TEST_F(FolderMemoryTest, TheRealDialogStartsInTheRememberedFilesFolderOrTheDocuments) {
  SetDialogResponder(nullptr);
  QTemporaryDir dir;
  const QString file = dir.path() + "/A3.mss";
  const QString documents = QString::fromStdString(HomeFolder("Documents"));
  const struct {
    const char* name;
    QString remembered;
    QString shown;
  } cases[] = {
      {"a remembered file", file, dir.path()},
      {"nothing remembered", "", documents},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFolderMemory(c.remembered.toStdString());
    QString shownFolder;
    QTimer watch;  // answers the dialog as soon as it is up
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        watch.stop();
        shownFolder = dialog->directory().absolutePath();
        dialog->reject();
      }
    });
    watch.start(10);
    std::string chosen;
    EXPECT_FALSE(ChooseMssFile(FileCommand::SaveReceived, &chosen));
    EXPECT_EQ(QDir(shownFolder).canonicalPath(), QDir(c.shown).canonicalPath());
    EXPECT_EQ(Remembered(), c.remembered.toStdString());
  }
}

}  // namespace
