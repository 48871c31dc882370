#include "db/csv_tables.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "db/charset.h"
#include "db/csv.h"

namespace {

constexpr std::string_view kApartmentHeaders[] = {
    "nrap", "nrapartament", "numarapartament", "numărapartament", "apartament", "apartment",
    "ap",   "apt"};
constexpr std::string_view kNameHeaders[] = {"nume", "numelocatar", "locatar", "name", "resident"};
constexpr std::string_view kCodeHeaders[] = {
    "cod", "coduri", "codacces", "codrfid", "coduriledeaccesrfid", "code", "accesscode", "tag"};

// The small letter of a capital of Latin-1, Latin Extended-A or the Romanian
// comma-below letters: every letter a header written in Windows-1250 can hold.
char32_t LowerCase(char32_t c) {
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
    key += Utf8OfByte(ByteOfCodePoint(LowerCase(CodePointOfByte(b))).value_or(b));
  }
  return key;
}

template <std::size_t N>
std::optional<std::size_t> ColumnOf(const CsvRecord& header, const std::string_view (&names)[N]) {
  for (std::size_t i = 0; i < header.fields.size(); ++i) {
    const std::string key = HeaderKey(header.fields[i]);
    if (std::find(std::begin(names), std::end(names), key) != std::end(names)) return i;
  }
  return std::nullopt;
}

std::string_view Field(const CsvRecord& record, std::size_t column) {
  return column < record.fields.size() ? std::string_view(record.fields[column])
                                       : std::string_view();
}

// The line a field starts on; a field the record lacks is taken at its end.
std::size_t LineOf(const CsvRecord& record, std::size_t column) {
  return record.lines[std::min(column, record.lines.size() - 1)];
}

// A field past the header's columns that holds something: the line was meant
// otherwise ("1,234,567" as one code, a name with a comma not quoted), so it
// is refused rather than read in part.
std::optional<CsvLineError> ExtraField(const CsvRecord& record, std::size_t columns) {
  for (std::size_t i = columns; i < record.fields.size(); ++i)
    if (record.fields[i].find_first_not_of(' ') != std::string::npos)
      return CsvLineError{record.lines[i], std::to_string(record.fields.size()) +
                                               " fields, the header row has " +
                                               std::to_string(columns)};
  return std::nullopt;
}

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
  std::string error;
};
NumberCell ParseNumber(const char* what, std::string_view cell, std::uint64_t maximum) {
  std::string_view s = Trim(cell);
  if (s.size() >= 3 && s.starts_with("=\"") && s.ends_with("\""))
    s = Trim(s.substr(2, s.size() - 3));
  if (s.empty()) return {std::nullopt, std::string(what) + " is empty"};
  const std::string shown = "\"" + std::string(Trim(cell)) + "\"";
  if (!std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return {std::nullopt, std::string(what) + " " + shown + " is not a whole number"};
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || value > maximum)
    return {std::nullopt,
            std::string(what) + " " + std::string(s) + " is outside 0.." + std::to_string(maximum)};
  return {value, ""};
}

struct TableStart {
  std::optional<CsvTable> table;
  std::vector<CsvLineError> errors;
};
TableStart Start(std::span<const std::uint8_t> file) {
  if (file.size() > kMaxCsvFileSize)
    return {std::nullopt,
            {{0, "the file is larger than any resident or code list can be (" +
                     std::to_string(kMaxCsvFileSize / 1024) + " KiB)"}}};
  CsvReadResult read = ReadCsv(file);
  if (!read.table) return {std::nullopt, {{read.error_line, read.error}}};
  if (read.table->records.empty()) return {std::nullopt, {{1, "the file has no header row"}}};
  return {std::move(read.table), {}};
}

std::string MissingColumn(const char* what, std::span<const std::string_view> names) {
  std::string list;
  for (std::string_view n : names) list += (list.empty() ? "" : ", ") + std::string(n);
  return std::string("no ") + what + " column in the header row (accepted names: " + list + ")";
}

}  // namespace

std::string ResidentsToCsv(std::span<const Resident> residents) {
  std::string out = std::string(kUtf8Bom) + CsvRow({"apartment", "name"});
  for (const Resident& r : residents)
    out += CsvRow({std::to_string(r.apartment), CsvField(DisplayName(r.name))});
  return out;
}

std::string CodesToCsv(std::span<const std::uint32_t> codes) {
  std::string out = std::string(kUtf8Bom) + CsvRow({"code"});
  for (std::uint32_t code : codes) out += CsvRow({CsvTextField(std::to_string(code))});
  return out;
}

ResidentsImport ResidentsFromCsv(std::span<const std::uint8_t> file) {
  ResidentsImport result;
  TableStart start = Start(file);
  if (!start.table) {
    result.errors = std::move(start.errors);
    return result;
  }
  const auto& records = start.table->records;
  const auto apartment_column = ColumnOf(records.front(), kApartmentHeaders);
  const auto name_column = ColumnOf(records.front(), kNameHeaders);
  if (!apartment_column)
    result.errors.push_back({records.front().line, MissingColumn("apartment", kApartmentHeaders)});
  if (!name_column)
    result.errors.push_back({records.front().line, MissingColumn("name", kNameHeaders)});
  if (!result.errors.empty()) return result;
  std::size_t rows = 0;
  for (std::size_t i = 1; i < records.size(); ++i) {
    const CsvRecord& record = records[i];
    if (Blank(record)) continue;
    const std::size_t errors_before = result.errors.size();
    // The row past the limit is named once; the rows after it are still checked.
    if (++rows == kMaxResidents + 1)
      result.errors.push_back({record.line, "more than 255 residents"});
    const NumberCell apartment =
        ParseNumber("apartment", Field(record, *apartment_column), kMaxApartment);
    if (!apartment.value)
      result.errors.push_back({LineOf(record, *apartment_column), apartment.error});
    const auto name = Utf8ToBytes(Field(record, *name_column));
    if (!name || std::any_of(name->begin(), name->end(), IsOutsideMapping))
      result.errors.push_back({LineOf(record, *name_column),
                               "the name holds a character outside the panel's character set"});
    if (const auto extra = ExtraField(record, records.front().fields.size()))
      result.errors.push_back(*extra);
    if (result.errors.size() != errors_before) continue;
    std::vector<std::uint8_t> bytes = *name;
    if (bytes.size() > kNameLength) {
      result.warnings.push_back({LineOf(record, *name_column),
                                 "name cut to 16 characters: \"" +
                                     DisplayName(std::span(bytes).first(kNameLength)) + "\""});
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
  const auto code_column = ColumnOf(records.front(), kCodeHeaders);
  if (!code_column) {
    result.errors.push_back({records.front().line, MissingColumn("code", kCodeHeaders)});
    return result;
  }
  std::size_t rows = 0;
  for (std::size_t i = 1; i < records.size(); ++i) {
    const CsvRecord& record = records[i];
    if (Blank(record)) continue;
    if (++rows == kMaxAccessCodes + 1)
      result.errors.push_back({record.line, "more than 1000 access codes"});
    const NumberCell code = ParseNumber("code", Field(record, *code_column), kMaxAccessCode);
    const auto extra = ExtraField(record, records.front().fields.size());
    if (!code.value)
      result.errors.push_back({LineOf(record, *code_column), code.error});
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
  std::fill_n(image.bytes.begin() + kResidentsOffset, kCodeEndOffset - kResidentsOffset, kErased);
  const std::size_t fill = ResidentRowsToFill(residents.size());
  for (std::size_t i = 0; i < fill; ++i) residents.push_back(FillerResident());
  WriteResidents(image, residents);
}

void ReplaceCodes(PanelImage& image, std::span<const std::uint32_t> codes) {
  std::fill(image.bytes.begin() + kAccessCodesOffset, image.bytes.begin() + kTrailingByteOffset,
            kErased);
  WriteAccessCodes(image, codes);
}
