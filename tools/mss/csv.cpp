/*
 * Turns the bytes of a CSV file into UTF-8 records, and writes fields and rows back. ReadCsv first
 * settles the encoding: a leading byte-order mark demands UTF-8, valid UTF-8 is taken as it is,
 * and anything else is mapped byte by byte. It then picks the separator from the header row and
 * walks the text once with a quote flag, splitting fields and records and counting lines. On the
 * writing side, CsvField escapes each field on its own, and CsvRow joins the already written
 * fields.
 */
#include "tools/mss/csv.h"

#include <algorithm>
#include <array>

#include "db/charset.h"

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::array<char, 3> kSeparators = {',', ';', '\t'};

std::string FromWindows1250(std::string_view bytes) {
  std::string out;
  // Every byte maps on its own, so this conversion never refuses input.
  for (char c : bytes) out += Utf8OfByte(static_cast<std::uint8_t>(c));
  return out;
}

// The separator that the header row (up to its first line end outside quotes)
// holds most often; on a tie the earlier of , ; tab. A one-column file has none.
char DetectSeparator(std::string_view text) {
  std::array<std::size_t, kSeparators.size()> counts{};
  bool quoted = false;
  for (char c : text) {
    // A doubled quote toggles the flag off and on again, so separators inside a quoted field stay
    // uncounted.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || c == '\r') break;
    for (std::size_t i = 0; i < kSeparators.size(); ++i) counts[i] += c == kSeparators[i];
  }
  const auto most = std::max_element(counts.begin(), counts.end());
  // max_element returns the first of equal maxima, which gives the tie rule. For example,
  // "a;b,c;d" counts {1, 2, 0} and yields ';'. All zeros yield ','.
  return *most == 0 ? ',' : kSeparators[static_cast<std::size_t>(most - counts.begin())];
}

}  // namespace

bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    // Bytes 0x80..0xBF and 0xF8..0xFF as a lead fall through to 4 and are refused.
    std::size_t extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 4;
    // The size test refuses a sequence cut off by the end of the text: "\xE2\x82" as the last two
    // bytes has 2 <= 2.
    if (extra == 4 || lead == 0xC0 || lead == 0xC1 || lead > 0xF4 || s.size() - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

CsvReadResult ReadCsv(std::span<const std::uint8_t> file) {
  std::string_view raw(reinterpret_cast<const char*>(file.data()), file.size());
  CsvTable table;
  std::string text;
  if (raw.starts_with(kBom)) {
    raw.remove_prefix(kBom.size());
    // With a mark the file must be UTF-8; there is no fallback to the byte mapping.
    if (!IsValidUtf8(raw)) return {std::nullopt, 1, "the file begins with a UTF-8 byte-order mark but is not UTF-8"};
    text = raw;
  } else if (IsValidUtf8(raw)) {
    text = raw;
  } else {
    table.was_utf8 = false;
    text = FromWindows1250(raw);
  }
  table.separator = DetectSeparator(text);

  std::size_t line = 1;
  // Each record starts with one empty field, so a line with n separators gives n + 1 fields.
  CsvRecord record{line, {std::string()}};
  bool quoted = false;
  bool any = false;  // the record holds something: a character or a separator
  const auto end_record = [&] {
    // An empty line is dropped, but a line of only "," is kept as two empty fields.
    if (any) table.records.push_back(std::move(record));
    record = {line, {std::string()}};
    any = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        record.fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        // Inside quotes, CR LF counts once (at its LF) and a lone CR counts too, so later records
        // keep true line numbers.
        if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++line;
        record.fields.back() += c;
      }
      continue;
    }
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++line;
      end_record();
      continue;
    }
    any = true;
    // A quote opens quoting anywhere in a field. For example, ab"c,d"e reads as the single field
    // abc,de.
    if (c == '"') quoted = true;
    else if (c == table.separator) record.fields.emplace_back();
    else record.fields.back() += c;
  }
  // The error names the line where the unclosed record began.
  if (quoted) return {std::nullopt, record.line, "a quoted field is not closed"};
  // Takes the last record when the file has no final line end.
  end_record();
  return {std::move(table), 0, ""};
}

std::string CsvField(std::string_view s) {
  // All three separators force quotes, so the field stays one field whichever separator a reader
  // picks.
  const bool needs_quotes = s.find_first_of(",;\t\"\r\n") != std::string_view::npos ||
                            (!s.empty() && (s.front() == ' ' || s.back() == ' '));
  if (!needs_quotes) return std::string(s);
  std::string out = "\"";
  // For example, a"b is written as "a""b".
  for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// For example, 00123 becomes ="00123", whose quotes make CsvField write "=""00123""".
std::string CsvTextField(std::string_view text) { return CsvField("=\"" + std::string(text) + "\""); }

std::string CsvRow(const std::vector<std::string>& fields) {
  std::string out;
  // The fields are joined as given; each must already be escaped.
  for (std::size_t i = 0; i < fields.size(); ++i) out += (i ? "," : "") + fields[i];
  return out + "\r\n";
}
