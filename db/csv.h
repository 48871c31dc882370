#pragma once
// CSV as spreadsheets write it and read it.
//
// Reading: UTF-8 with or without a byte-order mark, or Windows-1250 when the
// file is not valid UTF-8 (turned into UTF-8 through the program's one
// character mapping); UTF-16 (a spreadsheet's "Unicode text") and UTF-32
// are refused by name. The separator (",", ";" or tab) is the one that splits the header row
// into the most fields. Fields as RFC 4180 has them: a field that begins with
// a quote is quoted (doubled quotes, separators and line ends inside it); a
// quote anywhere else is an ordinary character. CR LF, LF or CR line ends.
// Each field keeps the line on which it starts, counted as an editor shows the
// file's lines, for messages.
//
// Writing: UTF-8 with a byte-order mark (which Excel needs to take the file
// as UTF-8), the separator the caller gives (a comma for scripts, a semicolon
// for spreadsheets set up for Romanian, whose decimal separator is the comma),
// CR LF line ends, fields quoted where needed.
//
// Why a file or a line is refused is a reason with its values (CsvReason):
// each program words it in its own language.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Every reason for which a CSV file, one of its lines, or a list being
// written is refused; csv_tables.h says which values each one carries.
enum class CsvReason : std::uint8_t {
  FileTooLarge,
  Utf16,
  Utf32,
  BomButNotUtf8,
  QuoteNotClosed,
  NoHeaderRow,
  NoColumn,
  ColumnTwice,
  ExtraFields,
  TooManyRows,
  Empty,
  NotWholeNumber,
  OutOfRange,
  OutsideCharset,
  NameCut,
  NameTabOrLineEnd,
};
inline constexpr CsvReason kLastCsvReason = CsvReason::NameTabOrLineEnd;

struct CsvRecord {
  std::size_t line;                 // from 1: where the record starts
  std::vector<std::string> fields;  // UTF-8
  std::vector<std::size_t> lines;   // where each field starts
};

struct CsvTable {
  char separator = ',';
  bool was_utf8 = true;
  std::vector<CsvRecord> records;  // the header row first
};

struct CsvReadResult {
  std::optional<CsvTable> table;
  std::size_t error_line = 0;
  CsvReason error = CsvReason::QuoteNotClosed;  // when there is no table
};

CsvReadResult ReadCsv(std::span<const std::uint8_t> file);

// One field as written: quoted when it holds a separator, a quote, a line end
// or spaces at either end.
std::string CsvField(std::string_view utf8);
// A field a spreadsheet keeps as text, digits and all: ="00123", quoted.
std::string CsvTextField(std::string_view text);
// Fields already written, joined by `separator`, CR LF added.
std::string CsvRow(const std::vector<std::string>& fields, char separator = ',');
inline constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
