// talvorn-mss as a program: exit statuses, and results on stdout with
// messages on stderr.

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/tools/mss_fixture.h"

namespace mss_test {
namespace {

// Path of the program under test, taken from the TALVORN_MSS macro.
const std::string kTool = TALVORN_MSS;

class MssCli : public MssFolder {
 protected:
  // Runs the program in the test's folder with stdout and stderr kept apart.
  ToolRun Program(const std::string& arguments) {
    const std::string err_file = Path("stderr.txt");
    // The line goes through the shell unquoted, so the shell splits `arguments` and may apply
    // redirections in them, as the >/dev/full case does. Stderr goes to a file in the test's
    // folder, while stdout is read from the pipe until end of file.
    FILE* pipe = popen(
        ("cd " + dir_.string() + " && " + kTool + " " + arguments + " 2>" + err_file).c_str(), "r");
    std::string out;
    char buffer[512];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) out += buffer;
    // pclose waits for the program and returns its wait status. A failed popen, or a program that
    // did not end through exit, yields -1, which no case expects.
    const int status = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, ReadBytes("stderr.txt")};
  }
};

TEST_F(MssCli, ExitStatusesAndStreams) {
  // A write to the full device fails with ENOSPC; a regular file there would take it.
  ASSERT_TRUE(fs::is_character_file("/dev/full")) << "/dev/full is not the system's full device";
  Fields dup;
  dup.codes = {9, 9};
  const std::string good = WriteMss("good.mss", MODEL_MORVANE, EditorImage());
  const std::string bad = WriteMss("bad.mss", MODEL_MORVANE, EditorImage(dup));
  // Text that is no database, for the status-2 read failures.
  const std::string broken = WriteBytes("broken.mss", "not a database");
  // A file name starting with a dash; the program can reach it only after "--".
  WriteMss("-dashed.mss", MODEL_MORVANE, EditorImage());
  // `status` is the expected exit code; in these cases 0 means nothing found, 1 means findings or
  // differences, and 2 means usage or read errors. `out` says whether stdout must hold anything.
  // An empty err_part means stderr must stay empty; otherwise stderr must contain err_part.
  const struct {
    std::string arguments;
    int status;
    bool out;
    std::string err_part;
  } cases[] = {
      {"--help", 0, true, ""},
      {"show --help", 0, true, ""},
      {"show " + good, 0, true, ""},
      {"check " + good, 0, true, ""},
      {"check " + bad, 1, true, ""},
      {"diff " + good + " " + good, 0, true, ""},
      {"diff " + good + " " + bad, 1, true, ""},
      {"show " + broken, 2, false, "talvorn-mss: " + broken + ": Fisierul selectat"},
      {"", 2, false, "usage:"},
      {"shwo " + good, 2, false, "unknown command shwo"},
      {"show " + good + " --jsn", 2, false, "unknown option --jsn"},
      {"import " + good, 2, false, "import needs --residents or --codes"},
      {"export " + good + " --codes", 2, false, "--codes needs a file name"},
      {"import " + good + " --codes c.csv --json", 2, false, "--json goes with --dry-run"},
      {"--version", 0, true, ""},
      {"check --json -- -dashed.mss", 0, true, ""},
      {"export --codes=" + Path("c.csv") + " " + good, 0, true, ""},
      {"show --json=yes " + good, 2, false, "--json takes no value"},
      {"show " + good + " >/dev/full", 2, false,
       "talvorn-mss: standard output: No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun r = Program(c.arguments);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(!r.out.empty(), c.out) << r.out;
    if (c.err_part.empty())
      EXPECT_EQ(r.err, "");
    else
      EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
  }
  // The exact text, beyond the table's nonempty check.
  EXPECT_EQ(Program("--version").out, "talvorn-mss 1.0\n");
  // c.csv was written by the "export --codes=" case. Skipping its first three bytes leaves the
  // header "code" ended by CR LF.
  EXPECT_EQ(ReadBytes("c.csv").substr(3, 6), "code\r\n");
}

// Under --json a failure still prints one document on stdout, as the panel
// commands do, while stderr keeps the message.
TEST_F(MssCli, JsonFailuresPrintTheErrorDocument) {
  WriteMss("good.mss", MODEL_MORVANE, EditorImage());
  WriteBytes("broken.mss", "not a database");
  WriteBytes("bad.csv", "code\n1\n20000000\n");
  const struct {
    std::string arguments;
    std::string command;
    std::string error;
  } cases[] = {
      {"show --json missing.mss", "show", "missing.mss: No such file or directory"},
      {"check broken.mss --json", "check",
       "broken.mss: Fisierul selectat nu reprezinta o baza de date valida sau baza de date a fost "
       "compromisa"},
      {"diff --json good.mss missing.mss", "diff", "missing.mss: No such file or directory"},
      {"diff --json good.mss", "diff", "diff takes two files"},
      {"import good.mss --codes bad.csv --dry-run --json", "import",
       "bad.csv: line 3: code 20000000 is outside 0..16777215"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolRun r = Program(c.arguments);
    EXPECT_EQ(r.status, 2);
    // The document must begin with this prefix, up to the messages list, whose contents vary by
    // case.
    const std::string head = "{\"command\":\"" + c.command + "\",\"status\":2,\"error\":\"" +
                             c.error + "\",\"messages\":[";
    EXPECT_EQ(r.out.substr(0, head.size()), head);
    // The only newline is the last character, so stdout holds exactly one line of JSON.
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line";
    EXPECT_NE(r.err.find("talvorn-mss: " + c.error + "\n"), std::string::npos) << r.err;
  }
  // For the import case the whole document is fixed: the error, then the summary that nothing was
  // written.
  EXPECT_EQ(Program("import good.mss --codes bad.csv --dry-run --json").out,
            "{\"command\":\"import\",\"status\":2,\"error\":\"bad.csv: line 3: code 20000000 is "
            "outside 0..16777215\",\"messages\":[\"bad.csv: line 3: code 20000000 is outside "
            "0..16777215\",\"nothing imported, nothing written\"]}\n");
}

// The manual page covers what --help offers: every command it lists has its
// section, and so have --port and the panel commands' exit statuses.
TEST_F(MssCli, EveryCommandOfTheHelpIsInTheManualPage) {
  const ToolRun help = Program("--help");
  ASSERT_EQ(help.status, 0);
  std::ifstream page(MAN_PAGE_SOURCE);
  const std::string man{std::istreambuf_iterator<char>(page), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(man.empty()) << MAN_PAGE_SOURCE;
  std::istringstream lines(help.out);
  std::vector<std::string> commands;
  // Only lines that start with exactly two spaces followed by neither a space nor '(' are taken as
  // command lines.
  for (std::string line; std::getline(lines, line);) {
    // "  name ARGUMENTS ..." in the lists of commands; continuation lines stand further in.
    if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] == ' ' || line[2] == '(')
      continue;
    // The name runs to the next space. With no space, find returns npos, and substr then takes the
    // rest of the line.
    commands.push_back(line.substr(2, line.find(' ', 2) - 2));
  }
  EXPECT_EQ(commands,
            (std::vector<std::string>{"show", "check", "diff", "export", "import", "read", "send",
                                      "erase", "restore", "verify", "status", "history"}));
  // Each command needs a section heading "## name " at the start of a line of the manual page.
  for (const std::string& command : commands)
    EXPECT_NE(man.find("\n## " + command + " "), std::string::npos) << command;
  for (const char* part :
       {"*--port* _TTY_", "\n*1*\n", "\n*130*\n", "--no-backup", "--twice", "*--separator* _SEP_"})
    EXPECT_NE(man.find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace mss_test
