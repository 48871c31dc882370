// talvorn-panel-sim as a program: help, refused arguments, and its first line.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

struct ShellRun {
  int status;
  std::string out;
};

// Runs a shell command line, with stdout and stderr together.
ShellRun Shell(const std::string& command) {
  // Appending 2>&1 captures the refusal messages the tests look for, even when the program prints
  // them on stderr; if popen fails, the pipe is null and nothing is read.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  std::string out;
  char buffer[512];
  while (pipe && fgets(buffer, sizeof buffer, pipe)) out += buffer;
  const int status = pipe ? pclose(pipe) : -1;
  // A run killed by a signal reports -1, so it can match neither the 0 nor the 2 the tests expect.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

const std::string kSim = TALVORN_PANEL_SIM;

TEST(PanelSimCli, HelpDescribesOptionsAndCommands) {
  const ShellRun r = Shell(kSim + " --help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--stop-after"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("unplug"), std::string::npos) << r.out;
}

TEST(PanelSimCli, BadArgumentsExitWithStatusTwo) {
  // Each argument runs on its own: an unknown option, values the program does not take, a count
  // that is not a number, and paths that cannot be read or created. Every one must exit with 2 and
  // put the program name in its message.
  for (const char* args : {"--bogus", "--model panel", "--slow", "--stop-after x",
                           "--memory /no/such/file", "--log /no/such/folder/panel.trace"}) {
    const ShellRun r = Shell(kSim + " " + args);
    EXPECT_EQ(r.status, 2) << args << ": " << r.out;
    EXPECT_NE(r.out.find("talvorn-panel-sim:"), std::string::npos) << r.out;
  }
}

TEST(PanelSimCli, FirstLineIsTheLinkAndCommandsAreConfirmed) {
  // mkdtemp fills in the XXXXXX in place, so the template must be a writable array.
  char name[] = "/tmp/panelsim-cli-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::string link = std::string(name) + "/ttyPANEL";
  const std::string dump = std::string(name) + "/out.mss";
  // The commands come in on stdin. The confirmation of tag must show programming mode, and status
  // prints the summary line. Once quit ends the run, the dump holds 8710 bytes, the .mss length.
  const ShellRun r = Shell("printf 'tag\\nmodel kestrin\\nstatus\\nquit\\n' | " + kSim +
                           " --link " + link + " --dump " + dump);
  EXPECT_EQ(r.status, 0) << r.out;
  // The link path is printed before anything else, so a caller can read one line to learn where to
  // connect.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), link);
  EXPECT_NE(r.out.find("mode programming"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("model kestrin mode programming plugged yes"), std::string::npos) << r.out;
  EXPECT_EQ(std::filesystem::file_size(dump), 8710u);
  // symlink_status does not follow the link, so even a dangling link would still count as present.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
  std::filesystem::remove_all(name);
}

// What a test on another system (the Windows program under wine) reads and
// resets through the commands: the bytes received and the counters, each
// answered on one line; clear forgets the bytes, reset the whole panel.
TEST(PanelSimCli, ATestOnAnotherSystemReadsAndResetsThePanel) {
  char name[] = "/tmp/panelsim-cli-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::string dir = name, link = dir + "/ttyPANEL";
  const std::string commands =
      "{ sleep 0.5; printf xyz > " + link + "; sleep 0.3; printf 'counters\\nreceived " + dir +
      "/first\\nclear\\nreceived " + dir + "/second\\nsilent on\\nreset\\ncounters\\nquit\\n'; }";
  const ShellRun r = Shell(commands + " | " + kSim + " --link " + link);
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<std::string> lines;
  std::istringstream out(r.out);
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  // There is one line for the link plus one answer for each of the seven commands before quit,
  // which prints nothing.
  ASSERT_EQ(lines.size(), 8u) << r.out;
  EXPECT_NE(lines[1].find(" skipped-bytes 3 "), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find(" bytes-received 3 "), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2], "received 3");
  EXPECT_EQ(std::filesystem::file_size(dir + "/first"), 3u);
  EXPECT_EQ(lines[3], "cleared");
  EXPECT_EQ(lines[4], "received 0");
  EXPECT_EQ(lines[5], "silent on");
  EXPECT_EQ(lines[6].rfind("reset /dev/pts/", 0), 0u) << lines[6];
  // After reset every counter is zero except plugs, which counts the plug that reset just made.
  EXPECT_EQ(lines[7],
            "counters polls 0 reads 0 writes 0 blocks 0 blocks-stored 0 blocks-refused 0 "
            "skipped-bytes 0 statuses-sent 0 lines-sent 0 acks-sent 0 ends-sent 0 "
            "reads-completed 0 writes-completed 0 port-writes 0 bytes-sent 0 bytes-received 0 "
            "plugs 1");
  std::filesystem::remove_all(name);
}

}  // namespace
