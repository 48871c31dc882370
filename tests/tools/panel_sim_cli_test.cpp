// talvorn-panel-sim as a program: help, refused arguments, and its first line.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct ShellRun {
  int status;
  std::string out;
};

// Runs a shell command line, with stdout and stderr together.
ShellRun Shell(const std::string& command) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  std::string out;
  char buffer[512];
  while (pipe && fgets(buffer, sizeof buffer, pipe)) out += buffer;
  const int status = pipe ? pclose(pipe) : -1;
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
  for (const char* args : {"--bogus", "--model panel", "--slow", "--stop-after x",
                           "--memory /no/such/file", "--log /no/such/folder/panel.trace"}) {
    const ShellRun r = Shell(kSim + " " + args);
    EXPECT_EQ(r.status, 2) << args << ": " << r.out;
    EXPECT_NE(r.out.find("talvorn-panel-sim:"), std::string::npos) << r.out;
  }
}

TEST(PanelSimCli, FirstLineIsTheLinkAndCommandsAreConfirmed) {
  char name[] = "/tmp/panelsim-cli-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::string link = std::string(name) + "/ttyPANEL";
  const std::string dump = std::string(name) + "/out.mss";
  const ShellRun r = Shell("printf 'tag\\nmodel kestrin\\nstatus\\nquit\\n' | " + kSim +
                           " --link " + link + " --dump " + dump);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), link);
  EXPECT_NE(r.out.find("mode programming"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("model kestrin mode programming plugged yes"), std::string::npos) << r.out;
  EXPECT_EQ(std::filesystem::file_size(dump), 8710u);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
  std::filesystem::remove_all(name);
}

}  // namespace
