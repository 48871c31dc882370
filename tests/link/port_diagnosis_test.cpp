// Why the adapter's port cannot be used: the status text for each cause, from
// the facts that the system shows.
#include "link/port_diagnosis.h"

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/support/temp_folder.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#endif

namespace {

// One row of the status-text table: the facts handed to PortProblemText, the text expected with no
// language argument and the text expected in English; an empty expectation asks that no problem
// text be produced for those facts.
struct TextCase {
  const char* name;
  PortFacts facts;
  const char* text;
  const char* english;  // talvorn-mss's words for the same cause
};
// gtest prints a parameter through a PrintTo overload found next to its type, so a failing row is
// reported by its name alone instead of as a dump of the PortFacts bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

#ifndef _WIN32
// Returns the first line without its newline; a file that cannot be opened leaves the stream
// failed, so getline writes nothing and the result is empty.
std::string FirstLineOf(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}
#endif

// Each TextCase listed in INSTANTIATE_TEST_SUITE_P below becomes one run of
// NamesTheCauseAndItsFix.
class StatusText : public ::testing::TestWithParam<TextCase> {};

// Both calls get the same facts, so each row fixes the two languages' texts for one and the same
// cause.
TEST_P(StatusText, NamesTheCauseAndItsFix) {
  EXPECT_EQ(PortProblemText(GetParam().facts), GetParam().text);
  EXPECT_EQ(PortProblemText(GetParam().facts, Language::ENGLISH), GetParam().english);
}

// Short names for the two open failures that, in the table below, lead to a cause-specific text.
constexpr int kDenied = PLAT_ERR_PORT_DENIED;
constexpr int kBusy = PLAT_ERR_PORT_BUSY;

// Rows are ordered by open result. Success and a plain open failure give no text. A denial gives
// advice only when the group may use the node: join it, or log in again once joined, and the
// generic text otherwise. A named holder outranks a running braille driver, and a stale lock
// outranks the holder the lock names. The last two rows have no open result and depend on the
// adapter lacking its tty. The lambda turns each row's name into its test name, so names must be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Causes, StatusText,
    ::testing::Values(TextCase{"opened", {.open_result = PLAT_OK}, "", ""},
                      TextCase{"vanished_device", {.open_result = PLAT_ERR_OPEN_FAILED}, "", ""},
                      TextCase{"denied_user_not_in_dialout",
                               {.open_result = kDenied, .group = "dialout", .group_may_use = true},
                               "Acces interzis: adaugati-va in grupul dialout",
                               "access denied: add yourself to the group dialout"},
                      TextCase{"denied_user_not_in_the_nodes_own_group",
                               {.open_result = kDenied, .group = "uucp", .group_may_use = true},
                               "Acces interzis: adaugati-va in grupul uucp",
                               "access denied: add yourself to the group uucp"},
                      TextCase{"denied_group_added_after_login",
                               {.open_result = kDenied,
                                .group = "dialout",
                                .group_may_use = true,
                                .user_in_group = true},
                               "Acces interzis: iesiti si reintrati in sesiune",
                               "access denied: log out and in again"},
                      TextCase{"denied_although_the_session_has_the_group",
                               {.open_result = kDenied,
                                .group = "dialout",
                                .group_may_use = true,
                                .user_in_group = true,
                                .session_has_group = true},
                               "Acces interzis la portul interfetei",
                               "access denied to the adapter's port"},
                      TextCase{"denied_group_may_not_use_the_node",
                               {.open_result = kDenied, .group = "root", .group_may_use = false},
                               "Acces interzis la portul interfetei",
                               "access denied to the adapter's port"},
                      TextCase{"denied_node_gone_before_it_was_looked_at",
                               {.open_result = kDenied},
                               "Acces interzis la portul interfetei",
                               "access denied to the adapter's port"},
                      TextCase{"busy_holder_named",
                               {.open_result = kBusy, .holder = "minicom"},
                               "Portul este folosit de minicom",
                               "the port is used by minicom"},
                      TextCase{"busy_holder_named_with_its_process",
                               {.open_result = kBusy, .holder = "talvorn", .holder_pid = 4242},
                               "Portul este folosit de talvorn (procesul 4242)",
                               "the port is used by talvorn (process 4242)"},
                      TextCase{"busy_holder_hidden",
                               {.open_result = kBusy},
                               "Portul este folosit de alt program",
                               "the port is used by another program"},
                      TextCase{"busy_held_by_brltty",
                               {.open_result = kBusy, .holder = "brltty"},
                               "Interfata ocupata de brltty (afisaj braille)",
                               "the adapter is taken by brltty (a braille display driver)"},
                      TextCase{"busy_holder_hidden_while_brltty_runs",
                               {.open_result = kBusy, .brltty_running = true},
                               "Interfata ocupata de brltty (afisaj braille)",
                               "the adapter is taken by brltty (a braille display driver)"},
                      TextCase{"busy_other_holder_while_brltty_runs",
                               {.open_result = kBusy, .brltty_running = true, .holder = "minicom"},
                               "Portul este folosit de minicom",
                               "the port is used by minicom"},
                      TextCase{"busy_only_by_a_stale_lock_file",
                               {.open_result = kBusy,
                                .holder = "panel_sim",
                                .holder_pid = 77,
                                .stale_lock = "/var/lock/LCK..ttyUSB0",
                                .stale_lock_pid = 4711},
                               "Fisierul de blocare /var/lock/LCK..ttyUSB0 a ramas de la procesul "
                               "4711, care nu mai ruleaza: stergeti-l",
                               "the lock file /var/lock/LCK..ttyUSB0 was left by process 4711, "
                               "which no longer runs: remove it"},
                      TextCase{"adapter_claimed_and_tty_gone_with_brltty",
                               {.adapter_without_tty = true, .brltty_running = true},
                               "Interfata ocupata de brltty (afisaj braille)",
                               "the adapter is taken by brltty (a braille display driver)"},
                      TextCase{
                          "adapter_without_tty_no_brltty", {.adapter_without_tty = true}, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// The serial library's lock file, in the first folder that has one: a running
// process it names holds the port; a dead one's file is stale and named with
// its path; none, nothing is said.
TEST(LockFile, ARunningOwnerHoldsThePortADeadOnesFileIsStale) {
  // The folder named empty is searched first and holds no lock file, so every lookup below has to
  // pass over it to reach the second folder.
  TempFolder empty, folder;
  // This is the name the lookup for /dev/pts/9 is expected to find in a lock folder.
  const std::string path = folder.path() + "/LCK..pts_9";
  // Forking a child that exits at once and then reaping it gives a process number that surely has
  // no running process behind it, which the stale case needs.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // _exit ends the child without running the atexit handlers or stdio flushes it inherited from
  // the test process.
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);  // a process number nobody runs under now
  // Each case is the content written to the lock file and the facts expected back; fields left out
  // are expected to stay empty or zero. The stale content has extra lines after its number, which
  // must not hinder reading it; the held case names this process, so its holder is whatever
  // /proc/self/comm shows.
  const struct {
    const char* what;
    std::string content;
    PortFacts facts;
  } cases[] = {
      {"stale",
       std::to_string(child) + "\ntalvorn\nhost\n",
       {.stale_lock = path, .stale_lock_pid = child}},
      {"held",
       std::to_string(getpid()) + "\n",
       {.holder = FirstLineOf("/proc/self/comm"), .holder_pid = getpid()}},
      {"not a number", "x\n", {}},
  };
  // Every case uses the same lock path, so the results depend only on the content written for that
  // case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteBytes(path, std::vector<std::uint8_t>(c.content.begin(), c.content.end())));
    // A fresh PortFacts per case, so nothing found for an earlier case can leak into the next
    // case's checks.
    PortFacts f;
    // The folders are given in search order.
    ReadLockFileFacts("/dev/pts/9", {empty.path(), folder.path()}, &f);
    EXPECT_EQ(f.stale_lock, c.facts.stale_lock);
    EXPECT_EQ(f.stale_lock_pid, c.facts.stale_lock_pid);
    EXPECT_EQ(f.holder, c.facts.holder);
    EXPECT_EQ(f.holder_pid, c.facts.holder_pid);
  }
  // A device with no lock file in either folder leaves stale_lock empty and holder_pid at 0.
  PortFacts none;
  ReadLockFileFacts("/dev/ttyUSB0", {empty.path(), folder.path()}, &none);
  EXPECT_EQ(none.stale_lock, "");
  EXPECT_EQ(none.holder_pid, 0);
}
#endif

}  // namespace
