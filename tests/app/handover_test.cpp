// A second start of the real program hands its file to the one running here
// (this test, started up as TALVORN starts) over the user's runtime folder,
// and ends without windows of its own.

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup.h"
#include "editor/editor_state.h"
#include "tests/editor/editor_fixture.h"

namespace {

class HandOverTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    ASSERT_TRUE(runtime.ok());
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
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
  int SecondStart(const std::string& argument, const std::string& from) {
    std::vector<std::string> words{TALVORN_PROGRAM};
    if (!argument.empty()) words.push_back(argument);
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, from.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, TALVORN_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (!SettleUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, kDeadlineMs)) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  bool EditorOpenOn(const std::string& path) {
    return SettleUntil(
        [&] { return editor() > 0 && !CallbackRunning() && g_editor.file_path == path; },
        kDeadlineMs);
  }

  TempFolder runtime;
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
  EXPECT_EQ(SecondStart(plin, folder.path()), 0);
  ASSERT_TRUE(SettleUntil([&] { return Messages().size() == 1; }, kDeadlineMs));
  EXPECT_EQ(MessageLines()[0],
            "Atentie: Doriti salvarea modificarilor efectuate asupra bazei de date?");
  SettleFor(50);  // nothing else may follow
  EXPECT_EQ(g_editor.file_path, bloc12);
  EXPECT_EQ(Number(ui::baza_date::LISTA_TAG, 1, 1), 42);

  answers.push_back({.result = 0, .path = ""});  // "Nu": the edits go, the file comes
  EXPECT_EQ(SecondStart(plin, folder.path()), 0);
  EXPECT_TRUE(EditorOpenOn(plin));
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Number(ui::baza_date::LISTA_TAG, 1, 1), 1193046);
}

TEST_F(HandOverTest, ASocketLeftByAProgramThatDiedIsTakenOver) {
  // Bound and never closed by its program: nobody accepts on it.
  const std::string left = runtime.filePath("talvorn.socket");
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, left.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);

  const std::string bloc12 = WriteFile("bloc12.mss", MorvaneFile());
  Run();
  EXPECT_EQ(SecondStart(bloc12, folder.path()), 0);
  EXPECT_TRUE(EditorOpenOn(bloc12));
}

TEST_F(HandOverTest, ASecondStartWithoutAFileOnlyEnds) {
  Run();
  EXPECT_EQ(SecondStart("", folder.path()), 0);
  SettleFor(50);
  EXPECT_EQ(editor(), 0);
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
