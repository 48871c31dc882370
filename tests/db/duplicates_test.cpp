// The duplicate rules of the two lists, shared by the command-line check and
// the editor's marks.

#include "db/duplicates.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

Resident Named(std::uint16_t apartment, const char* name = "Ana") {
  const std::string text = name;
  const NameBytes stored = FormatName(std::vector<std::uint8_t>(text.begin(), text.end()));
  return {apartment, {stored.begin(), stored.end()}};
}

struct GroupRows {
  std::uint32_t value;
  std::vector<std::size_t> rows;
  bool operator==(const GroupRows&) const = default;
};

std::vector<GroupRows> Rows(const std::vector<DuplicateGroup>& groups) {
  std::vector<GroupRows> out;
  for (const DuplicateGroup& g : groups) out.push_back({g.value, g.rows});
  return out;
}

TEST(DuplicatesTest, ApartmentsSharedByRowsFrom1To255) {
  struct Case {
    const char* name;
    std::vector<Resident> residents;
    std::vector<GroupRows> groups;
  } cases[] = {
      {"none", {Named(1), Named(2), Named(3)}, {}},
      {"two pairs, in order of the number",
       {Named(9), Named(4), Named(9), Named(4), Named(4)},
       {{4, {2, 4, 5}}, {9, {1, 3}}}},
      {"apartment 0 is a finding of its own", {Named(0), Named(0, "Ion"), Named(5), Named(6)}, {}},
      {"above 255 is a finding of its own", {Named(300), Named(300), Named(5)}, {}},
      {"the editor's fill rows", {Named(7), Named(0, ""), Named(0, "")}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Rows(DuplicateApartments(c.residents)), c.groups) << c.name;
}

TEST(DuplicatesTest, FillRowsAreTheBlankZeroRowsAtTheEndOfThree) {
  const std::vector<Resident> filled = {Named(7), Named(0, ""), Named(0, "")};
  EXPECT_FALSE(IsFillRow(filled, 0));
  EXPECT_TRUE(IsFillRow(filled, 1));
  EXPECT_TRUE(IsFillRow(filled, 2));
  const std::vector<Resident> four = {Named(7), Named(8), Named(0, ""), Named(0, "")};
  EXPECT_FALSE(IsFillRow(four, 3));
  const std::vector<Resident> named = {Named(7), Named(0, ""), Named(0, "Ion")};
  EXPECT_FALSE(IsFillRow(named, 1));
}

TEST(DuplicatesTest, CodesSharedByRows) {
  const std::vector<std::uint32_t> codes = {5, 16777215, 0, 5, 0, 0, 7};
  EXPECT_EQ(Rows(DuplicateCodes(codes)), (std::vector<GroupRows>{{0, {3, 5, 6}}, {5, {1, 4}}}));
}

}  // namespace
