// The diagnosis on a real pseudo-terminal whose owner and mode the test sets,
// opened by the port probe running as another user, as the kernel checks that
// user's permissions. The test runs as root (as CI does): root itself passes
// every permission check, hence the probe.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/platform.h"
#include "tests/support/pty.h"

namespace {

// The probe started with pipes on its input and its two outputs.
class Child {
 public:
  explicit Child(const std::vector<std::string>& args) {
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
  }
  ~Child() {
    CloseInput();
    if (pid_ > 0 && !Finish(10000)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (int fd : {out_, err_})
      if (fd >= 0) close(fd);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  void CloseInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
  }
  // The next line of its output, without the line end; false when none came in time.
  bool ReadLine(std::string* line, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      if (const std::size_t at = out.find('\n'); at != std::string::npos) {
        *line = out.substr(0, at);
        out.erase(0, at + 1);
        return true;
      }
      if (!Pump(end)) return false;
    }
  }
  // Waits for it to end, its outputs collected into `out` and `err`; false
  // when it is still running after ms.
  bool Finish(int ms) {
    if (pid_ <= 0) return false;
    if (finished_) return true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (out_ >= 0 || err_ >= 0)
      if (!Pump(end)) return false;
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return false;
    finished_ = true;
    exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
  }

  std::string out, err;
  int exit_code = -1;

 private:
  // Reads what either output has; false once the deadline has passed or both are closed.
  bool Pump(std::chrono::steady_clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || (out_ < 0 && err_ < 0)) return false;
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(left.count())) <= 0) return false;
    for (auto [fd, text] : {std::pair{&out_, &out}, std::pair{&err_, &err}}) {
      if (*fd < 0) continue;
      const pollfd& p = fds[fd == &out_ ? 0 : 1];
      if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = read(*fd, buffer, sizeof buffer);
      if (n > 0) {
        text->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(*fd);
        *fd = -1;
      }
    }
    return true;
  }

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  bool finished_ = false;
};

struct Probe {
  int opened;
  std::string text;
};

struct Account {
  uid_t uid;
  gid_t gid;
};

// Two accounts of every Debian system: "daemon" (uid 1, primary group
// "daemon"), and "nobody" (primary group "nogroup"), which is in no other group.
Account AccountOf(const char* name) {
  const passwd* pw = getpwnam(name);
  return pw ? Account{pw->pw_uid, pw->pw_gid} : Account{0, 0};
}

std::string Ids(gid_t primary, std::initializer_list<gid_t> others = {}) {
  std::string ids = std::to_string(primary);
  for (gid_t g : others) ids += "," + std::to_string(g);
  return ids;
}

class PortAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "the probe must start as root to become another user";
    daemon_ = AccountOf("daemon");
    nobody_ = AccountOf("nobody");
    ASSERT_NE(daemon_.uid, 0u);
    ASSERT_NE(nobody_.uid, 0u);
    ASSERT_NE(nobody_.gid, daemon_.gid);
    ASSERT_TRUE(pty_.ok());
  }
  void TearDown() override {
    for (auto& h : holders_) {
      h->CloseInput();
      h->Finish(10000);
    }
  }

  void SetNode(gid_t group, mode_t mode) {
    ASSERT_EQ(chown(pty_.path().c_str(), 0, group), 0);
    ASSERT_EQ(chmod(pty_.path().c_str(), mode), 0);
  }

  Probe OpenAs(uid_t uid, const std::string& gids, const std::string& path = "") {
    Child p({PORT_PROBE, "open", std::to_string(uid), gids, path.empty() ? pty_.path() : path});
    EXPECT_TRUE(p.Finish(30000));
    EXPECT_EQ(p.exit_code, 0) << p.err;
    std::string opened, text;
    if (!p.ReadLine(&opened, 0) || !p.ReadLine(&text, 0)) return {0, "(no answer)"};
    return {std::atoi(opened.c_str()), text};
  }

  // A process named `name`, running as uid, holding the tty for exclusive use
  // (`how`: "hold" as a serial program does, "lock" as this program's port).
  void HoldAs(const char* name, uid_t uid, const std::string& gids, const char* how = "hold",
              const std::string& path = "") {
    auto h = std::make_unique<Child>(std::vector<std::string>{
        PORT_PROBE, how, std::to_string(uid), gids, name, path.empty() ? pty_.path() : path});
    std::string line;
    const bool answered = h->ReadLine(&line, 30000);
    if (!answered) h->Finish(1000);
    ASSERT_TRUE(answered) << h->err;
    ASSERT_EQ(line, "held");
    holders_.push_back(std::move(h));
  }
  std::string HolderPid() const { return std::to_string(holders_.back()->pid()); }

  Account daemon_{}, nobody_{};
  TestPty pty_;
  std::vector<std::unique_ptr<Child>> holders_;
};

// Who runs a process: its user and the groups its session has.
enum class Session { ROOT, DAEMON, NOBODY, NOBODY_IN_DAEMONS_GROUP, DAEMON_WITHOUT_ITS_GROUP };
enum class NodeGroup { ROOT, DAEMON };

struct AccessCase {
  const char* name;
  NodeGroup group;
  mode_t mode;
  const char* holder = nullptr;  // a process of that name holds the tty first
  Session holder_session = Session::ROOT;
  Session opener = Session::NOBODY;
  int opened;
  // "{group}" stands for the node's group as the system names it, "{pid}" for the holder's process.
  std::string text;
};

void PrintTo(const AccessCase& c, std::ostream* out) { *out << c.name; }

std::string Filled(std::string text, const std::string& key, const std::string& value) {
  if (const std::size_t at = text.find(key); at != std::string::npos)
    text.replace(at, key.size(), value);
  return text;
}

class PortAccessCases : public PortAccess, public ::testing::WithParamInterface<AccessCase> {
 protected:
  std::pair<uid_t, std::string> SessionOf(Session s) const {
    switch (s) {
      case Session::ROOT: return {0, Ids(0)};
      case Session::DAEMON: return {daemon_.uid, Ids(daemon_.gid)};
      case Session::NOBODY: return {nobody_.uid, Ids(nobody_.gid)};
      case Session::NOBODY_IN_DAEMONS_GROUP: return {nobody_.uid, Ids(nobody_.gid, {daemon_.gid})};
      // The group database puts "daemon" in its group; this session began without it.
      case Session::DAEMON_WITHOUT_ITS_GROUP: return {daemon_.uid, Ids(nobody_.gid)};
    }
    return {0, Ids(0)};
  }
};

TEST_P(PortAccessCases, OpenIsAnsweredWithItsReason) {
  const AccessCase& c = GetParam();
  const gid_t group = c.group == NodeGroup::DAEMON ? daemon_.gid : 0;
  SetNode(group, c.mode);
  std::string expected = Filled(c.text, "{group}", getgrgid(group)->gr_name);
  if (c.holder) {
    const auto [uid, gids] = SessionOf(c.holder_session);
    HoldAs(c.holder, uid, gids);
    expected = Filled(expected, "{pid}", HolderPid());
  }
  const auto [uid, gids] = SessionOf(c.opener);
  const Probe p = OpenAs(uid, gids);
  EXPECT_EQ(p.opened, c.opened);
  EXPECT_EQ(p.text, expected);
}

INSTANTIATE_TEST_SUITE_P(
    PortAccess, PortAccessCases,
    ::testing::Values(AccessCase{.name = "UserOutsideTheDevicesGroupIsToldToJoinIt",
                                 .group = NodeGroup::DAEMON,
                                 .mode = 0660,
                                 .opened = PLAT_ERR_PORT_DENIED,
                                 .text = "Acces interzis: adaugati-va in grupul {group}"},
                      AccessCase{.name = "UserInTheGroupWhoseSessionLacksItIsToldToLogInAgain",
                                 .group = NodeGroup::DAEMON,
                                 .mode = 0660,
                                 .opener = Session::DAEMON_WITHOUT_ITS_GROUP,
                                 .opened = PLAT_ERR_PORT_DENIED,
                                 .text = "Acces interzis: iesiti si reintrati in sesiune"},
                      AccessCase{.name = "DeviceWithoutGroupAccessIsDeniedWithoutAGroupToJoin",
                                 .group = NodeGroup::ROOT,
                                 .mode = 0600,
                                 .opened = PLAT_ERR_PORT_DENIED,
                                 .text = "Acces interzis la portul interfetei"},
                      AccessCase{.name = "SessionWithTheGroupOpensThePort",
                                 .group = NodeGroup::DAEMON,
                                 .mode = 0660,
                                 .opener = Session::NOBODY_IN_DAEMONS_GROUP,
                                 .opened = PLAT_OK,
                                 .text = ""},
                      AccessCase{.name = "PortHeldByAProgramOfTheSameUserNamesIt",
                                 .group = NodeGroup::ROOT,
                                 .mode = 0666,
                                 .holder = "minicom",
                                 .holder_session = Session::NOBODY,
                                 .opened = PLAT_ERR_PORT_BUSY,
                                 .text = "Portul este folosit de minicom (procesul {pid})"},
                      AccessCase{.name = "PortHeldByAnotherUsersProgram",
                                 .group = NodeGroup::ROOT,
                                 .mode = 0666,
                                 .holder = "minicom",
                                 .holder_session = Session::DAEMON,
                                 .opened = PLAT_ERR_PORT_BUSY,
                                 .text = "Portul este folosit de alt program"},
                      // brltty runs as a system service; which files it holds does not show.
                      AccessCase{.name = "PortHeldByTheBrailleDriver",
                                 .group = NodeGroup::ROOT,
                                 .mode = 0666,
                                 .holder = "brltty",
                                 .holder_session = Session::ROOT,
                                 .opened = PLAT_ERR_PORT_BUSY,
                                 .text = "Interfata ocupata de brltty (afisaj braille)"}),
    [](const ::testing::TestParamInfo<AccessCase>& info) { return std::string(info.param.name); });

// The window holds the adapter through a link to the device; the tool, given
// the device itself, is refused, as root too and as another user, by name and
// process, also after a third program opened the device and ended its exclusive
// use on closing; once the window lets go, the device opens again.
TEST_F(PortAccess, ADeviceIsHeldWhateverPathOrUserOpensIt) {
  SetNode(0, 0666);
  const std::string link = ::testing::TempDir() + "adapter-" + std::to_string(getpid());
  unlink(link.c_str());
  ASSERT_EQ(symlink(pty_.path().c_str(), link.c_str()), 0);
  HoldAs("talvorn", 0, Ids(0), "lock", link);
  const std::string held = "Portul este folosit de talvorn (procesul " + HolderPid() + ")";
  const auto refused_everywhere = [&](const char* when) {
    SCOPED_TRACE(when);
    for (const auto& [uid, gids, path] : {std::tuple{uid_t{0}, Ids(0), pty_.path()},
                                          std::tuple{nobody_.uid, Ids(nobody_.gid), pty_.path()},
                                          std::tuple{nobody_.uid, Ids(nobody_.gid), link}}) {
      const Probe p = OpenAs(uid, gids, path);
      EXPECT_EQ(p.opened, PLAT_ERR_PORT_BUSY) << uid << " " << path;
      EXPECT_EQ(p.text, held) << uid << " " << path;
    }
  };
  refused_everywhere("held");
  Child third({PORT_PROBE, "release", "0", Ids(0), pty_.path()});
  ASSERT_TRUE(third.Finish(30000));
  ASSERT_EQ(third.exit_code, 0);
  refused_everywhere("after a third program opened and closed it");

  holders_.back()->CloseInput();
  ASSERT_TRUE(holders_.back()->Finish(10000));
  EXPECT_EQ(OpenAs(0, Ids(0)).opened, PLAT_OK);
  unlink(link.c_str());
}

}  // namespace
