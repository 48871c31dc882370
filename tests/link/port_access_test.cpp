// The diagnosis on a real pseudo-terminal whose owner and mode the test sets,
// opened by the port probe running as another user, as the kernel checks that
// user's permissions. The test runs as root (as CI does): root itself passes
// every permission check, hence the probe.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>
#include <memory>
#include <string>
#include <tuple>

#include "platform/platform.h"
#include "tests/support/pty.h"

namespace {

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

QString Ids(gid_t primary, std::initializer_list<gid_t> others = {}) {
  QStringList ids{QString::number(primary)};
  for (gid_t g : others) ids << QString::number(g);
  return ids.join(',');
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
      h->closeWriteChannel();
      h->waitForFinished(10000);
    }
  }

  void SetNode(gid_t group, mode_t mode) {
    ASSERT_EQ(chown(pty_.path().c_str(), 0, group), 0);
    ASSERT_EQ(chmod(pty_.path().c_str(), mode), 0);
  }

  Probe OpenAs(uid_t uid, const QString& gids, const std::string& path = "") {
    QProcess p;
    p.start(PORT_PROBE, {"open", QString::number(uid), gids,
                         QString::fromStdString(path.empty() ? pty_.path() : path)});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    if (lines.size() < 2) return {0, "(no answer)"};
    return {lines[0].toInt(), lines[1].toStdString()};
  }

  // A process named `name`, running as uid, holding the tty for exclusive use
  // (`how`: "hold" as a serial program does, "lock" as this program's port).
  void HoldAs(const char* name, uid_t uid, const QString& gids, const char* how = "hold",
              const std::string& path = "") {
    auto h = std::make_unique<QProcess>();
    h->start(PORT_PROBE, {how, QString::number(uid), gids, name,
                          QString::fromStdString(path.empty() ? pty_.path() : path)});
    ASSERT_TRUE(h->waitForReadyRead(30000)) << h->readAllStandardError().toStdString();
    ASSERT_EQ(h->readLine().trimmed(), "held");
    holders_.push_back(std::move(h));
  }
  std::string HolderPid() const { return std::to_string(holders_.back()->processId()); }

  Account daemon_{}, nobody_{};
  TestPty pty_;
  std::vector<std::unique_ptr<QProcess>> holders_;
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
  std::pair<uid_t, QString> SessionOf(Session s) const {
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
  QProcess third;
  third.start(PORT_PROBE, {"release", "0", Ids(0), QString::fromStdString(pty_.path())});
  ASSERT_TRUE(third.waitForFinished(30000));
  ASSERT_EQ(third.exitCode(), 0);
  refused_everywhere("after a third program opened and closed it");

  holders_.back()->closeWriteChannel();
  ASSERT_TRUE(holders_.back()->waitForFinished(10000));
  EXPECT_EQ(OpenAs(0, Ids(0)).opened, PLAT_OK);
  unlink(link.c_str());
}

}  // namespace
