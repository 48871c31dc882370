// A second start of the real program hands its file to the one running here
// (this test, started up as TALVORN starts) over the user's runtime folder,
// and ends without windows of its own.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/startup.h"
#include "editor/editor_state.h"
#include "tests/editor/editor_fixture.h"

namespace {

class HandOverTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    ASSERT_TRUE(runtime.isValid());
    setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
  }
  void TearDown() override {
    EditorFixture::TearDown();  // stops taking hand-overs
    unsetenv("XDG_RUNTIME_DIR");
  }
  // This process as the program that runs already.
  void Run() { ASSERT_FALSE(HandOverToRunningTalvorn(0, nullptr)); }

  // `talvorn ARGUMENT`, started from `from`: its exit status once it has
  // ended, -1 when it kept running (it is ended then). The event loop runs
  // meanwhile, as the running program's does.
  int SecondStart(const QString& argument, const QString& from) {
    QProcess second;
    second.setWorkingDirectory(from);
    second.start(TALVORN_PROGRAM, argument.isEmpty() ? QStringList{} : QStringList{argument});
    if (!QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, kDeadlineMs)) {
      second.kill();
      second.waitForFinished();
      return -1;
    }
    return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
  }

  bool EditorOpenOn(const std::string& path) {
    return QTest::qWaitFor(
        [&] { return editor() > 0 && !CallbackRunning() && g_editor.file_path == path; },
        kDeadlineMs);
  }

  QTemporaryDir runtime;
};

TEST_F(HandOverTest, ASecondStartOpensItsFileHereAndEnds) {
  const std::string bloc12 = WriteFile("bloc12.mss", MorvaneFile());
  Run();
  // Its own current folder: the name given is completed there, not here.
  EXPECT_EQ(SecondStart("bloc12.mss", folder.path()), 0);
  EXPECT_TRUE(EditorOpenOn(bloc12));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(HandOverTest, UnsavedEditsAreAskedAboutBeforeTheHandedOverFileReplacesThem) {
  const std::string bloc12 = WriteFile("bloc12.mss", MorvaneFile());
  const std::string plin = WriteFile("bloc_plin.mss", MorvaneFile());
  Run();
  Open(bloc12);
  TypeInCell(ui::baza_date::LISTA_TAG, 1, 1, "42");
  ASSERT_TRUE(g_editor.modified);

  answers.push_back({.result = 0, .path = "", .dismissed = true});  // Escape: the edits stay
  EXPECT_EQ(SecondStart(QString::fromStdString(plin), folder.path()), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Messages().size() == 1; }, kDeadlineMs));
  EXPECT_EQ(MessageLines()[0],
            "Atentie: Doriti salvarea modificarilor efectuate asupra bazei de date?");
  QTest::qWait(50);  // nothing else may follow
  EXPECT_EQ(g_editor.file_path, bloc12);
  EXPECT_EQ(Number(ui::baza_date::LISTA_TAG, 1, 1), 42);

  answers.push_back({.result = 0, .path = ""});  // "Nu": the edits go, the file comes
  EXPECT_EQ(SecondStart(QString::fromStdString(plin), folder.path()), 0);
  EXPECT_TRUE(EditorOpenOn(plin));
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Number(ui::baza_date::LISTA_TAG, 1, 1), 1193046);
}

TEST_F(HandOverTest, ASocketLeftByAProgramThatDiedIsTakenOver) {
  // Bound and never closed by its program: nobody accepts on it.
  const std::string left = runtime.filePath("talvorn.socket").toStdString();
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, left.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);

  const std::string bloc12 = WriteFile("bloc12.mss", MorvaneFile());
  Run();
  EXPECT_EQ(SecondStart(QString::fromStdString(bloc12), folder.path()), 0);
  EXPECT_TRUE(EditorOpenOn(bloc12));
}

TEST_F(HandOverTest, ASecondStartWithoutAFileOnlyEnds) {
  Run();
  EXPECT_EQ(SecondStart("", folder.path()), 0);
  QTest::qWait(50);
  EXPECT_EQ(editor(), 0);
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
