/*
 * Turns a parsed .mss database, a list of check findings or a diff of two databases into either
 * terminal text or JSON, each returned as one whole string for the caller to print or write. The
 * text forms pass stored bytes through Terminal, so the screen shows what the panel would, with
 * unprintable bytes made visible. The JSON forms use DisplayText and DisplayName for strings and
 * JsonWriter for structure; begin and end calls must pair up, so each array or object opened in a
 * function is closed in that same function.
 */
#include "tools/mss/reports.h"

#include <cstdio>

#include "db/charset.h"
#include "tools/mss/json_writer.h"

namespace {

constexpr std::size_t kCellsPerLine = 16;  // the display's and the editor's grid

// Maps each stored byte to terminal text: a zero byte becomes a space so empty cells keep the
// grid's width, and a backslash is doubled so escapes cannot be mistaken for stored text. A byte
// that IsOutsideMapping reports, say 0x7F, becomes the four characters \x7F; an 8-byte buffer
// holds those four and the terminator. Any other byte becomes its UTF-8 form.
std::string Terminal(std::span<const std::uint8_t> bytes) {
  std::string out;
  for (std::uint8_t b : bytes) {
    if (b == 0) {
      out += ' ';
    } else if (b == '\\') {
      out += "\\\\";  // so that a stored "\x01" differs from the byte 0x01
    } else if (IsOutsideMapping(b)) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", b);
      out += buffer;
    } else {
      out += Utf8OfByte(b);
    }
  }
  return out;
}

// Prints a heading with the text's flag, then the bytes as rows of kCellsPerLine cells. Each row
// is framed by | so that trailing spaces stay visible; a 32-byte text gives exactly two rows.
std::string TextGrid(const char* title, std::span<const std::uint8_t> text, int flag) {
  std::string out = std::string(title) + " (flag " + std::to_string(flag) + "):\n";
  for (std::size_t at = 0; at < text.size(); at += kCellsPerLine)
    out += "  |" + Terminal(text.subspan(at, kCellsPerLine)) + "|\n";
  return out;
}

// Right-aligns by padding on the left; a string already as wide as `width` or wider comes back
// unchanged, so "7" at width 4 gives "   7" and "12345" stays as it is.
std::string Padded(std::string s, std::size_t width) {
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// Appended to the headings of both texts and of the residents, which a Kestrin database still
// holds but its panel ignores.
const char* KestrinNote(const MssDatabase& db) {
  return db.model == MODEL_KESTRIN ? " (not used by a Kestrin panel)" : "";
}

void JsonResident(JsonWriter& j, const ResidentEntry& r) {
  j.BeginObject().Key("row").Number(r.row).Key("apartment").Number(r.apartment);
  j.Key("name").String(DisplayName(r.name)).EndObject();
}

// Writes one object per change, with its name and its old and new numbers, under `key`; an empty
// list still gives an empty array.
void JsonChanges(JsonWriter& j, const char* key, const std::vector<ValueChange>& changes) {
  j.Key(key).BeginArray();
  for (const ValueChange& c : changes)
    j.BeginObject()
        .Key("name")
        .String(c.name)
        .Key("from")
        .Number(c.from)
        .Key("to")
        .Number(c.to)
        .EndObject();
  j.EndArray();
}

void JsonCodes(JsonWriter& j, const char* key, const std::vector<CodeEntry>& codes) {
  j.Key(key).BeginArray();
  for (const CodeEntry& c : codes)
    j.BeginObject().Key("row").Number(c.row).Key("code").Number(c.code).EndObject();
  j.EndArray();
}

}  // namespace

// Any model other than Kestrin reports the Morvane code. Parameters appear in the order of
// kParameterRanges, each read through its member pointer. Residents and codes are numbered by
// position from 1, not by any stored row.
std::string ShowText(const std::string& path, const MssDatabase& db) {
  char model_code[8];
  std::snprintf(model_code, sizeof model_code, "0x%02X",
                db.model == MODEL_KESTRIN ? kModelCodeKestrin : kModelCodeMorvane);
  std::string out = "file: " + path + "\nmodel: " + ModelName(db.model) + " (" + model_code + ")\n";
  out += "parameters:\n";
  for (const ParameterRange& r : kParameterRanges)
    out += "  " + std::string(r.name) + ": " + std::to_string(db.parameters.*r.field) + "\n";
  out += TextGrid((std::string("address text") + KestrinNote(db)).c_str(), db.address_text,
                  db.has_address_text);
  out += TextGrid((std::string("advert text") + KestrinNote(db)).c_str(), db.advert_text,
                  db.has_advert_text);
  out += "residents: " + std::to_string(db.residents.size()) + KestrinNote(db) + "\n";
  if (!db.residents.empty()) out += "   row  apartment  name\n";
  // The row column is 4 wide and the apartment column 9 wide, matching the heading printed above.
  for (std::size_t i = 0; i < db.residents.size(); ++i)
    out += "  " + Padded(std::to_string(i + 1), 4) + "  " +
           Padded(std::to_string(db.residents[i].apartment), 9) + "  " +
           Terminal(ShownName(db.residents[i].name)) + "\n";
  out += "access codes: " + std::to_string(db.codes.size()) + "\n";
  for (std::size_t i = 0; i < db.codes.size(); ++i)
    out += "  " + Padded(std::to_string(i + 1), 4) + "  " + std::to_string(db.codes[i]) + "\n";
  return out;
}

// Holds the same data as ShowText in fixed keys: resident rows count from 1 by position, and codes
// are bare numbers in stored order.
std::string ShowJson(const std::string& path, const MssDatabase& db) {
  JsonWriter j;
  j.BeginObject().Key("file").String(path).Key("model").String(ModelName(db.model));
  j.Key("model_code").Number(db.model == MODEL_KESTRIN ? kModelCodeKestrin : kModelCodeMorvane);
  j.Key("parameters").BeginObject();
  for (const ParameterRange& r : kParameterRanges) j.Key(r.name).Number(db.parameters.*r.field);
  j.EndObject();
  j.Key("address_text").String(DisplayText(db.address_text));
  j.Key("advert_text").String(DisplayText(db.advert_text));
  j.Key("text_flags").BeginObject().Key("has_address_text").Number(db.has_address_text);
  j.Key("has_advert_text").Number(db.has_advert_text).EndObject();
  j.Key("resident_count").Number(db.residents.size()).Key("code_count").Number(db.codes.size());
  j.Key("residents").BeginArray();
  for (std::size_t i = 0; i < db.residents.size(); ++i)
    JsonResident(j, {i + 1, db.residents[i].apartment, db.residents[i].name});
  j.EndArray().Key("codes").BeginArray();
  for (std::uint32_t code : db.codes) j.Number(code);
  j.EndArray().EndObject();
  return j.Text();
}

// Prints one line per finding, then a tally in which every finding that is not a PROBLEM counts as
// a note. One problem and no findings besides it gives "1 problem, 0 notes".
std::string CheckText(const std::string& path, const std::vector<Finding>& findings) {
  std::string out;
  std::size_t problems = 0;
  for (const Finding& f : findings) {
    problems += f.severity == Severity::PROBLEM;
    out += path + ": " + SeverityName(f.severity) + ": " + f.kind + ": " + f.message + "\n";
  }
  out += path + ": " + std::to_string(problems) + " problem" + (problems == 1 ? "" : "s") + ", " +
         std::to_string(findings.size() - problems) + " note" +
         (findings.size() - problems == 1 ? "" : "s") + "\n";
  return out;
}

// Counts the same way as CheckText; each finding also carries its field and the rows it concerns.
std::string CheckJson(const std::string& path, const std::vector<Finding>& findings) {
  std::size_t problems = 0;
  for (const Finding& f : findings) problems += f.severity == Severity::PROBLEM;
  JsonWriter j;
  j.BeginObject().Key("file").String(path).Key("problems").Number(problems);
  j.Key("notes").Number(findings.size() - problems).Key("findings").BeginArray();
  for (const Finding& f : findings) {
    j.BeginObject().Key("kind").String(f.kind).Key("severity").String(SeverityName(f.severity));
    j.Key("field").String(f.field).Key("rows").BeginArray();
    for (std::size_t row : f.rows) j.Number(row);
    j.EndArray().Key("message").String(f.message).EndObject();
  }
  j.EndArray().EndObject();
  return j.Text();
}

// Lists changes grouped by kind, in a fixed order: model, parameters, text flags, texts, removed,
// added and renamed residents, reordering, then removed and added codes.
std::string DiffText(const std::string& a, const std::string& b, const MssDiff& d) {
  std::string out;
  if (d.model)
    out += std::string("model: ") + ModelName(d.model->first) + " -> " +
           ModelName(d.model->second) + "\n";
  for (const ValueChange& c : d.parameters)
    out += "parameter " + c.name + ": " + std::to_string(c.from) + " -> " + std::to_string(c.to) +
           "\n";
  for (const ValueChange& c : d.text_flags)
    out += "text flag " + c.name + ": " + std::to_string(c.from) + " -> " + std::to_string(c.to) +
           "\n";
  for (const TextChange& t : d.texts)
    out += t.text + " text at " + std::to_string(t.position) + ": \"" + Terminal(t.from) +
           "\" -> \"" + Terminal(t.to) + "\"\n";
  for (const ResidentEntry& r : d.residents_removed)
    out += "resident removed: row " + std::to_string(r.row) + ", apartment " +
           std::to_string(r.apartment) + ", \"" + Terminal(r.name) + "\"\n";
  for (const ResidentEntry& r : d.residents_added)
    out += "resident added: row " + std::to_string(r.row) + ", apartment " +
           std::to_string(r.apartment) + ", \"" + Terminal(r.name) + "\"\n";
  for (const ResidentRename& r : d.residents_renamed)
    out += "resident renamed: apartment " + std::to_string(r.apartment) + ", row " +
           std::to_string(r.row_a) + " -> " + std::to_string(r.row_b) + ": \"" + Terminal(r.from) +
           "\" -> \"" + Terminal(r.to) + "\"\n";
  if (d.residents_reordered) out += "residents reordered\n";
  for (const CodeEntry& c : d.codes_removed)
    out += "code removed: row " + std::to_string(c.row) + ", " + std::to_string(c.code) + "\n";
  for (const CodeEntry& c : d.codes_added)
    out += "code added: row " + std::to_string(c.row) + ", " + std::to_string(c.code) + "\n";
  // Printed only when the diff holds nothing, so identical inputs still produce one line of
  // output.
  if (!d.Differs()) out += a + " and " + b + " hold the same database\n";
  return out;
}

// "differs" is true when the diff holds a change or when the caller reports, through
// differs_elsewhere, a difference the MssDiff does not record.
std::string DiffJson(const std::string& a, const std::string& b, const MssDiff& d,
                     bool differs_elsewhere) {
  JsonWriter j;
  j.BeginObject().Key("a").String(a).Key("b").String(b).Key("differs").Bool(d.Differs() ||
                                                                            differs_elsewhere);
  // The model is null when unchanged, so readers can test it without comparing two names.
  j.Key("model");
  if (d.model) {
    j.BeginObject()
        .Key("from")
        .String(ModelName(d.model->first))
        .Key("to")
        .String(ModelName(d.model->second));
    j.EndObject();
  } else {
    j.Null();
  }
  JsonChanges(j, "parameters", d.parameters);
  JsonChanges(j, "text_flags", d.text_flags);
  j.Key("texts").BeginArray();
  for (const TextChange& t : d.texts) {
    j.BeginObject().Key("text").String(t.text).Key("position").Number(t.position);
    j.Key("from").String(DisplayText(t.from)).Key("to").String(DisplayText(t.to)).EndObject();
  }
  // Residents are written added first, then removed, the reverse of the text report; the key names
  // keep the two lists apart.
  j.EndArray().Key("residents").BeginObject().Key("added").BeginArray();
  for (const ResidentEntry& r : d.residents_added) JsonResident(j, r);
  j.EndArray().Key("removed").BeginArray();
  for (const ResidentEntry& r : d.residents_removed) JsonResident(j, r);
  j.EndArray().Key("renamed").BeginArray();
  for (const ResidentRename& r : d.residents_renamed) {
    j.BeginObject()
        .Key("apartment")
        .Number(r.apartment)
        .Key("row_a")
        .Number(r.row_a)
        .Key("row_b")
        .Number(r.row_b);
    j.Key("from").String(DisplayName(r.from)).Key("to").String(DisplayName(r.to)).EndObject();
  }
  j.EndArray().Key("reordered").Bool(d.residents_reordered).EndObject();
  j.Key("codes").BeginObject();
  JsonCodes(j, "added", d.codes_added);
  JsonCodes(j, "removed", d.codes_removed);
  j.EndObject().EndObject();
  return j.Text();
}
