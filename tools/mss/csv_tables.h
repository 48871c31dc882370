#pragma once
// The resident list and the access codes as CSV tables, both ways, under the
// editor's rules.
//
// Columns are found by their header names, compared without case, spaces,
// dots, underscores or hyphens ("Nr. Ap." is "nrap"):
//   apartment: nrap, nrapartament, numarapartament, numărapartament, apartament, apartment, ap, apt
//   name:      nume, numelocatar, locatar, name, resident
//   code:      cod, coduri, codacces, codrfid, coduriledeaccesrfid, code, accesscode, tag
// Other columns are ignored; a line whose fields are all empty is skipped.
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

struct CsvLineError {
  std::size_t line;
  std::string reason;
};

struct ResidentsImport {
  std::vector<Resident> residents;
  std::vector<CsvLineError> errors;    // any error refuses the whole import
  std::vector<CsvLineError> warnings;  // names cut to 16 characters
};

struct CodesImport {
  std::vector<std::uint32_t> codes;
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
