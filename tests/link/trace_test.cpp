// The traffic trace: the program's TALVORN_TRACE file and the simulator's
// log of the same exchanges, in one format, laid side by side.
#include <sys/stat.h>

#include <fstream>
#include <regex>

#include "tests/link/link_fixture.h"

namespace {

using Trace = LinkFixture;

// One parsed trace line: '>' or '<' for the direction, and the bytes as a run of " XX" groups,
// each with its leading space.
struct TraceEntry {
  char direction;
  std::string hex;
};

// Every line that does not match the format is reported as a test failure, yet the lines that do
// match are still returned; a file that does not exist yields no entries.
std::vector<TraceEntry> ReadTrace(const std::string& path) {
  // A time of day to the millisecond, a space, the direction, then one or more space-led
  // upper-case hex bytes; "12:00:00.000 > 1C" gives '>' and " 1C".
  static const std::regex kLine(R"(^\d\d:[0-5]\d:[0-5]\d\.\d{3} ([<>])((?: [0-9A-F]{2})+)$)");
  std::vector<TraceEntry> entries;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    EXPECT_TRUE(std::regex_match(line, m, kLine)) << "not a trace line: " << line;
    // On a failed match m is left empty, so this check skips the line instead of reading groups
    // that are not there.
    if (m.size() == 3) entries.push_back({m[1].str()[0], m[2].str()});
  }
  return entries;
}

// Everything that went one way, in order, as hex.
std::string Joined(const std::vector<TraceEntry>& entries, char direction) {
  // Joining keeps the " XX" spacing, so a message traced in pieces compares equal to the same
  // message traced in one line.
  std::string all;
  for (const TraceEntry& e : entries)
    if (e.direction == direction) all += e.hex;
  return all;
}

// Only the permission bits are kept, so a file's mode compares with 0600 without its file-type
// bits.
int Mode(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

TEST_F(Trace, BothSidesTraceTheSameBytesAndTheProgramsFileIsPrivate) {
  const std::string program = folder.filePath("talvorn.trace");
  const std::string panel = folder.filePath("panel.trace");
  ASSERT_TRUE(sim.SetLog(panel));
  setenv("TALVORN_TRACE", program.c_str(), 1);
  PlugAdapterIn();
  StartProgram();
  ASSERT_TRUE(WaitForStatus("Panou Bloc Morvane : in asteptare"));
  Tick();
  // Waits for two status replies sent by the simulator and for both to be in the program's trace:
  // a status is five " XX" groups of 3 characters, so two make 2 * 15 = 30.
  ASSERT_TRUE(WaitUntil([&] {
    return sim.Counters().panel.statuses_sent == 2 &&
           Joined(ReadTrace(program), '<').size() == 2 * 15;
  }));
  // Unset here so that later tests in this process start the program with no trace.
  unsetenv("TALVORN_TRACE");

  const std::vector<TraceEntry> ours = ReadTrace(program);
  ASSERT_FALSE(ours.empty());
  // The first thing traced is the program's poll, written before any reply arrives.
  EXPECT_EQ(ours.front().direction, '>');
  EXPECT_EQ(ours.front().hex, " 1C E3 3E 0D 0A");
  const std::string poll = " 1C E3 3E 0D 0A", status = " 1C F2 3F 0D 0A";
  EXPECT_EQ(Joined(ours, '>'), poll + poll);
  EXPECT_EQ(Joined(ours, '<'), status + status);
  // The simulator's log uses the program's direction sense: its '>' holds the polls and its '<'
  // the statuses, so both files must agree byte for byte.
  const std::vector<TraceEntry> theirs = ReadTrace(panel);
  EXPECT_EQ(Joined(theirs, '>'), poll + poll);
  EXPECT_EQ(Joined(theirs, '<'), status + status);
  EXPECT_EQ(Mode(program), 0600);
  EXPECT_EQ(Mode(panel), 0600);
}

TEST_F(Trace, ExistingFileIsAppendedToAndMadePrivateAndNoVariableMeansNoTrace) {
  const std::string path = folder.filePath("talvorn.trace");
  // An existing line with mode 0644: the program has to keep it as the first entry and narrow the
  // file's mode.
  std::ofstream(path) << "12:00:00.000 > 1C\n";
  chmod(path.c_str(), 0644);
  setenv("TALVORN_TRACE", path.c_str(), 1);
  PlugAdapterIn();
  StartProgram();
  ASSERT_TRUE(WaitForStatus("Panou Bloc Morvane : in asteptare"));
  // At least two lines written after the old one, so the program has traced both ways.
  ASSERT_TRUE(WaitUntil([&] { return ReadTrace(path).size() >= 3; }));
  EXPECT_EQ(Mode(path), 0600);
  EXPECT_EQ(ReadTrace(path).front().hex, " 1C");
  ShutDown();

  // A port opened without the variable writes nothing.
  unsetenv("TALVORN_TRACE");
  // Counted once the first run has ended, so any line the second run writes shows as growth.
  const std::size_t lines = ReadTrace(path).size();
  StartProgram();
  ASSERT_TRUE(WaitUntil([&] { return sim.Counters().panel.statuses_sent >= 2; }));
  // The tick forces one more exchange on the port opened without the variable, so an unchanged
  // line count shows that nothing was traced.
  Tick();
  ASSERT_TRUE(WaitUntil([&] { return sim.Counters().panel.statuses_sent >= 3; }));
  EXPECT_EQ(ReadTrace(path).size(), lines);
}

}  // namespace
