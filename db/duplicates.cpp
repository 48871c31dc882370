/*
 * Groups repeated values by collecting, in an ordered map, the 1-based row numbers at which each
 * value occurs, and then keeping the values seen more than once. The map's order and the
 * increasing scan give the sorted groups and rows that the header promises.
 */
#include "db/duplicates.h"

#include <algorithm>
#include <map>

namespace {

std::vector<DuplicateGroup> GroupsOf(
    const std::map<std::uint32_t, std::vector<std::size_t>>& rows_of) {
  std::vector<DuplicateGroup> groups;
  for (const auto& [value, rows] : rows_of)
    if (rows.size() > 1) groups.push_back({value, rows});
  return groups;
}

bool BlankName(const std::vector<std::uint8_t>& name) {
  // The name must be exactly 16 bytes, as a slot read back from an image holds, so a twelve-space
  // FillerResident name that has not been written yet does not count.
  return name.size() == kNameLength &&
         std::all_of(name.begin(), name.end(), [](std::uint8_t b) { return b == ' ' || b == 0; });
}

}  // namespace

bool IsFillRow(std::span<const Resident> residents, std::size_t index) {
  if (residents.size() != kMinResidentRows) return false;
  // ResidentRowsToFill(1) is 2, so only indexes 1 and 2 can qualify, and every row from index to
  // the end must be blank: in (5,"Ion"), (0,blank), (0,blank), rows 1 and 2 are fill rows.
  if (index < kMinResidentRows - ResidentRowsToFill(1)) return false;
  for (std::size_t k = index; k < residents.size(); ++k)
    if (residents[k].apartment != 0 || !BlankName(residents[k].name)) return false;
  return true;
}

std::vector<DuplicateGroup> DuplicateApartments(std::span<const Resident> residents) {
  std::map<std::uint32_t, std::vector<std::size_t>> rows_of;
  for (std::size_t i = 0; i < residents.size(); ++i) {
    const std::uint16_t apartment = residents[i].apartment;
    if (apartment == 0 || apartment > kMaxApartment || IsFillRow(residents, i)) continue;
    rows_of[apartment].push_back(i + 1);
  }
  return GroupsOf(rows_of);
}

std::vector<DuplicateGroup> DuplicateCodes(std::span<const std::uint32_t> codes) {
  std::map<std::uint32_t, std::vector<std::size_t>> rows_of;
  for (std::size_t i = 0; i < codes.size(); ++i) rows_of[codes[i]].push_back(i + 1);
  return GroupsOf(rows_of);
}
