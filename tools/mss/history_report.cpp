/*
 * Renders the transfer history as text for a terminal or as one JSON document. Both forms walk the
 * groups that GroupByBuilding returns, in its order. The text form passes every string taken from
 * the file through Printable, and turns each entry's outcome into a sentence through OutcomeText
 * and PhaseClause. The JSON form reuses FormatHistoryLine, so each entry appears exactly as its
 * history line without the line feed, and damaged lines are listed apart.
 */
#include "tools/mss/history_report.h"

#include <cstdio>

#include "db/charset.h"
#include "tools/mss/json_writer.h"

namespace {

// Text from the file as the terminal may show it: control characters (C1
// included) and bytes that are not UTF-8 as \xNN.
std::string Printable(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    // Printable ASCII is copied as it is.
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      ++at;
      continue;
    }
    // A length of 0 is taken as a byte that starts no well-formed sequence.
    const std::size_t length = Utf8SequenceLength(text, at);
    // C1 controls U+0080..U+009F are the pairs C2 80..C2 9F. They are shown by their second byte,
    // so C2 85 becomes \x85.
    const bool c1 = length == 2 && c == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
    if (length == 0 || c < 0x20 || c == 0x7F || c1) {
      const unsigned char shown = c1 ? static_cast<unsigned char>(text[at + 1]) : c;
      char escaped[8];
      // Eight bytes hold the four characters of \xNN and the terminator.
      std::snprintf(escaped, sizeof escaped, "\\x%02X", shown);
      out += escaped;
      // A C1 pair is consumed whole; any other escaped byte advances by one.
      at += c1 ? 2 : 1;
      continue;
    }
    out.append(text.substr(at, length));
    at += length;
  }
  return out;
}

// "2026-12-17T20:36:29+02:00" as "2026-12-17 20:36:29"; anything else as it is.
std::string ShownTime(const std::string& time) {
  // A shorter string, or one without T at index 10, is left whole rather than cut.
  if (time.size() >= 19 && time[10] == 'T') return time.substr(0, 10) + " " + time.substr(11, 8);
  return time;
}

std::string PhaseClause(const HistoryEntry& e) {
  if (e.phase == "backup") return " during the backup read; the panel unchanged";
  if (e.phase == "read") return " during the read";
  if (e.phase == "confirm") return " during the confirming read";
  if (e.phase == "verify") return " during the read-back; the panel was written whole";
  if (e.phase == "write") {
    // A negative count means the number of lines written is not known.
    if (e.lines < 0) return " during the write; the panel was left half written";
    // The last line may or may not have landed. For example, lines = 120 reads "after 120 or 121
    // of 256 lines".
    return " after " + std::to_string(e.lines) + " or " + std::to_string(e.lines + 1) +
           " of 256 lines were written; the panel was left half written";
  }
  // An unknown phase adds no clause.
  return "";
}

}  // namespace

std::string OutcomeText(const HistoryEntry& e) {
  switch (e.outcome) {
    case HistoryOutcome::COMPLETE:
      // A verified confirmed read is worded "confirmed"; every other verified command is worded
      // "verified".
      return e.verified ? (e.command == HistoryCommand::CONFIRMED_READ ? "complete, confirmed"
                                                                       : "complete, verified")
                        : "complete";
    case HistoryOutcome::STOPPED: return "stopped" + PhaseClause(e);
    case HistoryOutcome::FAILED:
      // The reason is appended only when there is one.
      return "failed" + PhaseClause(e) + (e.reason.empty() ? "" : ": " + e.reason);
  }
  // Reached only for a value outside the three outcomes.
  return "";
}

std::string HistoryText(const History& history) {
  std::string out;
  for (const BuildingHistory& group : GroupByBuilding(history.entries)) {
    // A blank line separates building groups.
    if (!out.empty()) out += "\n";
    // The model is left out when it is MODEL_NONE.
    out += (group.address.empty() ? std::string("(no address text)") : Printable(group.address)) +
           (group.model == MODEL_NONE ? "" : std::string(" (") + ModelWord(group.model) + ")") +
           "\n";
    for (const HistoryEntry* e : group.entries) {
      out += "  " + Printable(ShownTime(e->time)) + "  " + CommandName(e->command) + " (" +
             ProgramName(e->program) + "): " + Printable(OutcomeText(*e)) + "\n";
      if (!e->file.empty()) out += "      file: " + Printable(e->file) + "\n";
      if (!e->backup.empty())
        out += std::string("      backup") + (e->partial ? " of a half-written panel" : "") + ": " +
               Printable(e->backup) + "\n";
    }
  }
  // Damaged lines never reach this text, so a history of only damaged lines also reads "no
  // transfers yet".
  if (out.empty()) out = "no transfers yet\n";
  return out;
}

std::string HistoryJson(const std::string& path, const History& history) {
  // The entries as the file holds them, so a script reads both the same way.
  std::string out = "{\"history\":" + JsonString(path) + ",\"buildings\":[";
  bool first_group = true;
  for (const BuildingHistory& group : GroupByBuilding(history.entries)) {
    out += first_group ? "" : ",";
    first_group = false;
    out += "{\"model\":";
    out += group.model == MODEL_NONE ? "null" : JsonString(ModelWord(group.model));
    out += ",\"address\":" + JsonString(group.address) + ",\"entries\":[";
    for (std::size_t i = 0; i < group.entries.size(); ++i) {
      std::string line = FormatHistoryLine(*group.entries[i]);
      // FormatHistoryLine's line feed is dropped so that the entry sits inside the array.
      line.pop_back();  // its line feed
      out += (i ? "," : "") + line;
    }
    out += "]}";
  }
  out += "],\"damaged\":[";
  // Damaged lines keep their number and reason, apart from any building.
  for (std::size_t i = 0; i < history.damaged.size(); ++i)
    out += std::string(i ? "," : "") + "{\"line\":" + std::to_string(history.damaged[i].number) +
           ",\"why\":" + JsonString(history.damaged[i].why) + "}";
  return out + "]}\n";
}

std::string DamagedLineText(const std::string& path, const DamagedLine& damaged) {
  return path + ": line " + std::to_string(damaged.number) + " skipped: " + Printable(damaged.why);
}
