#pragma once
// The resident list and the access codes as CSV tables, both ways, under the
// editor's rules.
//
// Columns are found by their header names, compared without case (Romanian
// and other Windows-1250 letters too), spaces, dots, underscores or hyphens
// ("Nr. Ap." is "nrap", "NUMĂR APARTAMENT" is "numărapartament"):
//   apartment: nrap, nrapartament, numarapartament, numărapartament, apartament, apartment, ap, apt
//   name:      nume, numelocatar, locatar, name, resident
//   code:      cod, coduri, codacces, codrfid, coduriledeaccesrfid, code, accesscode, tag
// Other columns are ignored; a column that is read and found twice in the
// header ("Nume;Name") is refused, as it is not known which one is meant; a
// line whose fields are all empty is skipped; a line with something in a
// field past the header's columns is refused. A file above kMaxCsvFileSize is
// refused before it is read: no list a database can hold comes near it,
// however generously quoted.
//
// Names that a spreadsheet would take as a formula (beginning with = + - @)
// are written behind a ' (as a spreadsheet user types them as text), and so
// is a name beginning with ' itself; the import takes off one ' that stands
// before one of these five characters, so every name comes back as it went
// out, and a name like 'Ion in a file of an earlier version keeps its '. A name holding
// a tab or a line end (which the panel cannot show and the import refuses) is
// not written: the export is refused with its rows.
//
//   ResidentsToCsv / CodesToCsv       the export, in a dialect: separator and header names
//   ResidentsFromCsv / CodesFromCsv   the import: rows, or every line that breaks a rule
//   CsvReasonText                     a reason in English, with its values (the tool's words)
//   AcceptedHeaderNames               a column's accepted header names, "nrap, nrapartament, ..."
//   ReplaceResidents / ReplaceCodes   an image with the list replaced as the editor writes it

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "db/csv.h"
#include "db/panel_image.h"

constexpr std::uint32_t kMaxAccessCode = 0xFFFFFF;  // 24 bits are stored
constexpr std::size_t kMaxCsvFileSize = 256 * 1024;

enum class CsvColumn : std::uint8_t { Apartment, Name, Code };

// One refusal (or, for NameCut, a warning) and its values:
//   FileTooLarge      limit: the size in KiB
//   Utf16, Utf32, BomButNotUtf8, QuoteNotClosed, NoHeaderRow, OutsideCharset   none
//   NoColumn          column
//   ColumnTwice       column; count and limit: the two columns, from 1
//   ExtraFields       count: the line's fields; limit: the header row's
//   TooManyRows       column (Apartment: residents, Code: codes); limit: the most a list holds
//   Empty             column
//   NotWholeNumber    column; text: the cell as the file holds it
//   OutOfRange        column; text: the number's digits; limit: the largest allowed
//   NameCut           text: the name as kept, 16 characters
//   NameTabOrLineEnd  none (an export's refusal: `line` is the list's row)
struct CsvLineError {
  std::size_t line = 0;  // from 1; 0: the file as a whole
  CsvReason reason = CsvReason::OutsideCharset;
  CsvColumn column = CsvColumn::Name;
  std::string text = {};
  std::uint64_t count = 0;
  std::uint64_t limit = 0;
};

struct ResidentsImport {
  std::vector<Resident> residents;
  std::vector<std::size_t> lines;      // the line of each resident
  std::vector<CsvLineError> errors;    // any error refuses the whole import
  std::vector<CsvLineError> warnings;  // names cut to 16 characters
};

struct CodesImport {
  std::vector<std::uint32_t> codes;
  std::vector<std::size_t> lines;  // the line of each code
  std::vector<CsvLineError> errors;
};

// The separator and the header names an export writes; the import reads both.
struct CsvDialect {
  char separator;
  const char* apartment;
  const char* name;
  const char* code;
};
// talvorn-mss's, which scripts rely on.
inline constexpr CsvDialect kCsvForScripts{',', "apartment", "name", "code"};
// The editor's: what a spreadsheet set up for Romanian opens in columns.
inline constexpr CsvDialect kCsvForSpreadsheets{';', "Nr.Ap.", "Nume", "Cod"};

struct CsvExport {
  std::string text;                   // empty when refused
  std::vector<CsvLineError> refused;  // the rows whose names cannot be written
};

CsvExport ResidentsToCsv(std::span<const Resident> residents,
                         const CsvDialect& dialect = kCsvForScripts);
std::string CodesToCsv(std::span<const std::uint32_t> codes,
                       const CsvDialect& dialect = kCsvForScripts);

ResidentsImport ResidentsFromCsv(std::span<const std::uint8_t> file);
CodesImport CodesFromCsv(std::span<const std::uint8_t> file);

std::string CsvReasonText(const CsvLineError& error);
std::string AcceptedHeaderNames(CsvColumn column);

// The slots and codes of the old list are erased (0xFF) first, so the image
// holds what the editor would have written; a list of one or two residents is
// filled up to three with the editor's fill rows. Nothing else changes.
void ReplaceResidents(PanelImage& image, std::vector<Resident> residents);
void ReplaceCodes(PanelImage& image, std::span<const std::uint32_t> codes);
