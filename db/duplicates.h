#pragma once
// Duplicates in a database's two lists: apartment numbers that more than one
// resident has, codes that stand more than once. The one set of rules behind
// the command-line check and the editor's marks.
//
//   IsFillRow            a resident row the editor adds to a list of one or two (not a duplicate)
//   DuplicateApartments  the groups of rows that share an apartment number from 1 to 255
//   DuplicateCodes       the groups of rows that share a code

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "db/panel_image.h"

// Rows numbered from 1, as the editor's tables show them, in increasing order;
// groups in increasing order of their value.
struct DuplicateGroup {
  std::uint32_t value;
  std::vector<std::size_t> rows;
};

// At the end of a three-row list: apartment 0 and a blank name of 16 bytes.
bool IsFillRow(std::span<const Resident> residents, std::size_t index);
// Apartment 0 and numbers above 255 are findings of their own, not duplicates.
std::vector<DuplicateGroup> DuplicateApartments(std::span<const Resident> residents);
std::vector<DuplicateGroup> DuplicateCodes(std::span<const std::uint32_t> codes);
