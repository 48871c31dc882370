// The backups' names and the history of transfers: the rules as tables, and
// the file itself in a temporary folder, two processes appending at once.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "transfer/backup_name.h"
#include "transfer/history.h"

namespace {

// Tests the backup naming and the transfer history. BackupFileName builds a name from the time,
// model, building address, partial flag and copy number, BackupTimeText reads the time back out of
// such a name, and AddressLineOf takes the building's line from a panel image. Each history entry
// is formatted as one JSON line, parsed back field for field or rejected with a reason, grouped by
// building and model, and scanned for a write cut short. The file tests append to a real file in a
// temporary folder, one of them from two processes at once, and check that every line stays whole.
// At takes a calendar month counting from 1.
std::tm At(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(BackupName, NamesTheBuildingAfterDateTimeAndModel) {
  const std::tm t = At(2026, 12, 17, 20, 36, 29);
  struct Case {
    const char* address;
    PanelModel model = MODEL_MORVANE;
    bool partial = false;
    int copy = 1;
    const char* name;
  };
  // Runs of spaces, dots, slashes, characters either file system refuses, control bytes, symbols
  // such as × and bytes that are not valid UTF-8 all collapse to one hyphen and are trimmed from
  // both ends. An address left empty adds no part. Letters with diacritics are kept. The
  // underscore is dropped, because it separates the fields.
  const Case cases[] = {
      {.address = "Str. Lalelor 7", .name = "2026-12-17_20-36-29_Morvane_Str-Lalelor-7.mss"},
      {.address = "", .name = "2026-12-17_20-36-29_Morvane.mss"},
      {.address = "  . / ", .name = "2026-12-17_20-36-29_Morvane.mss"},
      {.address = "",
       .model = MODEL_KESTRIN,
       .copy = 2,
       .name = "2026-12-17_20-36-29_Kestrin_2.mss"},
      // diacritics kept, both the panel's cedilla forms and the comma-below ones
      {.address = "Bd. Ştefan cel Mare 12",
       .name = "2026-12-17_20-36-29_Morvane_Bd-Ştefan-cel-Mare-12.mss"},
      {.address = "Aleea Ţesătorilor", .name = "2026-12-17_20-36-29_Morvane_Aleea-Ţesătorilor.mss"},
      {.address = "Șoseaua Îngustă", .name = "2026-12-17_20-36-29_Morvane_Șoseaua-Îngustă.mss"},
      // what either system refuses in a name, and the field separator
      {.address = "Bl.3/A sc\\B:ap*?\"<>|_x",
       .name = "2026-12-17_20-36-29_Morvane_Bl-3-A-sc-B-ap-x.mss"},
      {.address = "..Bloc 5..", .name = "2026-12-17_20-36-29_Morvane_Bloc-5.mss"},
      {.address = "Nr 3×4 ÷ \x01\t", .name = "2026-12-17_20-36-29_Morvane_Nr-3-4.mss"},
      {.address = "bad\xff\xfe utf8", .name = "2026-12-17_20-36-29_Morvane_bad-utf8.mss"},
      {.address = "Str. Lalelor 7",
       .partial = true,
       .name = "2026-12-17_20-36-29_Morvane_Str-Lalelor-7_partial.mss"},
      {.address = "Str. Lalelor 7",
       .partial = true,
       .copy = 3,
       .name = "2026-12-17_20-36-29_Morvane_Str-Lalelor-7_partial_3.mss"},
      {.address = "", .partial = true, .name = "2026-12-17_20-36-29_Morvane_partial.mss"},
  };
  // partial adds "_partial" after the address. Copy 1 adds nothing, and higher copy numbers come
  // last.
  for (const Case& c : cases)
    EXPECT_EQ(BackupFileName(t, c.model, c.address, c.partial, c.copy), c.name) << c.address;
  // The name without a building is today's.
  EXPECT_EQ(BackupFileName(t, MODEL_MORVANE, 2), "2026-12-17_20-36-29_Morvane_2.mss");
}

// The name must start with the exact date and time pattern, with digits in every place. What
// follows the time, whether a model, an address or nothing, doesn't matter. Anything else,
// including an empty name, a one-digit day or a space in place of the underscore, gives an empty
// string.
TEST(BackupName, TimeIsReadBackFromTheName) {
  EXPECT_EQ(BackupTimeText("2026-12-17_20-36-29_Morvane_Str-Lalelor-7_partial_2.mss"),
            "2026-12-17 20:36:29");
  EXPECT_EQ(BackupTimeText("2026-12-17_20-36-29.mss"), "2026-12-17 20:36:29");
  for (const char* other : {"bloc.mss", "2026-12-17 20-36-29_Morvane.mss", "2026-12-1_20-36-29_x",
                            "20a6-12-17_20-36-29_Morvane.mss", ""})
    EXPECT_EQ(BackupTimeText(other), "") << other;
}

// Fills the address text with spaces and then copies the raw bytes over its start. Short inputs
// therefore end in blanks, and panel character codes can be placed as they are.
PanelImage WithAddress(const std::string& bytes) {
  PanelImage image;
  AddressText text;
  text.fill(0x20);
  std::copy(bytes.begin(), bytes.end(), text.begin());
  WriteAddressText(image, text);
  return image;
}

// Only the first row counts, trimmed of spaces. In the first case two spaces and 14 characters
// fill the row's 16 cells, and the blank-row case puts its text from cell 17 on. 0x00 shows as a
// space. A byte from the panel's own character set comes out as UTF-8. Erased memory gives "", and
// MODEL_KESTRIN always gives "".
TEST(BackupName, AddressLineIsTheTextsFirstRowAsThePanelShowsIt) {
  struct Case {
    const char* what;
    PanelImage image;
    PanelModel model = MODEL_MORVANE;
    const char* line;
  };
  const Case cases[] = {
      {"first row only", WithAddress("  Str. Lalelor 7 Bloc A  sc. 2"), MODEL_MORVANE,
       "Str. Lalelor 7"},
      {"the panel's set as UTF-8",
       WithAddress("\xAA"
                   "tefan cel Mare"),
       MODEL_MORVANE, "Ştefan cel Mare"},
      {"0x00 a blank cell",
       WithAddress(std::string("Bloc\0\0"
                               "5",
                               7)),
       MODEL_MORVANE, "Bloc  5"},
      {"erased memory", PanelImage(), MODEL_MORVANE, ""},
      {"blank first row", WithAddress("                Bloc A"), MODEL_MORVANE, ""},
      {"a Kestrin shows no text", WithAddress("Str. Lalelor 7"), MODEL_KESTRIN, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(AddressLineOf(c.model, c.image), c.line) << c.what;
}

// Builds an entry with a fixed time text and defaults to a send on MODEL_MORVANE. A later test
// relies on every entry sharing one time, so that vector position alone decides which entry is
// newer.
HistoryEntry Sent(std::string address, HistoryOutcome outcome, std::string phase = "",
                  int lines = -1, HistoryCommand command = HistoryCommand::SEND,
                  PanelModel model = MODEL_MORVANE) {
  HistoryEntry e;
  e.time = "2026-12-17T20:36:29+02:00";
  e.command = command;
  e.model = model;
  e.address = std::move(address);
  e.outcome = outcome;
  e.phase = std::move(phase);
  e.lines = lines;
  return e;
}

// The key order and spelling are fixed. A reason that was never set is written as null, and
// partial and verified as false.
TEST(HistoryLine, IsOneJsonObjectThatScriptsRead) {
  HistoryEntry e = Sent("Str. Lalelor 7", HistoryOutcome::STOPPED, "write", 120);
  e.program = HistoryProgram::TOOL;
  e.file = "/home/ion/bloc.mss";
  e.backup = "/home/ion/.local/share/talvorn/backups/2026-12-17_20-36-00_Morvane_Str-Lalelor-7.mss";
  EXPECT_EQ(FormatHistoryLine(e),
            "{\"time\":\"2026-12-17T20:36:29+02:00\",\"command\":\"send\",\"program\":\"tool\","
            "\"model\":\"Morvane\",\"address\":\"Str. Lalelor 7\",\"file\":\"/home/ion/bloc.mss\","
            "\"backup\":\"/home/ion/.local/share/talvorn/backups/"
            "2026-12-17_20-36-00_Morvane_Str-Lalelor-7.mss\",\"partial\":false,"
            "\"outcome\":\"stopped\",\"verified\":false,\"phase\":\"write\",\"lines\":120,"
            "\"reason\":null}\n");
}

// Each entry must format to exactly one line with its only newline at the end. This holds even
// with a reason containing a newline, a tab, a control byte and a four-byte UTF-8 character, and
// an address with quotes and a backslash. Parsing the line and formatting it again must give the
// same text.
TEST(HistoryLine, EveryEntryReadsBackAsWritten) {
  std::vector<HistoryEntry> entries;
  entries.push_back(
      Sent("", HistoryOutcome::COMPLETE, "", -1, HistoryCommand::READ, MODEL_KESTRIN));
  entries.push_back(Sent("Ştefan \"cel\" Mare\\", HistoryOutcome::COMPLETE, "", -1,
                         HistoryCommand::CONFIRMED_READ));
  entries.back().verified = true;
  entries.push_back(Sent("x", HistoryOutcome::FAILED, "verify", -1, HistoryCommand::RESTORE));
  entries.back().reason = "line 18 differs\nsecond line\ttab \x01 \xF0\x9F\x94\x91";
  entries.back().backup = "C:\\Users\\Ion\\b.mss";
  entries.back().partial = true;
  entries.push_back(Sent("Bl. 3", HistoryOutcome::STOPPED, "write", 0, HistoryCommand::ERASE));
  entries.push_back(Sent("", HistoryOutcome::FAILED, "backup", -1));
  entries.back().file = "/home/ion/caf\xE9.mss";  // not UTF-8: a Latin-1 name on Linux
  for (const HistoryEntry& e : entries) {
    const std::string line = FormatHistoryLine(e);
    ASSERT_EQ(line.find('\n'), line.size() - 1) << line;
    const ParsedLine parsed = ParseHistoryLine(line.substr(0, line.size() - 1));
    ASSERT_TRUE(parsed.entry) << parsed.damage << "\n" << line;
    // A file name that is not valid UTF-8 can't round-trip: its byte 0xE9 comes back as the
    // two-byte UTF-8 form, so only that field is compared.
    if (e.file.find('\xE9') != std::string::npos)
      EXPECT_EQ(parsed.entry->file, "/home/ion/caf\xC3\xA9.mss");  // named, not lost
    else
      EXPECT_EQ(FormatHistoryLine(*parsed.entry), line);  // every field, as written
  }
}

TEST(HistoryLine, DamagedLinesSayWhy) {
  const std::string good = FormatHistoryLine(Sent("Bloc 5", HistoryOutcome::COMPLETE));
  struct Case {
    std::string line;
    const char* why;
  };
  // Each line must give no entry and a damage text containing the reason. The cases are a cut
  // line, a non-object, an unknown command word, a missing program or time, lines given as a
  // string or as 300, verified given as 1, a repeated key, a second object after the first, and a
  // lone surrogate escape.
  const Case cases[] = {
      {good.substr(0, 60), "cut or malformed"},
      {"Bloc 5 trimis", "not a JSON object"},
      {"{\"time\":\"t\",\"command\":\"copy\",\"program\":\"tool\",\"outcome\":\"complete\"}",
       "\"command\" is none of the known words"},
      {"{\"time\":\"t\",\"command\":\"send\",\"outcome\":\"complete\"}", "no \"program\""},
      {"{\"command\":\"send\",\"program\":\"tool\",\"outcome\":\"complete\"}", "no \"time\""},
      {"{\"time\":\"t\",\"command\":\"send\",\"program\":\"tool\",\"outcome\":\"complete\","
       "\"lines\":\"120\"}",
       "\"lines\" is not a count"},
      {"{\"time\":\"t\",\"command\":\"send\",\"program\":\"tool\",\"outcome\":\"complete\","
       "\"lines\":300}",
       "\"lines\" is not a count"},
      {"{\"time\":\"t\",\"command\":\"send\",\"program\":\"tool\",\"outcome\":\"complete\","
       "\"verified\":1}",
       "\"verified\" is not true or false"},
      {"{\"time\":\"t\",\"time\":\"u\",\"command\":\"send\",\"program\":\"tool\",\"outcome\":"
       "\"done\"}",
       "given twice"},
      {good.substr(0, good.size() - 1) + good.substr(0, good.size() - 1), "text after the object"},
      {"{\"time\":\"t\\ud800\",\"command\":\"send\",\"program\":\"tool\",\"outcome\":\"done\"}",
       "cut or malformed"},
  };
  for (const Case& c : cases) {
    const ParsedLine parsed = ParseHistoryLine(c.line);
    EXPECT_FALSE(parsed.entry) << c.line;
    EXPECT_NE(parsed.damage.find(c.why), std::string::npos) << parsed.damage << "\n" << c.line;
  }
  // A later version's fields, of any shape, are passed over.
  const ParsedLine later = ParseHistoryLine(
      "{\"time\":\"t\",\"command\":\"erase\",\"program\":\"window\",\"outcome\":\"complete\","
      "\"operator\":{\"name\":\"Ion\",\"ids\":[1,2.5e3,{\"x\":null}]},\"serial\":-12}");
  // Unknown keys are skipped whatever their value: an object, an array or a negative number.
  ASSERT_TRUE(later.entry) << later.damage;
  EXPECT_EQ(later.entry->command, HistoryCommand::ERASE);
}

TEST(History, ADamagedLineIsNamedAndTheLinesAfterItStillCount) {
  const std::string a = FormatHistoryLine(Sent("A", HistoryOutcome::COMPLETE));
  const std::string b = FormatHistoryLine(Sent("B", HistoryOutcome::COMPLETE));
  const History h = ParseHistory(a + a.substr(0, 30) + "\n\n" + "garbage\r\n" + b + b.substr(0, 9));
  ASSERT_EQ(h.entries.size(), 2u);
  EXPECT_EQ(h.entries[0].address, "A");
  EXPECT_EQ(h.entries[1].address, "B");
  ASSERT_EQ(h.damaged.size(), 3u);  // the blank line 3 is no damage
  EXPECT_EQ(h.damaged[0].number, 2);
  EXPECT_EQ(h.damaged[1].number, 4);
  EXPECT_EQ(h.damaged[2].number, 6);
}

TEST(History, GroupedByBuildingNewestFirst) {
  std::vector<HistoryEntry> entries = {
      Sent("Bloc A", HistoryOutcome::COMPLETE),                                               // 0
      Sent("Bloc B", HistoryOutcome::FAILED, "write", 3),                                     // 1
      Sent("Bloc A", HistoryOutcome::STOPPED, "write", 120),                                  // 2
      Sent("", HistoryOutcome::COMPLETE, "", -1, HistoryCommand::READ, MODEL_KESTRIN),        // 3
      Sent("Bloc A", HistoryOutcome::COMPLETE, "", -1, HistoryCommand::READ, MODEL_KESTRIN),  // 4
      Sent("Bloc B", HistoryOutcome::COMPLETE),                                               // 5
  };
  // The expected groups are ordered by their newest entry, with entries newest first inside each
  // group. Since every time is the same, newer means later in the vector: Bloc B (5, 1), then the
  // two MODEL_KESTRIN groups (4 and 3), then Bloc A on MODEL_MORVANE (2, 0).
  const std::vector<BuildingHistory> groups = GroupByBuilding(entries);
  ASSERT_EQ(groups.size(), 4u);
  // Groups hold pointers into entries, so the pointer difference gives the index, and entries must
  // outlive groups.
  const auto at = [&](const HistoryEntry* e) { return e - entries.data(); };
  EXPECT_EQ(groups[0].address, "Bloc B");
  ASSERT_EQ(groups[0].entries.size(), 2u);
  EXPECT_EQ(at(groups[0].entries[0]), 5);
  EXPECT_EQ(at(groups[0].entries[1]), 1);
  // The same text on a panel of the other model is another panel.
  EXPECT_EQ(groups[1].address, "Bloc A");
  EXPECT_EQ(groups[1].model, MODEL_KESTRIN);
  EXPECT_EQ(groups[2].model, MODEL_KESTRIN);
  EXPECT_EQ(groups[2].address, "");
  EXPECT_EQ(groups[3].address, "Bloc A");
  ASSERT_EQ(groups[3].entries.size(), 2u);
  EXPECT_EQ(at(groups[3].entries[0]), 2);
  EXPECT_EQ(at(groups[3].entries[1]), 0);
}

TEST(History, APanelIsLeftIncompleteByAWriteCutInsideItsWrite) {
  using O = HistoryOutcome;
  using C = HistoryCommand;
  struct Case {
    const char* what;
    std::vector<HistoryEntry> entries;
    const char* address;
    bool partial;
  };
  // From the rows, only entries for the given model and address count. A send or restore stopped
  // or failed in its write leaves the panel incomplete, and a later complete send mends it. A
  // later read does not mend it, nor does a send that failed at its backup, and a failed verify
  // leaves it whole. A cut erase marks the blank-address panel incomplete, not the building's; a
  // later complete erase mends it.
  const Case cases[] = {
      {"no history", {}, "Bloc A", false},
      {"send stopped at line 120", {Sent("Bloc A", O::STOPPED, "write", 120)}, "Bloc A", true},
      {"send failed in its write", {Sent("Bloc A", O::FAILED, "write", 0)}, "Bloc A", true},
      {"another building's cut send", {Sent("Bloc B", O::STOPPED, "write", 120)}, "Bloc A", false},
      {"another model's cut send",
       {Sent("Bloc A", O::STOPPED, "write", 9, C::SEND, MODEL_KESTRIN)},
       "Bloc A",
       false},
      {"mended by a later complete send",
       {Sent("Bloc A", O::STOPPED, "write", 120), Sent("Bloc A", O::COMPLETE)},
       "Bloc A",
       false},
      {"a later read does not mend it",
       {Sent("Bloc A", O::STOPPED, "write", 120), Sent("Bloc A", O::COMPLETE, "", -1, C::READ)},
       "Bloc A",
       true},
      {"nor a later send that failed before writing",
       {Sent("Bloc A", O::STOPPED, "write", 120), Sent("Bloc A", O::FAILED, "backup")},
       "Bloc A",
       true},
      {"a read-back that differs: the write was whole",
       {Sent("Bloc A", O::FAILED, "verify")},
       "Bloc A",
       false},
      {"a restore stopped in its write",
       {Sent("Bloc A", O::STOPPED, "write", 40, C::RESTORE)},
       "Bloc A",
       true},
      {"an erase cut short: the panel shows no address",
       {Sent("Bloc A", O::STOPPED, "write", 2, C::ERASE)},
       "",
       true},
      {"an erase cut short is not the building's any more",
       {Sent("Bloc A", O::STOPPED, "write", 2, C::ERASE)},
       "Bloc A",
       false},
      {"a whole erase leaves a blank panel whole",
       {Sent("Bloc A", O::STOPPED, "write", 2, C::ERASE),
        Sent("Bloc A", O::COMPLETE, "", -1, C::ERASE)},
       "",
       false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PanelLeftIncomplete(c.entries, MODEL_MORVANE, c.address), c.partial) << c.what;
}

TEST(History, TimeIsLocalWithItsOffset) {
  const std::string text = HistoryTimeText(1797532589);  // 2026-12-17 18:36:29 UTC
  // 19 date and time characters plus a six-character offset make 25, with 'T' at index 10 and the
  // offset's sign at index 19.
  ASSERT_EQ(text.size(), 25u) << text;
  EXPECT_EQ(text[10], 'T');
  EXPECT_TRUE(text[19] == '+' || text[19] == '-') << text;
  std::tm local{};
  const std::time_t t = 1797532589;
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  char expected[32];
  std::strftime(expected, sizeof expected, "%Y-%m-%dT%H:%M:%S", &local);
  // Only the local date and time part is compared, because the offset depends on the machine's
  // time zone.
  EXPECT_EQ(text.substr(0, 19), expected);
}

std::string ReadAll(const std::string& path) {
  // Read in binary, so the final newline is compared exactly as written.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(HistoryFile, AppendsLinesAndReadsThemBack) {
  TempFolder folder;
  const std::string path = folder.filePath("history.jsonl");
  std::string error;
  // A file that doesn't exist yet gives no entries and leaves error empty.
  EXPECT_TRUE(ReadHistoryFile(path, &error).entries.empty());
  EXPECT_EQ(error, "");  // no history yet is no failure
  ASSERT_EQ(AppendHistoryLine(path, Sent("Bloc A", HistoryOutcome::COMPLETE)), "");
  // A line cut by another writer: the next entry still stands on its own line.
  { std::ofstream(path, std::ios::app) << "{\"time\":\"2026-12-17T"; }
  ASSERT_EQ(AppendHistoryLine(path, Sent("Bloc B", HistoryOutcome::COMPLETE)), "");
  const History h = ReadHistoryFile(path, &error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(h.entries.size(), 2u);
  EXPECT_EQ(h.entries[1].address, "Bloc B");
  ASSERT_EQ(h.damaged.size(), 1u);
  EXPECT_EQ(h.damaged[0].number, 2);
#ifndef _WIN32
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // the addresses and files are the user's
#endif

  // When the folder doesn't exist, the append returns a non-empty error text.
  EXPECT_NE(AppendHistoryLine(folder.filePath("no/such/history.jsonl"),
                              Sent("Bloc A", HistoryOutcome::COMPLETE)),
            "");
  ReadHistoryFile(folder.path(), &error);  // a folder in the file's place
  EXPECT_NE(error, "");
}

// 400 entries per process, with reasons of 200 to 599 bytes. Every line has its own length, so a
// mixed or torn line shows up as a damaged line or a wrong length.
constexpr int kEach = 400;

// One of the two programs: kEach entries of its building, of many lengths.
bool AppendMany(const std::string& path, const std::string& address) {
  for (int i = 0; i < kEach; ++i) {
    // i % 256 keeps lines within what the parser accepts, which rejects 300.
    HistoryEntry e = Sent(address, HistoryOutcome::FAILED, "write", i % 256);
    e.reason = std::string(200 + i, 'x');
    if (!AppendHistoryLine(path, e).empty()) return false;
  }
  return true;
}

#ifdef _WIN32
// The other program on Windows: this test program started again to run this
// case alone, which appends and ends; skipped when the test program runs it.
TEST(HistoryFile, AppenderOfTheOtherProcess) {
  const char* path = std::getenv("TALVORN_HISTORY_APPEND");
  const char* address = std::getenv("TALVORN_HISTORY_ADDRESS");
  // Without both variables this is the ordinary test run, not a child started by the two-process
  // test.
  if (!path || !address) GTEST_SKIP() << "run by TwoProcessesAppendingAtOnceNeverMixLines";
  ASSERT_TRUE(AppendMany(path, address));
}

// Starts the appender with the file and the building in its environment.
HANDLE StartAppender(const std::string& path, const std::string& address) {
  // Set before CreateProcessW, whose null environment argument makes the child inherit the
  // parent's variables. They are removed again afterwards so that they don't linger in this
  // process.
  SetEnvironmentVariableA("TALVORN_HISTORY_APPEND", path.c_str());
  SetEnvironmentVariableA("TALVORN_HISTORY_ADDRESS", address.c_str());
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command =
      L"\"" + std::wstring(self) + L"\" --gtest_filter=HistoryFile.AppenderOfTheOtherProcess";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into its command-line buffer, hence the mutable data() of a local
  // string.
  const BOOL started = CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, &startup, &process);
  SetEnvironmentVariableA("TALVORN_HISTORY_APPEND", nullptr);
  SetEnvironmentVariableA("TALVORN_HISTORY_ADDRESS", nullptr);
  if (!started) return nullptr;
  // The thread handle isn't needed. The process handle is returned so the caller can wait for the
  // child and read its exit code.
  CloseHandle(process.hThread);
  return process.hProcess;
}
#endif

TEST(HistoryFile, TwoProcessesAppendingAtOnceNeverMixLines) {
  TempFolder folder;
  const std::string path = folder.filePath("history.jsonl");
#ifdef _WIN32
  std::vector<HANDLE> children;
  for (const char* address : {"Bloc A", "Bloc B"}) {
    children.push_back(StartAppender(path, address));
    ASSERT_NE(children.back(), nullptr);
  }
  for (HANDLE child : children) {
    WaitForSingleObject(child, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(child, &status);
    EXPECT_EQ(status, 0u);
    CloseHandle(child);
  }
#else
  std::vector<pid_t> children;
  for (const char* address : {"Bloc A", "Bloc B"}) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child leaves with _exit, so it doesn't run the parent's atexit handlers or flush the
    // parent's copied output buffers.
    if (pid == 0) _exit(AppendMany(path, address) ? 0 : 1);
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
#endif
  std::string error;
  const History h = ReadHistoryFile(path, &error);
  EXPECT_EQ(error, "");
  // gtest builds the message only when the check fails, so front() is called only on a non-empty
  // list.
  EXPECT_TRUE(h.damaged.empty()) << h.damaged.front().why;
  ASSERT_EQ(h.entries.size(), 2u * kEach);
  int next[2] = {0, 0};  // each program's lines in its own order
  for (const HistoryEntry& e : h.entries) {
    // The bool gives index 0 for Bloc A and 1 for Bloc B.
    int& n = next[e.address == "Bloc B"];
    // Each process's entries must appear in its own order, so its n-th line has a reason of 200 +
    // n bytes.
    EXPECT_EQ(e.reason.size(), 200u + n);
    ++n;
  }
  EXPECT_EQ(next[0], kEach);
  EXPECT_EQ(next[1], kEach);
  // The file ends with a newline, so the last append finished its line.
  EXPECT_EQ(ReadAll(path).back(), '\n');
}

}  // namespace
