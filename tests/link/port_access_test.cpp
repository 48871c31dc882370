// The diagnosis on a real pseudo-terminal whose owner and mode the test sets,
// opened by the port probe running as another user, as the kernel checks that
// user's permissions. The test runs as root (as CI does): root itself passes
// every permission check, hence the probe.
#include <gtest/gtest.h>
#include <grp.h>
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

TEST_F(PortAccess, UserOutsideTheDevicesGroupIsToldToJoinIt) {
  SetNode(daemon_.gid, 0660);
  const Probe p = OpenAs(nobody_.uid, Ids(nobody_.gid));
  EXPECT_EQ(p.opened, PLAT_ERR_PORT_DENIED);
  const std::string group = getgrgid(daemon_.gid)->gr_name;  // read from the node: "daemon"
  EXPECT_EQ(p.text, "Acces interzis: adaugati-va in grupul " + group);
}

TEST_F(PortAccess, UserInTheGroupWhoseSessionLacksItIsToldToLogInAgain) {
  // The group database puts "daemon" in its group; this session began without it.
  SetNode(daemon_.gid, 0660);
  const Probe p = OpenAs(daemon_.uid, Ids(nobody_.gid));
  EXPECT_EQ(p.opened, PLAT_ERR_PORT_DENIED);
  EXPECT_EQ(p.text, "Acces interzis: iesiti si reintrati in sesiune");
}

TEST_F(PortAccess, DeviceWithoutGroupAccessIsDeniedWithoutAGroupToJoin) {
  SetNode(0, 0600);
  const Probe p = OpenAs(nobody_.uid, Ids(nobody_.gid));
  EXPECT_EQ(p.opened, PLAT_ERR_PORT_DENIED);
  EXPECT_EQ(p.text, "Acces interzis la portul interfetei");
}

TEST_F(PortAccess, SessionWithTheGroupOpensThePort) {
  SetNode(daemon_.gid, 0660);
  const Probe p = OpenAs(nobody_.uid, Ids(nobody_.gid, {daemon_.gid}));
  EXPECT_EQ(p.opened, PLAT_OK);
  EXPECT_EQ(p.text, "");
}

TEST_F(PortAccess, PortHeldByAProgramOfTheSameUserNamesIt) {
  SetNode(0, 0666);
  HoldAs("minicom", nobody_.uid, Ids(nobody_.gid));
  const Probe p = OpenAs(nobody_.uid, Ids(nobody_.gid));
  EXPECT_EQ(p.opened, PLAT_ERR_PORT_BUSY);
  EXPECT_EQ(p.text, "Portul este folosit de minicom (procesul " + HolderPid() + ")");
}

TEST_F(PortAccess, PortHeldByAnotherUsersProgram) {
  SetNode(0, 0666);
  HoldAs("minicom", daemon_.uid, Ids(daemon_.gid));
  const Probe p = OpenAs(nobody_.uid, Ids(nobody_.gid));
  EXPECT_EQ(p.opened, PLAT_ERR_PORT_BUSY);
  EXPECT_EQ(p.text, "Portul este folosit de alt program");
}

TEST_F(PortAccess, PortHeldByTheBrailleDriver) {
  // brltty runs as a system service; which files it holds does not show.
  SetNode(0, 0666);
  HoldAs("brltty", 0, Ids(0));
  const Probe p = OpenAs(nobody_.uid, Ids(nobody_.gid));
  EXPECT_EQ(p.opened, PLAT_ERR_PORT_BUSY);
  EXPECT_EQ(p.text, "Interfata ocupata de brltty (afisaj braille)");
}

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
