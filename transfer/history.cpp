// The history's rules: an entry as its line and back, the damaged lines, the
// groups by building and the partial panel. No system calls here; the file is
// history_file_posix.cpp's and history_file_windows.cpp's.
#include "transfer/history.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "db/charset.h"

namespace {

// Finds the enum value whose word matches `word` by scanning the table in order; a word that no
// pair holds gives nullopt, which WordField turns into damage.
template <typename Enum, std::size_t N>
std::optional<Enum> WordOf(const std::pair<Enum, const char*> (&words)[N], std::string_view word) {
  for (const auto& [value, name] : words)
    if (word == name) return value;
  return std::nullopt;
}

// The reverse lookup used when writing; a value missing from the table gives "", and so does
// MODEL_NONE, which FormatHistoryLine then writes as null.
template <typename Enum, std::size_t N>
const char* NameOf(const std::pair<Enum, const char*> (&words)[N], Enum value) {
  for (const auto& [v, name] : words)
    if (v == value) return name;
  return "";
}

// Each table pairs an enum value with its word in the file, and both reading and writing go
// through the same table, so a word added here is understood both ways.
constexpr std::pair<HistoryCommand, const char*> kCommands[] = {
    {HistoryCommand::READ, "read"},       {HistoryCommand::CONFIRMED_READ, "confirmed-read"},
    {HistoryCommand::SEND, "send"},       {HistoryCommand::ERASE, "erase"},
    {HistoryCommand::RESTORE, "restore"},
};
constexpr std::pair<HistoryProgram, const char*> kPrograms[] = {
    {HistoryProgram::WINDOW, "window"},
    {HistoryProgram::TOOL, "tool"},
};
constexpr std::pair<HistoryOutcome, const char*> kOutcomes[] = {
    {HistoryOutcome::COMPLETE, "complete"},
    {HistoryOutcome::STOPPED, "stopped"},
    {HistoryOutcome::FAILED, "failed"},
};
// MODEL_NONE maps to "", so a line whose model is "" reads back as MODEL_NONE, just as one with a
// null or missing model does.
constexpr std::pair<PanelModel, const char*> kModels[] = {
    {MODEL_KESTRIN, "Kestrin"},
    {MODEL_MORVANE, "Morvane"},
    {MODEL_NONE, ""},
};
// The phases a line may name; "" is listed so that an entry without a phase, written as null and
// read back as "", passes ParseHistoryLine's check.
constexpr const char* kPhases[] = {"", "backup", "read", "confirm", "write", "verify"};

// ---- writing -------------------------------------------------------------------------

void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  for (std::size_t at = 0; at < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[at]);
    const std::size_t length = Utf8SequenceLength(utf8, at);
    char escaped[8];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || length == 0) {
      // A control character, or a byte that is not UTF-8 (a file name on
      // Linux may hold one): its value, so the line stays valid JSON.
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
      at += 1;
      continue;
    } else {
      out.append(utf8.substr(at, length));
      at += length;
      continue;
    }
    ++at;
  }
  out += '"';
}

// ---- reading -------------------------------------------------------------------------

// A JSON value of an entry's line: only strings, whole numbers, booleans and
// null are kept; objects and arrays (of fields a later version may add) are
// passed over.
struct Value {
  // OTHER also marks a nested object or array that Parse walks over without keeping anything from
  // it.
  enum Kind { STRING, NUMBER, BOOL, NULL_VALUE, OTHER } kind = OTHER;
  std::string text;
  long long number = 0;
  bool whole = false;  // a number without fraction or exponent, in range
  bool flag = false;
};

// An object's fields in their order; an entry has a dozen, so a search along
// them is quicker than any map.
class Fields {
 public:
  using Field = std::pair<std::string, Value>;
  std::vector<Field>::const_iterator find(std::string_view key) const {
    return std::find_if(fields_.begin(), fields_.end(),
                        [key](const Field& f) { return f.first == key; });
  }
  std::vector<Field>::const_iterator end() const { return fields_.end(); }
  // Whether the key is present at all; Object uses this to refuse a key given twice.
  bool count(std::string_view key) const { return find(key) != end(); }
  void add(std::string key, Value value) { fields_.emplace_back(std::move(key), std::move(value)); }

 private:
  std::vector<Field> fields_;
};

// A JSON reader over one line, with i_ as the position in s_. Each helper moves i_ past what it
// accepts, and any failure ends the whole parse, so where i_ stops after a failure does not
// matter.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  // The object's fields, or nothing with *why set.
  std::optional<Fields> Object(std::string* why) {
    Fields fields;
    Space();
    if (!Take('{')) return Fail(why, "not a JSON object");
    Space();
    // An empty object "{}" is valid JSON here, but it is then damaged for lacking "time".
    if (!Take('}')) {
      for (;;) {
        Space();
        std::string key;
        if (!String(&key)) return Fail(why, "a field name is cut or malformed");
        Space();
        if (!Take(':')) return Fail(why, "no ':' after \"" + key + "\"");
        Value value;
        if (!Parse(&value, 0)) return Fail(why, "the value of \"" + key + "\" is cut or malformed");
        // A repeated key makes the whole line damaged instead of letting one of its copies win.
        if (fields.count(key)) return Fail(why, "\"" + key + "\" given twice");
        fields.add(std::move(key), std::move(value));
        Space();
        if (Take('}')) break;
        if (!Take(',')) return Fail(why, "the object is cut or malformed after \"" + key + "\"");
      }
    }
    Space();
    // Only blanks may follow the closing brace, so two objects run together on one line are
    // reported as damage rather than half read.
    if (i_ != s_.size()) return Fail(why, "text after the object");
    return fields;
  }

 private:
  std::optional<Fields> Fail(std::string* why, std::string text) {
    *why = std::move(text);
    return std::nullopt;
  }
  void Space() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n'))
      ++i_;
  }
  bool Take(char c) {
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool Word(std::string_view word) {
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }
  // Reads exactly four hex digits into *value; "00e9", for example, gives 0xE9. Fewer than four
  // characters left, or any character that is not a hex digit, fails.
  bool Hex4(unsigned* value) {
    if (i_ + 4 > s_.size()) return false;
    *value = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = s_[i_++];
      const unsigned digit = c >= '0' && c <= '9'   ? c - '0'
                             : c >= 'a' && c <= 'f' ? c - 'a' + 10
                             : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                    : 16;
      if (digit == 16) return false;
      *value = *value * 16 + digit;
    }
    return true;
  }
  // Encodes a code point as UTF-8 in one to four bytes, chosen by its range: 0xE9 becomes C3 A9,
  // and 0x1F600 becomes F0 9F 98 80.
  static void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  // Reads a quoted string into *out and undoes its escapes. A raw control character, an invalid
  // UTF-8 sequence, an unknown escape, a lone surrogate or a missing closing quote each fail.
  bool String(std::string* out) {
    if (!Take('"')) return false;
    while (i_ < s_.size()) {
      const unsigned char c = static_cast<unsigned char>(s_[i_]);
      if (c == '"') {
        ++i_;
        return true;
      }
      // JSON forbids unescaped control characters inside a string, and AppendJsonString never
      // writes one.
      if (c < 0x20) return false;
      if (c < 0x80 && c != '\\') {
        // A run of plain ASCII at once: most of an entry is.
        std::size_t run = i_ + 1;
        while (run < s_.size()) {
          const unsigned char r = static_cast<unsigned char>(s_[run]);
          if (r < 0x20 || r >= 0x80 || r == '"' || r == '\\') break;
          ++run;
        }
        out->append(s_.substr(i_, run - i_));
        i_ = run;
        continue;
      }
      if (c != '\\') {
        // A length of 0 marks bytes that are not UTF-8. AppendJsonString makes the same test and
        // escapes such bytes, so a line it wrote never fails here.
        const std::size_t length = Utf8SequenceLength(s_, i_);
        if (length == 0) return false;
        out->append(s_.substr(i_, length));
        i_ += length;
        continue;
      }
      if (++i_ >= s_.size()) return false;
      const char e = s_[i_++];
      switch (e) {
        case '"': *out += '"'; break;
        case '\\': *out += '\\'; break;
        case '/': *out += '/'; break;
        case 'b': *out += '\b'; break;
        case 'f': *out += '\f'; break;
        case 'n': *out += '\n'; break;
        case 'r': *out += '\r'; break;
        case 't': *out += '\t'; break;
        case 'u': {
          unsigned unit = 0;
          if (!Hex4(&unit)) return false;
          char32_t c32 = unit;
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            unsigned low = 0;
            if (!Word("\\u") || !Hex4(&low) || low < 0xDC00 || low > 0xDFFF) return false;
            c32 = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
          }
          AppendUtf8(*out, c32);
          break;
        }
        default: return false;
      }
    }
    return false;
  }
  // Checks a JSON number's syntax and keeps its value only when it is whole. "-12" is whole and
  // gives -12; "1.5" and "2e3" are numbers but not whole.
  bool Number(Value* v) {
    const std::size_t start = i_;
    Take('-');
    const std::size_t digits = i_;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    // At least one digit must follow the optional minus sign.
    if (i_ == digits) return false;
    bool whole = true;
    if (Take('.')) {
      whole = false;
      const std::size_t fraction = i_;
      while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
      if (i_ == fraction) return false;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      whole = false;
      ++i_;
      if (!Take('+')) Take('-');
      const std::size_t exponent = i_;
      while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
      if (i_ == exponent) return false;
    }
    v->kind = Value::NUMBER;
    // Because the sign sits before `digits`, i_ - digits counts only the digits, and capping them
    // at nine keeps stoll well within long long. "1234567890" is therefore a number but not whole,
    // and ParseHistoryLine refuses it as a count of lines.
    v->whole = whole && i_ - digits <= 9;  // plenty for a count of lines
    if (v->whole) v->number = std::stoll(std::string(s_.substr(start, i_ - start)));
    return true;
  }
  // Reads one value of any kind. `depth` counts the nesting, and values nested more than 32 deep
  // fail instead of recursing without bound.
  bool Parse(Value* v, int depth) {
    Space();
    if (i_ >= s_.size() || depth > 32) return false;
    const char c = s_[i_];
    if (c == '"') {
      v->kind = Value::STRING;
      return String(&v->text);
    }
    if (c == '-' || (c >= '0' && c <= '9')) return Number(v);
    if (Word("true") || Word("false")) {
      v->kind = Value::BOOL;
      // Once Word has matched, the last two characters are "ue" only for "true", since "false"
      // ends in "se".
      v->flag = s_[i_ - 1] == 'e' && s_[i_ - 2] == 'u';
      return true;
    }
    if (Word("null")) {
      v->kind = Value::NULL_VALUE;
      return true;
    }
    // Objects and arrays are checked for their syntax only: their keys and inner values are parsed
    // and then dropped, so an unknown field of either kind is simply skipped.
    const char close = c == '{' ? '}' : c == '[' ? ']' : 0;
    if (!close) return false;
    ++i_;
    v->kind = Value::OTHER;
    Space();
    if (Take(close)) return true;
    for (;;) {
      if (close == '}') {
        std::string key;
        Space();
        if (!String(&key)) return false;
        Space();
        if (!Take(':')) return false;
      }
      Value inner;
      if (!Parse(&inner, depth + 1)) return false;
      Space();
      if (Take(close)) return true;
      if (!Take(',')) return false;
    }
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

// Reads one field into `out`; false with *why when it has the wrong kind.
bool TextField(const Fields& fields, const char* key, std::string* out, std::string* why) {
  const auto it = fields.find(key);
  if (it == fields.end() || it->second.kind == Value::NULL_VALUE) return true;
  if (it->second.kind != Value::STRING) {
    *why = std::string("\"") + key + "\" is not a text";
    return false;
  }
  *out = it->second.text;
  return true;
}

// Works like TextField, but for a true or false field.
bool FlagField(const Fields& fields, const char* key, bool* out, std::string* why) {
  const auto it = fields.find(key);
  if (it == fields.end() || it->second.kind == Value::NULL_VALUE) return true;
  if (it->second.kind != Value::BOOL) {
    *why = std::string("\"") + key + "\" is not true or false";
    return false;
  }
  *out = it->second.flag;
  return true;
}

// Reads an enum field through its table. A missing or null field fails only when `required` is
// set, while a field that is not a string, or not a known word, always fails.
template <typename Enum, std::size_t N>
bool WordField(const Fields& fields, const char* key,
               const std::pair<Enum, const char*> (&words)[N], bool required, Enum* out,
               std::string* why) {
  const auto it = fields.find(key);
  if (it == fields.end() || it->second.kind == Value::NULL_VALUE) {
    if (required) *why = std::string("no \"") + key + "\"";
    return !required;
  }
  const auto value =
      it->second.kind == Value::STRING ? WordOf(words, it->second.text) : std::nullopt;
  if (!value) {
    *why = std::string("\"") + key + "\" is none of the known words";
    return false;
  }
  *out = *value;
  return true;
}

}  // namespace

// The file's words for each value, taken from the shared tables.
const char* CommandName(HistoryCommand command) { return NameOf(kCommands, command); }
const char* ProgramName(HistoryProgram program) { return NameOf(kPrograms, program); }
const char* OutcomeName(HistoryOutcome outcome) { return NameOf(kOutcomes, outcome); }
const char* ModelWord(PanelModel model) { return NameOf(kModels, model); }

// Formats `now` in local time with its UTC offset, working out the offset from the difference
// between the local and UTC broken-down times. The two dates are at most a day apart, so the
// tm_yday difference covers a change of day, and a change of year, where tm_yday jumps, counts as
// one day in either direction.
std::string HistoryTimeText(std::time_t now) {
  std::tm local{};
  std::tm utc{};
#ifdef _WIN32
  localtime_s(&local, &now);
  gmtime_s(&utc, &now);
#else
  localtime_r(&now, &local);
  gmtime_r(&now, &utc);
#endif
  int days = local.tm_yday - utc.tm_yday;
  if (local.tm_year != utc.tm_year) days = local.tm_year > utc.tm_year ? 1 : -1;
  // For example, local 01:30 against UTC 23:30 of the day before gives days 1 and hours -22, so
  // the offset is 86400 - 79200 = 7200 and is written "+02:00".
  const long offset = days * 86400L + (local.tm_hour - utc.tm_hour) * 3600L +
                      (local.tm_min - utc.tm_min) * 60L + (local.tm_sec - utc.tm_sec);
  // Hours and minutes come from the absolute offset, with the sign written separately: -19800
  // seconds gives 330 minutes and "-05:30".
  const long minutes = (offset < 0 ? -offset : offset) / 60;
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec, offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return text;
}

// Writes every field, always in the same order. Empty optional texts and a negative line count
// become null, while the address is always written as a string.
std::string FormatHistoryLine(const HistoryEntry& e) {
  std::string line = "{";
  // Puts a comma before every key except the first, since `line` holds only "{" until the first
  // key is added.
  const auto key = [&line](const char* name) {
    if (line.size() > 1) line += ',';
    AppendJsonString(line, name);
    line += ':';
  };
  const auto text = [&](const char* name, std::string_view value) {
    key(name);
    AppendJsonString(line, value);
  };
  const auto text_or_null = [&](const char* name, std::string_view value) {
    key(name);
    if (value.empty())
      line += "null";
    else
      AppendJsonString(line, value);
  };
  text("time", e.time);
  text("command", CommandName(e.command));
  text("program", ProgramName(e.program));
  text_or_null("model", ModelWord(e.model));
  text("address", e.address);
  text_or_null("file", e.file);
  text_or_null("backup", e.backup);
  key("partial");
  line += e.partial ? "true" : "false";
  text("outcome", OutcomeName(e.outcome));
  key("verified");
  line += e.verified ? "true" : "false";
  text_or_null("phase", e.phase);
  key("lines");
  // -1 (no count) becomes null, which ParseHistoryLine reads back as -1.
  line += e.lines >= 0 ? std::to_string(e.lines) : "null";
  text_or_null("reason", e.reason);
  return line + "}\n";
}

// Sets parsed.damage through `why` at the first problem found and returns without an entry; only a
// line that passes every check gets its entry set.
ParsedLine ParseHistoryLine(std::string_view line) {
  ParsedLine parsed;
  std::string& why = parsed.damage;
  const auto fields = Parser(line).Object(&why);
  if (!fields) return parsed;
  HistoryEntry e;
  if (!TextField(*fields, "time", &e.time, &why)) return parsed;
  // TextField accepts a missing time, so its emptiness is checked here.
  if (e.time.empty()) {
    why = "no \"time\"";
    return parsed;
  }
  std::string phase;
  if (!WordField(*fields, "command", kCommands, true, &e.command, &why) ||
      !WordField(*fields, "program", kPrograms, true, &e.program, &why) ||
      !WordField(*fields, "outcome", kOutcomes, true, &e.outcome, &why) ||
      !WordField(*fields, "model", kModels, false, &e.model, &why) ||
      !TextField(*fields, "address", &e.address, &why) ||
      !TextField(*fields, "file", &e.file, &why) ||
      !TextField(*fields, "backup", &e.backup, &why) ||
      !FlagField(*fields, "partial", &e.partial, &why) ||
      !FlagField(*fields, "verified", &e.verified, &why) ||
      !TextField(*fields, "phase", &phase, &why) || !TextField(*fields, "reason", &e.reason, &why))
    return parsed;
  // The phase is read into a local first and goes into the entry only once kPhases holds it.
  if (std::find(std::begin(kPhases), std::end(kPhases), phase) == std::end(kPhases)) {
    why = "\"phase\" is none of the known words";
    return parsed;
  }
  e.phase = phase;
  // A missing or null count leaves lines at -1. Otherwise it must be a whole number from 0 to 256,
  // so "lines": 257, 3.0 or "3" all make the line damaged.
  if (const auto it = fields->find("lines");
      it != fields->end() && it->second.kind != Value::NULL_VALUE) {
    if (it->second.kind != Value::NUMBER || !it->second.whole || it->second.number < 0 ||
        it->second.number > 256) {
      why = "\"lines\" is not a count of lines";
      return parsed;
    }
    e.lines = static_cast<int>(it->second.number);
  }
  parsed.entry = std::move(e);
  return parsed;
}

// Splits the text at line feeds and parses each line. `number` counts every line, blank ones too,
// so a damaged line's number matches its line in the file.
History ParseHistory(std::string_view text) {
  History history;
  // One slot for each line feed, plus one for a last line that has none.
  history.entries.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  int number = 0;
  for (std::size_t start = 0; start < text.size();) {
    // For a last line without a line feed, find gives npos and min turns that into the text's end.
    // A final line feed starts no extra line, because the loop stops once start reaches the size.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    ++number;
    start = end + 1;
    // Blank lines are skipped; a trailing "\r" from a CRLF file counts as blank here, and Parser's
    // Space skips it on all other lines.
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    ParsedLine parsed = ParseHistoryLine(line);
    if (parsed.entry)
      history.entries.push_back(std::move(*parsed.entry));
    else
      history.damaged.push_back({number, std::move(parsed.damage)});
  }
  return history;
}

// Walks the entries newest first and indexes the groups by model and address. Each group's entries
// are therefore newest first, and the groups come in the order of their newest entries. The groups
// point into `entries`, which must outlive them.
std::vector<BuildingHistory> GroupByBuilding(const std::vector<HistoryEntry>& entries) {
  std::vector<BuildingHistory> groups;
  std::map<std::pair<PanelModel, std::string>, std::size_t> index;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    // try_emplace stores an index only for a pair it has not seen, and `found` points at either
    // the new index or the existing one.
    const auto [found, added] = index.try_emplace({it->model, it->address}, groups.size());
    if (added) groups.push_back({it->model, it->address, {}});
    groups[found->second].entries.push_back(&*it);
  }
  return groups;
}

// Scans newest first for the first write that reached a panel of this model and left it showing
// `address`, and answers whether that write was cut short in its write phase; if no write matches,
// the answer is false.
bool PanelLeftIncomplete(const std::vector<HistoryEntry>& entries, PanelModel model,
                         std::string_view address) {
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const HistoryEntry& e = *it;
    const bool write = e.command == HistoryCommand::SEND || e.command == HistoryCommand::ERASE ||
                       e.command == HistoryCommand::RESTORE;
    const bool cut_in_write = e.outcome != HistoryOutcome::COMPLETE && e.phase == "write";
    // A write counts as having reached the panel if it completed, was cut short in "write", or
    // stopped in "verify" after its write had ended; a write cut short in "backup" or earlier is
    // passed over.
    const bool reached_panel =
        e.outcome == HistoryOutcome::COMPLETE || cut_in_write || e.phase == "verify";
    if (!write || !reached_panel || e.model != model) continue;
    // What the panel shows after it: the erase image has no address text.
    const std::string_view shown =
        e.command == HistoryCommand::ERASE ? std::string_view() : std::string_view(e.address);
    // For example, take entries oldest first: a send showing "Str-Lalelor-7" that failed in write,
    // then a complete erase. Asked about "Str-Lalelor-7", the scan passes over the erase because
    // it shows "", matches the send and returns true. Asked about "", it matches the erase and
    // returns false.
    if (shown == address) return cut_in_write;
  }
  return false;
}
