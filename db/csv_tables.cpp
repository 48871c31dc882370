/*
 * Turns CSV files into resident and access-code lists and writes those lists out as CSV. An import
 * runs Start, which checks the size and lets ReadCsv split the file. RequireColumn then finds each
 * needed column in the header row by its HeaderKey, and each non-blank row is parsed, with every
 * refusal gathered as a CsvLineError that carries its line. Accepted rows go into the result with
 * their file lines in a parallel vector, and cut names become warnings.
 */
#include "db/csv_tables.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "db/charset.h"
#include "db/csv.h"

namespace {

// Accepted names are compared as HeaderKey gives them, in small letters and without spaces, dots,
// underscores or hyphens, so "Nr. Apartament" matches "nrapartament".
constexpr std::string_view kApartmentHeaders[] = {
    "nrap", "nrapartament", "numarapartament", "numărapartament", "apartament", "apartment",
    "ap",   "apt"};
constexpr std::string_view kNameHeaders[] = {"nume", "numelocatar", "locatar", "name", "resident"};
constexpr std::string_view kCodeHeaders[] = {
    "cod", "coduri", "codacces", "codrfid", "coduriledeaccesrfid", "code", "accesscode", "tag"};

// The small letter of a capital of Latin-1, Latin Extended-A or the Romanian
// comma-below letters: every letter a header written in Windows-1250 can hold.
char32_t LowerCase(char32_t c) {
  // In the Latin Extended-A ranges a capital and its small letter are neighbours, with the capital
  // on an even code point in some ranges and an odd one in others; for example U+0102 is even and
  // inside 0x100..0x137, so it gives U+0103.
  const bool even = c % 2 == 0;
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  if (even &&
      ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) || (c >= 0x218 && c <= 0x21B)))
    return c + 1;
  if (!even && ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))) return c + 1;
  return c;
}

// A header name without case, spaces, dots, underscores or hyphens; a name
// with a character the mapping lacks matches no accepted name anyway.
std::string HeaderKey(std::string_view header) {
  const auto bytes = Utf8ToBytes(header);
  if (!bytes) return std::string(header);
  std::string key;
  for (std::uint8_t b : *bytes) {
    if (b == ' ' || b == '.' || b == '_' || b == '-') continue;
    // Each byte is turned into its character, lowercased and mapped back, and the byte stays as it
    // was when the small letter has no byte; "Număr apartament" becomes "numărapartament".
    key += Utf8OfByte(ByteOfCodePoint(LowerCase(CodePointOfByte(b))).value_or(b));
  }
  return key;
}

struct ColumnSearch {
  std::optional<std::size_t> column;  // from 0
  std::optional<CsvLineError> twice;
};

template <std::size_t N>
ColumnSearch FindColumn(const CsvRecord& header, const std::string_view (&names)[N],
                        CsvColumn which) {
  // The first matching column is taken, and a second match is recorded once as ColumnTwice with
  // both columns counted from 1; any further matches are ignored.
  ColumnSearch found;
  for (std::size_t i = 0; i < header.fields.size(); ++i) {
    const std::string key = HeaderKey(header.fields[i]);
    if (std::find(std::begin(names), std::end(names), key) == std::end(names)) continue;
    if (!found.column) {
      found.column = i;
    } else if (!found.twice) {
      found.twice = CsvLineError{.line = header.line,
                                 .reason = CsvReason::ColumnTwice,
                                 .column = which,
                                 .count = *found.column + 1,
                                 .limit = i + 1};
    }
  }
  return found;
}

std::string_view Field(const CsvRecord& record, std::size_t column) {
  // A record shorter than the header gives an empty field for the missing column, which
  // ParseNumber then reports as Empty.
  return column < record.fields.size() ? std::string_view(record.fields[column])
                                       : std::string_view();
}

// The line a field starts on; a field the record lacks is taken at its end.
std::size_t LineOf(const CsvRecord& record, std::size_t column) {
  // lines is never empty, because every record starts with one field and its line, so lines.size()
  // - 1 cannot wrap.
  return record.lines[std::min(column, record.lines.size() - 1)];
}

// A field past the header's columns that holds something: the line was meant
// otherwise ("1,234,567" as one code, a name with a comma not quoted), so it
// is refused rather than read in part.
std::optional<CsvLineError> ExtraField(const CsvRecord& record, std::size_t columns) {
  // Fields of spaces only are allowed past the header's width; under a two-column header,
  // "5,Ion,Pop" is refused with count 3 and limit 2.
  for (std::size_t i = columns; i < record.fields.size(); ++i)
    if (record.fields[i].find_first_not_of(' ') != std::string::npos)
      return CsvLineError{.line = record.lines[i],
                          .reason = CsvReason::ExtraFields,
                          .count = record.fields.size(),
                          .limit = columns};
  return std::nullopt;
}

// A record of separators and spaces only, such as ",,", reaches here because Split keeps any
// record that holds a separator; such rows are skipped and not counted.
bool Blank(const CsvRecord& record) {
  return std::all_of(record.fields.begin(), record.fields.end(), [](const std::string& f) {
    return f.find_first_not_of(' ') == std::string::npos;
  });
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A whole number in a cell: digits, leading zeros allowed, around it spaces or
// the ="..." that keeps a spreadsheet from taking it as a number.
struct NumberCell {
  std::optional<std::uint64_t> value;
  CsvLineError error;
};
NumberCell ParseNumber(CsvColumn what, std::size_t line, std::string_view cell,
                       std::uint64_t maximum) {
  std::string_view s = Trim(cell);
  // Strips the ="..." form that CodesToCsv writes and then the spaces inside it, so ' ="00123" '
  // becomes 00123 and parses as 123.
  if (s.size() >= 3 && s.starts_with("=\"") && s.ends_with("\""))
    s = Trim(s.substr(2, s.size() - 3));
  if (s.empty()) return {std::nullopt, {.line = line, .reason = CsvReason::Empty, .column = what}};
  // The refusal quotes the whole trimmed cell, the ="..." included, so the message shows what the
  // file holds.
  if (!std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return {std::nullopt,
            {.line = line,
             .reason = CsvReason::NotWholeNumber,
             .column = what,
             .text = std::string(Trim(cell))}};
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars fails with an out-of-range error when the digits overflow 64 bits; that case and
  // any value above maximum are both reported as OutOfRange.
  if (ec != std::errc() || value > maximum)
    return {std::nullopt,
            {.line = line,
             .reason = CsvReason::OutOfRange,
             .column = what,
             .text = std::string(s),
             .limit = maximum}};
  return {value, {}};
}

// A spreadsheet evaluates a cell that begins with = + - or @; a ' before it
// keeps it text. A name that itself begins with ' takes the mark too, so that
// the import takes off exactly the one the export added.
bool NeedsTextMark(std::string_view name) {
  return !name.empty() && std::string_view("=+-@'").find(name.front()) != std::string_view::npos;
}

std::string_view WithoutTextMark(std::string_view name) {
  // On export, "'abc" takes a mark and is written as "''abc", and this takes one mark off again; a
  // plain "'abc" read from a file stays as it is, because "abc" needs no mark.
  if (name.size() >= 2 && name.front() == '\'' && NeedsTextMark(name.substr(1)))
    name.remove_prefix(1);
  return name;
}

struct TableStart {
  std::optional<CsvTable> table;
  std::vector<CsvLineError> errors;
};
TableStart Start(std::span<const std::uint8_t> file) {
  if (file.size() > kMaxCsvFileSize)
    return {std::nullopt,
            {{.line = 0, .reason = CsvReason::FileTooLarge, .limit = kMaxCsvFileSize / 1024}}};
  CsvReadResult read = ReadCsv(file);
  if (!read.table) return {std::nullopt, {{.line = read.error_line, .reason = read.error}}};
  if (read.table->records.empty())
    return {std::nullopt, {{.line = 1, .reason = CsvReason::NoHeaderRow}}};
  return {std::move(read.table), {}};
}

std::string NameList(std::span<const std::string_view> names) {
  std::string list;
  for (std::string_view n : names) list += (list.empty() ? "" : ", ") + std::string(n);
  return list;
}

const char* EnglishColumn(CsvColumn column) {
  switch (column) {
    case CsvColumn::Apartment: return "apartment";
    case CsvColumn::Name: return "name";
    case CsvColumn::Code: return "code";
  }
  return "";
}

// The column a refusal names, looked for in the header row; a column found
// twice is named on the header's line.
template <std::size_t N>
std::optional<std::size_t> RequireColumn(const CsvRecord& header,
                                         const std::string_view (&names)[N], CsvColumn which,
                                         std::vector<CsvLineError>& errors) {
  const ColumnSearch found = FindColumn(header, names, which);
  if (!found.column)
    errors.push_back({.line = header.line, .reason = CsvReason::NoColumn, .column = which});
  if (found.twice) errors.push_back(*found.twice);
  // A duplicated column gives no index, so an error has been added whenever nullopt is returned;
  // the callers rely on this before they dereference the result.
  return found.twice ? std::nullopt : found.column;
}

}  // namespace

CsvExport ResidentsToCsv(std::span<const Resident> residents, const CsvDialect& dialect) {
  CsvExport out;
  std::string text =
      std::string(kUtf8Bom) + CsvRow({dialect.apartment, dialect.name}, dialect.separator);
  for (std::size_t row = 0; row < residents.size(); ++row) {
    const std::string name = DisplayName(residents[row].name);
    // A tab or line end would survive CSV quoting but cannot be shown by the panel, so that
    // resident is refused; line here is the resident's position from 1, not a file line.
    if (name.find_first_of("\t\r\n") != std::string::npos) {
      out.refused.push_back({.line = row + 1, .reason = CsvReason::NameTabOrLineEnd});
      continue;
    }
    // The ' mark keeps a spreadsheet from evaluating a name that begins with = + - or @, and it is
    // added to a name that begins with ' as well.
    const std::string cell = NeedsTextMark(name) ? "'" + name : name;
    text += CsvRow({std::to_string(residents[row].apartment), CsvField(cell)}, dialect.separator);
  }
  // Any refusal leaves text empty, so a partial list is never returned.
  if (out.refused.empty()) out.text = std::move(text);
  return out;
}

std::string CodesToCsv(std::span<const std::uint32_t> codes, const CsvDialect& dialect) {
  std::string out = std::string(kUtf8Bom) + CsvRow({dialect.code}, dialect.separator);
  for (std::uint32_t code : codes)
    out += CsvRow({CsvTextField(std::to_string(code))}, dialect.separator);
  return out;
}

std::string AcceptedHeaderNames(CsvColumn column) {
  switch (column) {
    case CsvColumn::Apartment: return NameList(kApartmentHeaders);
    case CsvColumn::Name: return NameList(kNameHeaders);
    case CsvColumn::Code: return NameList(kCodeHeaders);
  }
  return "";
}

std::string CsvReasonText(const CsvLineError& e) {
  const std::string what = EnglishColumn(e.column);
  const std::string count = std::to_string(e.count);
  const std::string limit = std::to_string(e.limit);
  switch (e.reason) {
    case CsvReason::FileTooLarge:
      return "the file is larger than any resident or code list can be (" + limit + " KiB)";
    case CsvReason::Utf16: return "UTF-16 is not read; save as CSV UTF-8";
    case CsvReason::Utf32: return "UTF-32 is not read; save as CSV UTF-8";
    case CsvReason::BomButNotUtf8:
      return "the file begins with a UTF-8 byte-order mark but is not UTF-8";
    case CsvReason::QuoteNotClosed: return "a quoted field is not closed";
    case CsvReason::NoHeaderRow: return "the file has no header row";
    case CsvReason::NoColumn:
      return "no " + what +
             " column in the header row (accepted names: " + AcceptedHeaderNames(e.column) + ")";
    case CsvReason::ColumnTwice:
      return "two " + what + " columns in the header row (columns " + count + " and " + limit + ")";
    case CsvReason::ExtraFields: return count + " fields, the header row has " + limit;
    case CsvReason::TooManyRows:
      return e.column == CsvColumn::Code ? "more than " + limit + " access codes"
                                         : "more than " + limit + " residents";
    case CsvReason::Empty: return what + " is empty";
    case CsvReason::NotWholeNumber: return what + " \"" + e.text + "\" is not a whole number";
    case CsvReason::OutOfRange: return what + " " + e.text + " is outside 0.." + limit;
    case CsvReason::OutsideCharset:
      return "the name holds a character outside the panel's character set";
    case CsvReason::NameCut: return "name cut to 16 characters: \"" + e.text + "\"";
    case CsvReason::NameTabOrLineEnd:
      return "the name holds a tab or a line end, which the panel cannot show";
  }
  return "";
}

ResidentsImport ResidentsFromCsv(std::span<const std::uint8_t> file) {
  ResidentsImport result;
  TableStart start = Start(file);
  if (!start.table) {
    result.errors = std::move(start.errors);
    return result;
  }
  const auto& records = start.table->records;
  const auto apartment_column =
      RequireColumn(records.front(), kApartmentHeaders, CsvColumn::Apartment, result.errors);
  const auto name_column =
      RequireColumn(records.front(), kNameHeaders, CsvColumn::Name, result.errors);
  // Both columns are looked for before returning, so a file that lacks both reports both.
  if (!result.errors.empty()) return result;
  std::size_t rows = 0;
  for (std::size_t i = 1; i < records.size(); ++i) {
    const CsvRecord& record = records[i];
    if (Blank(record)) continue;
    // Only the errors added for this row decide whether it is kept, so a valid row is still taken
    // after an earlier row was refused; the caller gets both lists.
    const std::size_t errors_before = result.errors.size();
    // The row past the limit is named once; the rows after it are still checked.
    if (++rows == kMaxResidents + 1)
      result.errors.push_back({.line = record.line,
                               .reason = CsvReason::TooManyRows,
                               .column = CsvColumn::Apartment,
                               .limit = kMaxResidents});
    // ParseNumber bounds the value by kMaxApartment before the cast to uint16_t below.
    const NumberCell apartment =
        ParseNumber(CsvColumn::Apartment, LineOf(record, *apartment_column),
                    Field(record, *apartment_column), kMaxApartment);
    if (!apartment.value) result.errors.push_back(apartment.error);
    // A name that has no byte form, or that holds a byte IsOutsideMapping flags, is refused as
    // OutsideCharset.
    const auto name = Utf8ToBytes(WithoutTextMark(Field(record, *name_column)));
    if (!name || std::any_of(name->begin(), name->end(), IsOutsideMapping))
      result.errors.push_back(
          {.line = LineOf(record, *name_column), .reason = CsvReason::OutsideCharset});
    if (const auto extra = ExtraField(record, records.front().fields.size()))
      result.errors.push_back(*extra);
    if (result.errors.size() != errors_before) continue;
    std::vector<std::uint8_t> bytes = *name;
    // A longer name is cut to kNameLength bytes and still accepted, with a warning that quotes the
    // part kept.
    if (bytes.size() > kNameLength) {
      result.warnings.push_back({.line = LineOf(record, *name_column),
                                 .reason = CsvReason::NameCut,
                                 .text = DisplayName(std::span(bytes).first(kNameLength))});
      bytes.resize(kNameLength);
    }
    result.residents.push_back({static_cast<std::uint16_t>(*apartment.value), std::move(bytes)});
    result.lines.push_back(record.line);
  }
  return result;
}

CodesImport CodesFromCsv(std::span<const std::uint8_t> file) {
  CodesImport result;
  TableStart start = Start(file);
  if (!start.table) {
    result.errors = std::move(start.errors);
    return result;
  }
  const auto& records = start.table->records;
  const auto code_column =
      RequireColumn(records.front(), kCodeHeaders, CsvColumn::Code, result.errors);
  if (!code_column) return result;
  std::size_t rows = 0;
  for (std::size_t i = 1; i < records.size(); ++i) {
    const CsvRecord& record = records[i];
    if (Blank(record)) continue;
    if (++rows == kMaxAccessCodes + 1)
      result.errors.push_back({.line = record.line,
                               .reason = CsvReason::TooManyRows,
                               .column = CsvColumn::Code,
                               .limit = kMaxAccessCodes});
    const NumberCell code = ParseNumber(CsvColumn::Code, LineOf(record, *code_column),
                                        Field(record, *code_column), kMaxAccessCode);
    const auto extra = ExtraField(record, records.front().fields.size());
    // Only one problem is reported per row: a bad code hides an extra field.
    if (!code.value)
      result.errors.push_back(code.error);
    else if (extra)
      result.errors.push_back(*extra);
    else if (result.errors.empty()) {
      result.codes.push_back(static_cast<std::uint32_t>(*code.value));
      result.lines.push_back(record.line);
    }
  }
  return result;
}

void ReplaceResidents(PanelImage& image, std::vector<Resident> residents) {
  // The whole region is reset to kErased first, so any byte of the old list that WriteResidents
  // does not overwrite ends up erased.
  std::fill_n(image.bytes.begin() + kResidentsOffset, kCodeEndOffset - kResidentsOffset, kErased);
  // residents is held by value, so the filler rows are appended to this function's own vector.
  const std::size_t fill = ResidentRowsToFill(residents.size());
  for (std::size_t i = 0; i < fill; ++i) residents.push_back(FillerResident());
  WriteResidents(image, residents);
}

void ReplaceCodes(PanelImage& image, std::span<const std::uint32_t> codes) {
  // Erasing stops before kTrailingByteOffset, so the bytes from that offset on keep their values.
  std::fill(image.bytes.begin() + kAccessCodesOffset, image.bytes.begin() + kTrailingByteOffset,
            kErased);
  WriteAccessCodes(image, codes);
}
