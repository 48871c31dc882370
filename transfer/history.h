#pragma once
// The history of transfers: what happened to which panel, kept by the main
// window and by talvorn-mss in one file per user beside the backups folder
// (history.jsonl in the program's data folder). One JSON object per line, one
// line per transfer, appended whole by a single write and flushed, so that two
// programs writing at once never mix their lines; a line that is not an entry
// (cut by a power loss, edited by hand) is named and skipped, and the lines
// after it still count. The README documents the fields for users' scripts.
//
// Rules (history.cpp, no system calls):
//   HistoryEntry / HistoryCommand / HistoryProgram / HistoryOutcome   an entry
//   HistoryTimeText       "2026-12-17T20:36:29+02:00": local time and its offset
//   FormatHistoryLine     an entry as its line, ending in a line feed
//   ParseHistoryLine      a line as an entry, or why it is none
//   ParseHistory          a whole file: its entries in order and its damaged lines
//   GroupByBuilding       the entries newest first, one group per panel's address
//   PanelLeftIncomplete   the history's last write to a panel showing that address was cut short
//   CommandName / ProgramName / OutcomeName / ModelWord   the words of the file
// The file (history_file_posix.cpp, history_file_windows.cpp):
//   HistoryFilePath       <data folder>/history.jsonl
//   BackupIsPartial       PanelLeftIncomplete of a backup's bytes, by the user's history
//   AppendHistoryLine     one entry appended: O_APPEND, or FILE_APPEND_DATA on Windows
//   ReadHistoryFile       the file read and parsed; a missing file is an empty history
//   RecordInHistory       an entry appended to the user's history (history_file.cpp)

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/messages.h"

enum class HistoryCommand { READ, CONFIRMED_READ, SEND, ERASE, RESTORE };
enum class HistoryProgram { WINDOW, TOOL };
enum class HistoryOutcome {
  COMPLETE,  // every phase done (verified says whether it was checked)
  STOPPED,   // the user stopped it ("Opreste", Ctrl+C, the window closed)
  FAILED,    // the panel stopped answering, a read lost its form, the read-back differs, ...
};

struct HistoryEntry {
  std::string time;  // HistoryTimeText
  HistoryCommand command = HistoryCommand::READ;
  HistoryProgram program = HistoryProgram::WINDOW;
  PanelModel model = MODEL_NONE;
  // The address line of the panel (AddressLineOf): for a read and an erase
  // the one read from the panel (the erase's backup), for a send and a
  // restore the one of the file sent, which is what the panel shows from its
  // first line written on. "" when there is none.
  std::string address;
  std::string file;      // the file sent (send, restore) or written (the tool's read); "" none
  std::string backup;    // the backup taken before a write; "" none
  bool partial = false;  // that backup is of a panel the history knew was left half written
  HistoryOutcome outcome = HistoryOutcome::COMPLETE;
  bool verified = false;  // read back and equal (send, restore), or confirmed by a second read
  // Where it stopped or failed: "backup", "read", "confirm", "write" or
  // "verify"; "" when complete.
  std::string phase;
  // Stopped or failed in the write: the lines the panel acknowledged, N (it
  // holds N or N+1 of the 256). -1 otherwise.
  int lines = -1;
  std::string reason;  // failed: why, in the program's words
};

const char* CommandName(HistoryCommand command);  // "read", "confirmed-read", "send", ...
const char* ProgramName(HistoryProgram program);  // "window", "tool"
const char* OutcomeName(HistoryOutcome outcome);  // "complete", "stopped", "failed"
const char* ModelWord(PanelModel model);          // "Kestrin", "Morvane", "" for none

// The moment `now` in local time with its offset from UTC.
std::string HistoryTimeText(std::time_t now);

// One line of JSON with every field, ending in "\n"; strings are UTF-8 with
// control characters escaped, so the line holds no line feed of its own.
std::string FormatHistoryLine(const HistoryEntry& entry);

struct ParsedLine {
  std::optional<HistoryEntry> entry;
  std::string damage;  // why the line is no entry, when entry is empty
};
// Fields the program does not know are ignored (a later version may add some);
// a missing time, command, program or outcome, or a word that is none of the
// known ones, makes the line damaged.
ParsedLine ParseHistoryLine(std::string_view line);

struct DamagedLine {
  int number;  // from 1
  std::string why;
};
struct History {
  std::vector<HistoryEntry> entries;  // in the file's order: oldest first
  std::vector<DamagedLine> damaged;
};
// Blank lines are no entries and no damage.
History ParseHistory(std::string_view text);

struct BuildingHistory {
  PanelModel model;
  std::string address;                       // "" for the panels without an address text
  std::vector<const HistoryEntry*> entries;  // newest first
};
// One group per model and address line, the group with the newest entry
// first. "Newest" is the file's order, which is the order the transfers ended
// in whatever the clocks said.
std::vector<BuildingHistory> GroupByBuilding(const std::vector<HistoryEntry>& entries);

// Whether the newest write (send, erase, restore) that reached the panel and
// left it showing `address` was cut short inside its write: the panel then
// holds part of two databases, and a backup taken of it now is marked partial.
// An erased panel shows no address; writes that ended before writing (the
// backup failed, a refusal) changed nothing and say nothing.
bool PanelLeftIncomplete(const std::vector<HistoryEntry>& entries, PanelModel model,
                         std::string_view address);

// ---- the file ------------------------------------------------------------------------

// "<data folder>/history.jsonl"
std::string HistoryFilePath();
// PanelLeftIncomplete by the user's history: whether a backup of the panel's
// memory `file` (.mss bytes, read from the panel now) is to be marked partial.
// The window and talvorn-mss mark their backups by this one rule.
bool BackupIsPartial(PanelModel model, std::span<const std::uint8_t> file);
// Appends the entry's line to the file at `path` (made 0600 when new) in one
// write, then flushes it to the disk. A file whose last line was left without
// its line feed gets one first, so that the new line stands alone. "" when
// done, else the path and the system's reason.
std::string AppendHistoryLine(const std::string& path, const HistoryEntry& entry);
// The file's entries and damaged lines; no file gives an empty history. On a
// failure to read, *error says why (path and reason) and the history is empty.
History ReadHistoryFile(const std::string& path, std::string* error);
// The entry appended to the user's history (HistoryFilePath), the data
// folder made first when it is not there yet; "" when done, else why not.
std::string RecordInHistory(const HistoryEntry& entry);
