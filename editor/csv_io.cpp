/*
 * Connects the residents table (TABLE) and the code list (LISTA_TAG) to the core's CSV reader and
 * writer. A button or Ctrl+V supplies bytes, Import hands them to ResidentsFromCsv or
 * CodesFromCsv, and any error stops the change before the document is touched. Rows that pass go
 * through PutRows into one new snapshot given to ChangeDocument, so a whole import or paste is a
 * single undo step. Export reads the present document from EditorDocument and writes with
 * WriteFileAtomically. ErrorsText and RomanianReason turn the core's CsvLineError values into the
 * text of the boxes.
 */
#include "editor/csv_io.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

#include "db/charset.h"
#include "editor/editor_image.h"
#include "editor/editor_state.h"
#include "editor/undo.h"
#include "platform/platform.h"
#include "ui/file_errors.h"
#include "ui/folder_memory.h"
#include "ui/talvorn_ui.h"

using namespace ui::baza_date;

namespace {

// The column as the subject of a sentence ("apartamentul ...") and after
// "pentru" ("... pentru apartament").
const char* Subject(CsvColumn column) {
  // Each CsvColumn value has its own case; the empty string after the switch is reached only by a
  // value outside the enum.
  switch (column) {
    case CsvColumn::Apartment: return "apartamentul";
    case CsvColumn::Name: return "numele";
    case CsvColumn::Code: return "codul";
  }
  return "";
}

// Used only by the two header-row reasons, NoColumn and ColumnTwice.
const char* Bare(CsvColumn column) {
  switch (column) {
    case CsvColumn::Apartment: return "apartament";
    case CsvColumn::Name: return "nume";
    case CsvColumn::Code: return "cod";
  }
  return "";
}

}  // namespace

// Builds the text from the reason plus whichever of column, count, limit and text that reason
// needs; count and limit are turned into strings even when unused. For example, OutOfRange with
// column Apartment, text "300" and limit 255 gives "apartamentul 300 nu este intre 0 si 255".
std::string RomanianReason(const CsvLineError& e) {
  const std::string subject = Subject(e.column);
  const std::string count = std::to_string(e.count);
  const std::string limit = std::to_string(e.limit);
  switch (e.reason) {
    case CsvReason::FileTooLarge:
      return "fisierul depaseste " + limit + " KiB: nu este o lista a bazei de date";
    case CsvReason::Utf16:
      return "fisierul este scris in UTF-16, care nu se citeste; salvati-l ca CSV UTF-8";
    case CsvReason::Utf32:
      return "fisierul este scris in UTF-32, care nu se citeste; salvati-l ca CSV UTF-8";
    case CsvReason::BomButNotUtf8:
      return "fisierul incepe cu marcajul UTF-8 (BOM), dar nu este scris in UTF-8";
    case CsvReason::QuoteNotClosed: return "un camp deschis cu ghilimele nu este inchis";
    case CsvReason::NoHeaderRow: return "fisierul nu are rand de antet";
    case CsvReason::NoColumn:
      return std::string("randul de antet nu are coloana pentru ") + Bare(e.column) +
             " (nume acceptate: " + AcceptedHeaderNames(e.column) + ")";
    case CsvReason::ColumnTwice:
      // Here count and limit carry the two column positions, so count 2 and limit 5 read
      // "(coloanele 2 si 5)".
      return std::string("randul de antet are doua coloane pentru ") + Bare(e.column) +
             " (coloanele " + count + " si " + limit + ")";
    // count is the number of fields on the line and limit the number in the header, e.g. "5
    // campuri, randul de antet are 3".
    case CsvReason::ExtraFields: return count + " campuri, randul de antet are " + limit;
    case CsvReason::TooManyRows:
      // The column tells the two lists apart: Code gives "de coduri" and any other column gives
      // "de locatari".
      return "mai mult de " + limit + (e.column == CsvColumn::Code ? " de coduri" : " de locatari");
    // The reasons from here on begin with the column's word in lower case; ErrorsText capitalises
    // it only when the error has no line number.
    case CsvReason::Empty: return subject + " lipseste";
    case CsvReason::NotWholeNumber: return subject + " \"" + e.text + "\" nu este un numar intreg";
    case CsvReason::OutOfRange: return subject + " " + e.text + " nu este intre 0 si " + limit;
    case CsvReason::OutsideCharset: return "numele contine un caracter pe care panoul nu il are";
    case CsvReason::NameCut: return "numele a fost scurtat la 16 caractere: \"" + e.text + "\"";
    case CsvReason::NameTabOrLineEnd:
      return "numele contine un tab sau un sfarsit de rand, pe care panoul nu le poate afisa";
  }
  return "";
}

std::string ErrorsText(std::span<const CsvLineError> errors, const char* where) {
  constexpr std::size_t kShown = 15;  // a box that still fits on the screen
  std::string text;
  for (std::size_t i = 0; i < errors.size() && i < kShown; ++i) {
    if (!text.empty()) text += "\n";
    std::string reason = RomanianReason(errors[i]);
    if (errors[i].line > 0)
      text += std::string(where) + " " + std::to_string(errors[i].line) + ": ";
    else if (!reason.empty())
      reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
    text += reason;
  }
  if (errors.size() > kShown) text += "\n... si inca " + std::to_string(errors.size() - kShown);
  return text;
}

// The wording depends on control alone, and anything other than TABLE is worded as the code list.
// For TABLE with 40 rows in the file and 12 in the list, the text is "Locatari in fisier: 40",
// then "Locatari in lista: 12", then the question.
std::string ImportQuestionText(int control, std::size_t in_file, int in_list) {
  const std::string what = control == TABLE ? "Locatari" : "Coduri de acces";
  return what + " in fisier: " + std::to_string(in_file) + "\n" + what +
         " in lista: " + std::to_string(in_list) +
         "\n\nInlocuiti lista cu randurile fisierului sau le adaugati dupa cele existente?";
}

namespace {

// The two lists as the core's import gives them, whichever table.
struct ImportedRows {
  // Only the vector that matches the table is filled; the other stays empty.
  std::vector<Resident> residents;
  std::vector<std::uint32_t> codes;
  std::vector<CsvLineError> errors;
  // The codes import brings no warnings, so this stays empty for LISTA_TAG; warnings never stop an
  // import.
  std::vector<CsvLineError> warnings;
};

// Any control other than TABLE is read as codes.
ImportedRows Import(int control, std::span<const std::uint8_t> bytes) {
  if (control == TABLE) {
    ResidentsImport r = ResidentsFromCsv(bytes);
    return {std::move(r.residents), {}, std::move(r.errors), std::move(r.warnings)};
  }
  CodesImport c = CodesFromCsv(bytes);
  return {{}, std::move(c.codes), std::move(c.errors), {}};
}

std::size_t RowCount(int control, const ImportedRows& rows) {
  return control == TABLE ? rows.residents.size() : rows.codes.size();
}

// Rows added after the list's own would take it past what the panel holds:
// true after the box that says so.
bool TooManyRows(int control, int have, std::size_t added) {
  // The rows already present plus the added rows are compared with the list's limit; reaching the
  // limit exactly is still allowed.
  const std::size_t limit = control == TABLE ? kMaxResidents : kMaxAccessCodes;
  if (have + added <= limit) return false;
  MessagePopup(kCsvErrorTitle, control == TABLE ? "Randurile adaugate ar depasi 255 de locatari"
                                                : "Randurile adaugate ar depasi 1000 de coduri");
  return true;
}

// The rows go into the list from first_row on (rows past them are dropped
// first), then the change is one step.
void PutRows(int panel, int control, int first_row, const ImportedRows& rows) {
  EditorSnapshot next = DocumentAsShown(panel);
  // first_row is 1-based. A value of 1 keeps no rows (a replace), and have + 1 keeps them all (an
  // add). The min keeps the resize from growing the list when first_row lies past its end.
  const std::size_t keep = static_cast<std::size_t>(first_row - 1);
  if (control == TABLE) {
    next.residents.resize(std::min(keep, next.residents.size()));
    for (const Resident& r : rows.residents)
      next.residents.push_back({r.apartment, DisplayName(r.name)});
  } else {
    next.codes.resize(std::min(keep, next.codes.size()));
    next.codes.insert(next.codes.end(), rows.codes.begin(), rows.codes.end());
  }
  ChangeDocument(panel, std::move(next));
  // Warnings are shown only after the rows are in, so they inform without holding the change back.
  if (!rows.warnings.empty()) MessagePopup(kCsvNoticeTitle, ErrorsText(rows.warnings).c_str());
}

void ImportFile(int panel, int control) {
  std::string path;
  // ChooseCsvFile(false, ...) asks for a file to open; a cancelled dialog returns with nothing
  // changed.
  if (!ChooseCsvFile(false, &path)) return;
  std::vector<std::uint8_t> bytes;
  // Reading stops one byte past kMaxCsvFileSize, which is enough to tell a file that is too large.
  // A read failure gets the shared file-error box.
  if (ReadFileBytes(path, &bytes, kMaxCsvFileSize + 1) != PLAT_OK) {
    ReportFileError(FileAccess::Read, path);
    return;
  }
  // No list that a database holds comes near the limit: a larger file is not
  // read past it.
  if (bytes.size() > kMaxCsvFileSize) {
    MessagePopup(kCsvErrorTitle, kCsvTooLargeText);
    return;
  }
  const ImportedRows rows = Import(control, bytes);
  // A single error stops the whole import, so no part of the file is applied.
  if (!rows.errors.empty()) {
    MessagePopup(kCsvErrorTitle, ErrorsText(rows.errors).c_str());
    return;
  }
  // A list is never replaced without a question: a short file would drop the rest.
  int have = 0;
  // have is the table's row count; with 0 rows there is nothing to lose and no question is asked.
  GetNumTableRows(panel, control, &have);
  int first_row = 1;
  if (have > 0) {
    const std::string question = ImportQuestionText(control, RowCount(control, rows), have);
    const int answer = GenericMessagePopup(kImportQuestionTitle, question.c_str(), "Inlocuiti",
                                           "Adaugati", "Renunta");
    // Answer 3 ("Renunta") cancels, and answer 2 ("Adaugati") appends; answer 1 ("Inlocuiti")
    // leaves first_row at 1, so PutRows drops every existing row.
    if (answer == 3) return;
    if (answer == 2) {
      // The limit is checked only when adding.
      if (TooManyRows(control, have, RowCount(control, rows))) return;
      first_row = have + 1;
    }
  }
  PutRows(panel, control, first_row, rows);
}

// "bloc12_locatari.csv" beside "bloc12.mss"; none for a new database.
std::string ExportName(int control) {
  const std::string database = EditedFileName();
  if (database.empty()) return "";
  // With no dot in the name, rfind gives npos and substr keeps the whole name, so "bloc12" becomes
  // "bloc12_locatari.csv".
  const std::size_t dot = database.rfind('.');
  return database.substr(0, dot) + (control == TABLE ? "_locatari.csv" : "_coduri.csv");
}

// Spreadsheets set up for Romanian take the comma as the decimal separator
// and open a comma-separated file in one column: the editor writes ";".
void ExportFile(int control) {
  const EditorSnapshot& document = EditorDocument();
  std::string csv;
  if (control == TABLE) {
    // Rows that ResidentsToCsv refuses stop the export before any file dialog opens, so nothing is
    // written.
    CsvExport residents = ResidentsToCsv(ResidentsOfDocument(document), kCsvForSpreadsheets);
    if (!residents.refused.empty()) {
      const std::string text =
          "Lista nu a fost exportata:\n" + ErrorsText(residents.refused, "Randul");
      MessagePopup(kCsvErrorTitle, text.c_str());
      return;
    }
    csv = std::move(residents.text);
  } else {
    csv = CodesToCsv(CodesOfDocument(document), kCsvForSpreadsheets);
  }
  std::string path;
  // The suggested name is empty for a database that has no file name yet.
  if (!ChooseCsvFile(true, &path, ExportName(control))) return;
  // The text's bytes are passed as unsigned char; a failed write gets the write-error box.
  if (WriteFileAtomically(path, reinterpret_cast<const unsigned char*>(csv.data()), csv.size()) !=
      PLAT_OK)
    ReportFileError(FileAccess::Write, path);
}

// Copies the text byte for byte, so UTF-8 from the clipboard reaches the reader unchanged.
std::vector<std::uint8_t> BytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Rows copied from a spreadsheet seldom bring their header: the table's own
// header is put before them, and their line numbers are the clipboard's. Rows
// that bring a header of their own are taken as they come.
ImportedRows PastedRows(int control, const std::string& clipboard) {
  // The header is tab-separated, matching the tabs between rows copied from a spreadsheet.
  const std::string header = control == TABLE ? "apartment\tname\n" : "code\n";
  ImportedRows rows = Import(control, BytesOf(header + clipboard));
  for (CsvLineError& e : rows.errors) e.line = e.line > 0 ? e.line - 1 : 0;
  for (CsvLineError& e : rows.warnings) e.line = e.line > 0 ? e.line - 1 : 0;
  if (rows.errors.empty()) return rows;
  // When the read with the added header fails, the clipboard is read alone in case it brings its
  // own header. If that read fails too, the first read's errors are reported, already in clipboard
  // line numbers.
  ImportedRows as_is = Import(control, BytesOf(clipboard));
  return as_is.errors.empty() ? as_is : rows;
}

}  // namespace

int PasteRows(int panel, int control, int eventData2) {
  // Returning 0 leaves the key alone when it is not Ctrl+V or when the table is in edit state.
  if (GetKeyPressEventChord(eventData2) != 'V' || TableRunState(panel, control) == VAL_EDIT_STATE)
    return 0;
  const ImportedRows rows = PastedRows(control, GetClipboardText());
  if (!rows.errors.empty()) {
    MessagePopup(kCsvErrorTitle, ErrorsText(rows.errors).c_str());
    return 1;
  }
  int have = 0;
  GetNumTableRows(panel, control, &have);
  // A paste always adds after the last row, with the same limit check as an import that adds.
  if (TooManyRows(control, have, RowCount(control, rows))) return 1;
  PutRows(panel, control, have + 1, rows);
  return 1;
}

// The four buttons act only on EVENT_COMMIT. The exports need no panel because they read
// EditorDocument.
int btImportResidents(int panel, int, int event, void*, int, int) {
  if (event == EVENT_COMMIT) ImportFile(panel, TABLE);
  return 0;
}

int btExportResidents(int, int, int event, void*, int, int) {
  if (event == EVENT_COMMIT) ExportFile(TABLE);
  return 0;
}

int btImportCodes(int panel, int, int event, void*, int, int) {
  if (event == EVENT_COMMIT) ImportFile(panel, LISTA_TAG);
  return 0;
}

int btExportCodes(int, int, int event, void*, int, int) {
  if (event == EVENT_COMMIT) ExportFile(LISTA_TAG);
  return 0;
}
