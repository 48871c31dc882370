// Reads arbitrary bytes as a CSV file, as the editor's import and talvorn-mss
// import do, as a resident list and as a code list. What an import accepts
// must keep the editor's rules, and must come back unchanged through the
// export and a second import.
#include <cstdlib>

#include "db/csv.h"
#include "db/csv_tables.h"

namespace {

void CheckTable(const CsvReadResult& read) {
  if (!read.table) return;
  std::size_t previous = 1;
  for (const CsvRecord& record : read.table->records) {
    if (record.fields.size() != record.lines.size() || record.line < previous) std::abort();
    for (std::size_t line : record.lines)
      if (line < record.line) std::abort();
    previous = record.line;
  }
}

// A name as the editor shows and compares it: trailing spaces do not count (a
// name cut to 16 characters may end in one that the export then drops).
std::vector<std::uint8_t> Shown(std::vector<std::uint8_t> name) {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

std::span<const std::uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void CheckResidents(std::span<const std::uint8_t> file) {
  const ResidentsImport in = ResidentsFromCsv(file);
  if (!in.errors.empty()) return;
  if (in.residents.size() > kMaxResidents || in.lines.size() != in.residents.size()) std::abort();
  for (const Resident& r : in.residents)
    if (r.apartment > 255 || r.name.size() > kNameLength) std::abort();
  // Both dialects: the tool's commas and the editor's semicolons, names that
  // begin as a formula written behind a ' and read back without it.
  for (const CsvDialect& dialect : {kCsvForScripts, kCsvForSpreadsheets}) {
    const CsvExport csv = ResidentsToCsv(in.residents, dialect);
    // What an import accepted holds no tab or line end: the export takes it.
    if (!csv.refused.empty()) std::abort();
    const ResidentsImport again = ResidentsFromCsv(BytesOf(csv.text));
    if (!again.errors.empty() || again.residents.size() != in.residents.size()) std::abort();
    for (std::size_t i = 0; i < in.residents.size(); ++i)
      if (again.residents[i].apartment != in.residents[i].apartment ||
          Shown(again.residents[i].name) != Shown(in.residents[i].name))
        std::abort();
  }
}

void CheckCodes(std::span<const std::uint8_t> file) {
  const CodesImport in = CodesFromCsv(file);
  if (!in.errors.empty()) return;
  if (in.codes.size() > kMaxAccessCodes || in.lines.size() != in.codes.size()) std::abort();
  for (std::uint32_t code : in.codes)
    if (code > kMaxAccessCode) std::abort();
  for (const CsvDialect& dialect : {kCsvForScripts, kCsvForSpreadsheets}) {
    const CodesImport again = CodesFromCsv(BytesOf(CodesToCsv(in.codes, dialect)));
    if (!again.errors.empty() || again.codes != in.codes) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The callers refuse a larger file before reading it.
  if (size > kMaxCsvFileSize) return 0;
  const std::span<const std::uint8_t> file(data, size);
  CheckTable(ReadCsv(file));
  CheckResidents(file);
  CheckCodes(file);
  return 0;
}
