// How long the history takes with 10,000 entries: the file read and parsed,
// grouped by building, and shown as talvorn-mss history shows it; and what one
// appended entry costs (a write and a flush to the disk). Prints figures only.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/mss/history_report.h"
#include "transfer/history.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// 10,000 transfers over 300 buildings, of every kind and outcome.
HistoryEntry Entry(int i) {
  HistoryEntry e;
  e.time = "2026-12-17T20:36:29+02:00";
  e.command = static_cast<HistoryCommand>(i % 5);
  // Two of every three entries come from the window program and every third from the tool; for
  // example, i = 3 gives TOOL.
  e.program = i % 3 ? HistoryProgram::WINDOW : HistoryProgram::TOOL;
  // Only indices divisible by 7 (0, 7, 14, …) use the Kestrin model.
  e.model = i % 7 ? MODEL_MORVANE : MODEL_KESTRIN;
  // i % 300 repeats the same 300 addresses and files, so each appears 33 or 34 times (10,000 = 300
  // × 33 + 100).
  e.address = "Str. Lalelor " + std::to_string(i % 300);
  e.file = "/home/ion/Documente/blocuri/bloc_" + std::to_string(i % 300) + ".mss";
  e.backup = "/home/ion/.local/share/talvorn/backups/2026-12-17_20-36-00_Morvane_Str-Lalelor-" +
             std::to_string(i % 300) + ".mss";
  e.outcome = static_cast<HistoryOutcome>(i % 3);
  // Only entries that did not complete get a phase and a line count, and the count stays within
  // 0..255.
  if (e.outcome != HistoryOutcome::COMPLETE) {
    e.phase = "write";
    e.lines = i % 256;
  }
  if (e.outcome == HistoryOutcome::FAILED) e.reason = "Comunicatia a esuat";
  return e;
}

}  // namespace

int main() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("talvorn-history-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "history.jsonl").string();
  {
    std::ofstream out(path, std::ios::binary);
    // The inner block closes the stream before file_size and the reads below, so they see every
    // written line.
    for (int i = 0; i < 10000; ++i) out << FormatHistoryLine(Entry(i));
  }
  std::printf("history of 10000 entries: %.0f KiB\n", std::filesystem::file_size(path) / 1024.0);

  constexpr int kRuns = 20;
  std::vector<double> read, grouped, shown;
  // The processor time too: on a machine shared with other builds the wall
  // clock counts their turns as well.
  const std::clock_t cpu_start = std::clock();
  for (int run = 0; run < kRuns; ++run) {
    const Clock::time_point start = Clock::now();
    std::string error;
    const History history = ReadHistoryFile(path, &error);
    // The timestamps follow one another, so the three intervals share their ends and leave no gap
    // between stages.
    const Clock::time_point parsed = Clock::now();
    const std::vector<BuildingHistory> groups = GroupByBuilding(history.entries);
    const Clock::time_point grouped_at = Clock::now();
    const std::string text = HistoryText(history);
    const Clock::time_point shown_at = Clock::now();
    // The results are checked only after the stopwatches stop, so the check is not counted. Any
    // error text or a wrong count ends the run before any figures print.
    if (history.entries.size() != 10000 || groups.empty() || text.empty() || !error.empty()) {
      std::fprintf(stderr, "unexpected history: %zu entries %s\n", history.entries.size(),
                   error.c_str());
      return 1;
    }
    read.push_back(Milliseconds(parsed - start));
    grouped.push_back(Milliseconds(grouped_at - parsed));
    shown.push_back(Milliseconds(shown_at - grouped_at));
  }
  // The vector is taken by value and sorted. For 20 runs this picks index 10, the upper of the two
  // middle values.
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf(
      "read and parse: %.2f ms, group by building: %.2f ms, text of talvorn-mss history: "
      "%.2f ms (median of %d); processor time of all three: %.2f ms a run\n",
      median(read), median(grouped), median(shown), kRuns,
      1000.0 * static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC / kRuns);

  constexpr int kAppends = 50;
  std::vector<double> appends;
  // Entries 0..49 are added only after the read loop, so the read figures always cover exactly
  // 10,000 lines.
  for (int i = 0; i < kAppends; ++i) {
    const Clock::time_point start = Clock::now();
    // A non-empty result from AppendHistoryLine counts as a failure and ends the program with
    // status 1.
    if (!AppendHistoryLine(path, Entry(i)).empty()) return 1;
    appends.push_back(Milliseconds(Clock::now() - start));
  }
  std::printf("one entry appended and flushed to the disk: %.2f ms (median of %d)\n",
              median(appends), kAppends);
  std::filesystem::remove_all(folder);
  return 0;
}
