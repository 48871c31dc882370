#pragma once
// The editor's two lists and spreadsheets: CSV import and export of the
// residents and of the access codes, and rows pasted from a spreadsheet, by
// the core's reader and writer (the same as the command-line tool's). An
// import replaces its table's list and a paste adds its rows at the end; each
// is one step to undo. An import into a list that has rows asks first whether
// the file's rows replace it or follow it. A list that breaks a rule on any line changes nothing:
// the "Eroare" box names the lines, each reason worded in Romanian from the
// core's reason and values. The export writes what a spreadsheet set up for
// Romanian opens in columns: ";" separated, with the headers "Nr.Ap.;Nume" and
// "Cod" that the import reads back; a name that cannot be written (a tab or
// a line end) refuses it, naming the rows.
//
//   btImportResidents / btExportResidents / btImportCodes / btExportCodes   the four buttons
//   PasteRows       Ctrl+V on a table: the clipboard's tab-separated rows, checked as an import
//   ErrorsText      the box's text for the lines that broke a rule
//   RomanianReason  one reason in the window's words, "apartamentul 300 nu este intre 0 si 255"
//   ImportQuestionText  the question before an import: both counts, replace or add

#include <span>
#include <string>

#include "db/csv_tables.h"

int btImportResidents(int panel, int control, int event, void* callbackData, int eventData1,
                      int eventData2);
int btExportResidents(int panel, int control, int event, void* callbackData, int eventData1,
                      int eventData2);
int btImportCodes(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int btExportCodes(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);

// control: TABLE or LISTA_TAG. 1 when the key was Ctrl+V (taken), else 0.
int PasteRows(int panel, int control, int eventData2);

inline constexpr char kCsvErrorTitle[] = "Eroare";
inline constexpr char kCsvNoticeTitle[] = "Atentie";
inline constexpr char kCsvTooLargeText[] =
    "Fisierul depaseste 256 KiB: nu este o lista a bazei de date";
inline constexpr char kImportQuestionTitle[] = "Import CSV";
// control: TABLE or LISTA_TAG; the answers are "Inlocuiti", "Adaugati", "Renunta".
std::string ImportQuestionText(int control, std::size_t in_file, int in_list);
// "Linia 3: ...", one line each ("Randul 3: ..." for an export's rows); a
// reason about the whole file begins with a capital.
std::string ErrorsText(std::span<const CsvLineError> errors, const char* where = "Linia");
std::string RomanianReason(const CsvLineError& error);
