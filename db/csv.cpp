#include "db/csv.h"

#include <array>

#include "db/charset.h"

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::array<char, 3> kSeparators = {',', ';', '\t'};

std::string FromWindows1250(std::string_view bytes) {
  std::string out;
  for (char c : bytes) out += Utf8OfByte(static_cast<std::uint8_t>(c));
  return out;
}

// A UTF-32 file begins with its byte-order mark (FF FE 00 00 or 00 00 FE FF)
// or, without one, with a character of the header and three 0x00 bytes.
bool LooksLikeUtf32(std::string_view raw) {
  if (raw.starts_with(std::string_view("\xFF\xFE\0\0", 4)) ||
      raw.starts_with(std::string_view("\0\0\xFE\xFF", 4)))
    return true;
  constexpr std::string_view kZeros("\0\0\0", 3);
  return raw.size() >= 4 && ((raw[0] != '\0' && raw.substr(1, 3) == kZeros) ||
                             (raw.substr(0, 3) == kZeros && raw[3] != '\0'));
}

// A UTF-16 file begins with its byte-order mark (FF FE or FE FF) or, without
// one, with a character of the header whose other byte is 0x00.
bool LooksLikeUtf16(std::string_view raw) {
  if (raw.starts_with("\xFF\xFE") || raw.starts_with("\xFE\xFF")) return true;
  return raw.size() >= 2 && (raw[0] == '\0') != (raw[1] == '\0');
}

// The records of `text`, or only the first one; `unclosed` tells whether the
// text ended inside a quoted field.
struct Records {
  std::vector<CsvRecord> records;
  bool unclosed = false;
};

Records Split(std::string_view text, char separator, bool first_only) {
  Records out;
  std::size_t line = 1;
  CsvRecord record{line, {std::string()}, {line}};
  bool quoted = false;
  bool any = false;       // the record holds something: a character or a separator
  bool in_field = false;  // the current field has begun: a quote now is an ordinary character
  const auto end_record = [&] {
    if (any) out.records.push_back(std::move(record));
    record = {line, {std::string()}, {line}};
    any = false;
    in_field = false;
  };
  // A CR LF pair is one line end; a lone CR or LF is one too.
  const auto line_end_at = [&](std::size_t i) {
    return text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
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
        line += line_end_at(i);
        record.fields.back() += c;
      }
      continue;
    }
    if (c == '\r' || c == '\n') {
      if (!line_end_at(i)) continue;  // the CR of CR LF
      ++line;
      end_record();
      if (first_only && !out.records.empty()) return out;
      continue;
    }
    any = true;
    if (c == separator) {
      record.fields.emplace_back();
      record.lines.push_back(line);
      in_field = false;
      continue;
    }
    if (c == '"' && !in_field)
      quoted = true;
    else
      record.fields.back() += c;
    in_field = true;
  }
  out.unclosed = quoted;
  if (!quoted)
    end_record();
  else
    out.records.push_back(std::move(record));
  return out;
}

// The separator that splits the header row into the most fields; on a tie the
// earlier of , ; tab. A one-column file has none, and takes the comma.
char DetectSeparator(std::string_view text) {
  char best = kSeparators[0];
  std::size_t most = 0;
  for (char separator : kSeparators) {
    const Records first = Split(text, separator, true);
    const std::size_t fields = first.records.empty() ? 0 : first.records.front().fields.size();
    if (fields > most) {
      most = fields;
      best = separator;
    }
  }
  return best;
}

}  // namespace

CsvReadResult ReadCsv(std::span<const std::uint8_t> file) {
  std::string_view raw(reinterpret_cast<const char*>(file.data()), file.size());
  // UTF-32 first: its little-endian mark begins with UTF-16's.
  if (LooksLikeUtf32(raw)) return {std::nullopt, 1, CsvReason::Utf32};
  if (LooksLikeUtf16(raw)) return {std::nullopt, 1, CsvReason::Utf16};
  CsvTable table;
  std::string text;
  if (raw.starts_with(kBom)) {
    raw.remove_prefix(kBom.size());
    if (!IsValidUtf8(raw)) return {std::nullopt, 1, CsvReason::BomButNotUtf8};
    text = raw;
  } else if (IsValidUtf8(raw)) {
    text = raw;
  } else {
    table.was_utf8 = false;
    text = FromWindows1250(raw);
  }
  table.separator = DetectSeparator(text);
  Records split = Split(text, table.separator, false);
  if (split.unclosed)
    return {std::nullopt, split.records.back().lines.back(), CsvReason::QuoteNotClosed};
  table.records = std::move(split.records);
  return {std::move(table), 0};
}

std::string CsvField(std::string_view s) {
  const bool needs_quotes = s.find_first_of(",;\t\"\r\n") != std::string_view::npos ||
                            (!s.empty() && (s.front() == ' ' || s.back() == ' '));
  if (!needs_quotes) return std::string(s);
  std::string out = "\"";
  for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string CsvTextField(std::string_view text) {
  return CsvField("=\"" + std::string(text) + "\"");
}

std::string CsvRow(const std::vector<std::string>& fields, char separator) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += separator;
    out += fields[i];
  }
  return out + "\r\n";
}
