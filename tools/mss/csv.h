#pragma once
// CSV as spreadsheets write it and read it.
//
// Reading: UTF-8 with or without a byte-order mark, or Windows-1250 when the
// file is not valid UTF-8 (turned into UTF-8 through the program's one
// character mapping); the separator (",", ";" or tab) is the one that occurs
// most often in the header row outside quotes; quoted fields as RFC 4180
// (doubled quotes, separators and line ends inside quotes); CR LF, LF or CR
// line ends. Each record keeps the line on which it starts, for messages.
//
// Writing: UTF-8 with a byte-order mark (which Excel needs to take the file
// as UTF-8), comma separated, CR LF line ends, fields quoted where needed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct CsvRecord {
  std::size_t line;  // from 1
  std::vector<std::string> fields;  // UTF-8
};

struct CsvTable {
  char separator = ',';
  bool was_utf8 = true;
  std::vector<CsvRecord> records;  // the header row first
};

struct CsvReadResult {
  std::optional<CsvTable> table;
  std::size_t error_line = 0;
  std::string error;
};

bool IsValidUtf8(std::string_view bytes);
CsvReadResult ReadCsv(std::span<const std::uint8_t> file);

// One field as written: quoted when it holds a separator, a quote, a line end
// or spaces at either end.
std::string CsvField(std::string_view utf8);
// A field a spreadsheet keeps as text, digits and all: ="00123", quoted.
std::string CsvTextField(std::string_view text);
std::string CsvRow(const std::vector<std::string>& fields);  // fields already written, CR LF added
inline constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
