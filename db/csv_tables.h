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
// Other columns are ignored; a line whose fields are all empty is skipped; a
// line with something in a field past the header's columns is refused. A file
// above kMaxCsvFileSize is refused before it is read: no list a database can
// hold comes near it, however generously quoted.
//
//   ResidentsToCsv / CodesToCsv       the export: header "apartment,name" / "code"
//   ResidentsFromCsv / CodesFromCsv   the import: rows, or every line that breaks a rule
//   ReplaceResidents / ReplaceCodes   an image with the list replaced as the editor writes it

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "db/panel_image.h"

constexpr std::uint32_t kMaxAccessCode = 0xFFFFFF;  // 24 bits are stored
constexpr std::size_t kMaxCsvFileSize = 256 * 1024;

struct CsvLineError {
  std::size_t line;  // 0: the file as a whole
  std::string reason;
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

std::string ResidentsToCsv(std::span<const Resident> residents);
std::string CodesToCsv(std::span<const std::uint32_t> codes);

ResidentsImport ResidentsFromCsv(std::span<const std::uint8_t> file);
CodesImport CodesFromCsv(std::span<const std::uint8_t> file);

// The slots and codes of the old list are erased (0xFF) first, so the image
// holds what the editor would have written; a list of one or two residents is
// filled up to three with the editor's fill rows. Nothing else changes.
void ReplaceResidents(PanelImage& image, std::vector<Resident> residents);
void ReplaceCodes(PanelImage& image, std::span<const std::uint32_t> codes);
