#include "db/panel_image.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<std::uint8_t>;

Bytes At(const PanelImage& image, std::size_t offset, std::size_t length) {
  return Bytes(image.bytes.begin() + offset, image.bytes.begin() + offset + length);
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

template <std::size_t N>
std::array<std::uint8_t, N> TextOf(const std::string& s) {
  std::array<std::uint8_t, N> text;
  text.fill(' ');
  std::copy(s.begin(), s.end(), text.begin());
  return text;
}

void SetCodeEnd(PanelImage& image, std::uint16_t code_end) {
  image.bytes[kCodeEndOffset] = code_end & 0xFF;
  image.bytes[kCodeEndOffset + 1] = code_end >> 8;
}

TEST(PanelImage, NewImageIsAllErasedAndReadsEmpty) {
  const PanelImage image;
  EXPECT_EQ(image.bytes.size(), kImageBufferLength);
  for (std::uint8_t b : image.bytes) ASSERT_EQ(b, 0xFF);

  const PanelParameters p = ReadParameters(image);
  EXPECT_EQ(p.lock_time, 255);
  EXPECT_EQ(p.panel_address, 255);
  EXPECT_EQ(p.address_time, 255);
  EXPECT_EQ(p.advert_time, 255);
  EXPECT_EQ(ReadAddressText(image), TextOf<32>(""));
  EXPECT_EQ(ReadAdvertText(image), TextOf<64>(""));
  EXPECT_TRUE(ReadResidents(image).empty());
  EXPECT_TRUE(ReadAccessCodes(image).empty());
}

TEST(PanelImage, ParametersAtTheirOffsetsWithReservedBytesZero) {
  PanelImage image;
  WriteParameters(image, {5, 1, 7, 12});
  EXPECT_EQ(At(image, 0, 10), (Bytes{5, 0, 0, 1, 0xFF, 0xFF, 0xFF, 7, 12, 0xFF}));
  const PanelParameters p = ReadParameters(image);
  EXPECT_EQ(p.lock_time, 5);
  EXPECT_EQ(p.panel_address, 1);
  EXPECT_EQ(p.address_time, 7);
  EXPECT_EQ(p.advert_time, 12);

  PanelImage alone;
  WriteLockTime(alone, 20);
  EXPECT_EQ(At(alone, 0, 4), (Bytes{20, 0, 0, 0xFF}));
}

TEST(PanelImage, TextFlagCountsFromIndexTwo) {
  struct Case {
    std::string text;
    std::uint8_t flag;
  } cases[] = {
      {"", 0},    {"A", 0},   {" B", 0},  // letter at index 1 only
      {"  C", 1},                         // letter at index 2
      {"AB", 0},  {"ABC", 1}, {std::string(31, ' ') + "Z", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextFlag(TextOf<32>(c.text)), c.flag) << '"' << c.text << '"';
    EXPECT_EQ(TextFlag(TextOf<64>(c.text)), c.flag) << '"' << c.text << '"';
  }
}

TEST(PanelImage, TextsWriteBytesAndFlagsAndReadErasedAsSpace) {
  PanelImage image;
  WriteAddressText(image, TextOf<32>(" B"));
  WriteAdvertText(image, TextOf<64>("  Reclama"));
  EXPECT_EQ(image.bytes[kHasAddressTextOffset], 0);
  EXPECT_EQ(image.bytes[kHasAdvertTextOffset], 1);
  EXPECT_EQ(At(image, 16, 3), Text(" B "));
  EXPECT_EQ(At(image, 48, 9), Text("  Reclama"));
  EXPECT_EQ(image.bytes[112], 0xFF);
  EXPECT_EQ(ReadAdvertText(image), TextOf<64>("  Reclama"));

  // Reading: 0xFF becomes a space, everything else (0x00 too) is unchanged.
  image.bytes[16] = 0x00;
  image.bytes[17] = 0xFF;
  image.bytes[18] = 0xE3;
  const AddressText read = ReadAddressText(image);
  EXPECT_EQ(read[0], 0x00);
  EXPECT_EQ(read[1], ' ');
  EXPECT_EQ(read[2], 0xE3);
}

TEST(PanelImage, ResidentCountRule) {
  struct Case {
    std::size_t n;
    std::uint8_t byte;
  } writes[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {255, 254}};
  for (const Case& c : writes) EXPECT_EQ(ResidentCountByte(c.n), c.byte) << c.n;

  struct Read {
    std::uint8_t byte;
    std::size_t n;
  } reads[] = {{0, 0}, {1, 2}, {2, 3}, {254, 255}, {255, 0}};
  for (const Read& r : reads) EXPECT_EQ(ResidentCountOf(r.byte), r.n) << int(r.byte);

  EXPECT_EQ(ResidentRowsToFill(0), 0u);
  EXPECT_EQ(ResidentRowsToFill(1), 2u);
  EXPECT_EQ(ResidentRowsToFill(2), 1u);
  EXPECT_EQ(ResidentRowsToFill(3), 0u);
  const Resident filler = FillerResident();
  EXPECT_EQ(filler.apartment, 0);
  EXPECT_EQ(filler.name, Text(std::string(12, ' ')));
}

TEST(PanelImage, ResidentSlotsBigEndianApartmentAndPaddedName) {
  std::vector<Resident> rows = {{25, Text("Popescu Ion")}, {300, Text("Nume foarte lung de tot")}};
  for (std::size_t i = ResidentRowsToFill(rows.size()); i > 0; --i)
    rows.push_back(FillerResident());
  PanelImage image;
  ASSERT_TRUE(WriteResidents(image, rows));
  EXPECT_EQ(image.bytes[kLastResidentOffset], 2);
  EXPECT_EQ(At(image, 320, 18), Text(std::string("\x00\x19", 2) + "Popescu Ion     "));
  EXPECT_EQ(At(image, 338, 18), Text(std::string("\x01\x2C", 2) + "Nume foarte lung"));
  EXPECT_EQ(At(image, 356, 18), Text(std::string(2, '\0') + std::string(16, ' ')));
  EXPECT_EQ(image.bytes[374], 0xFF);  // slot 3 untouched

  const std::vector<Resident> read = ReadResidents(image);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].apartment, 25);
  EXPECT_EQ(read[0].name, Text("Popescu Ion     "));
  EXPECT_EQ(read[1].apartment, 300);
  EXPECT_EQ(read[2].name, Text(std::string(16, ' ')));
}

TEST(PanelImage, NamesReadUnchangedEndingAtZero) {
  PanelImage image;
  image.bytes[kLastResidentOffset] = 2;  // three residents
  const std::size_t name0 = 322, name1 = 340, name2 = 358;
  const Bytes raw = {'A', 0xFF, 0xBA, 0x0D};
  std::copy(raw.begin(), raw.end(), image.bytes.begin() + name0);
  image.bytes[name1] = 0x00;
  image.bytes[name2 + 3] = 0x00;
  const std::vector<Resident> read = ReadResidents(image);
  ASSERT_EQ(read.size(), 3u);
  Bytes expected0(16, 0xFF);  // the rest of the slot is still erased and shown as it is
  std::copy(raw.begin(), raw.end(), expected0.begin());
  EXPECT_EQ(read[0].name, expected0);
  EXPECT_EQ(read[0].apartment, 0xFFFF);
  EXPECT_TRUE(read[1].name.empty());
  EXPECT_EQ(read[2].name, Bytes(3, 0xFF));

  // Writing stops at 0x00 as a C string would, and pads with spaces.
  EXPECT_EQ(FormatName(Bytes{'A', 'B', 0, 'C'}), TextOf<16>("AB"));
  EXPECT_EQ(FormatName(Bytes{}), TextOf<16>(""));
}

TEST(PanelImage, FullResidentListRoundTripsAndMoreIsRefused) {
  std::vector<Resident> rows;
  for (int i = 0; i < 255; ++i)
    rows.push_back({std::uint16_t(i), Text("Loc " + std::to_string(i))});
  PanelImage image;
  ASSERT_TRUE(WriteResidents(image, rows));
  EXPECT_EQ(image.bytes[kLastResidentOffset], 254);
  const std::vector<Resident> read = ReadResidents(image);
  ASSERT_EQ(read.size(), 255u);
  for (int i = 0; i < 255; ++i) {
    EXPECT_EQ(read[i].apartment, i);
    const NameBytes stored = FormatName(rows[i].name);
    EXPECT_EQ(read[i].name, Bytes(stored.begin(), stored.end()));
  }
  EXPECT_EQ(image.bytes[kCodeEndOffset], 0xFF);  // the list stops short of code_end

  rows.push_back({1, Text("x")});
  PanelImage refused;
  EXPECT_FALSE(WriteResidents(refused, rows));
  for (std::uint8_t b : refused.bytes) ASSERT_EQ(b, 0xFF);
}

TEST(PanelImage, AccessCodesBigEndianWithLittleEndianEnd) {
  PanelImage image;
  const std::vector<std::uint32_t> codes = {1193046, 0xFFABCDEF, 0};
  ASSERT_TRUE(WriteAccessCodes(image, codes));
  EXPECT_EQ(At(image, 4928, 2), (Bytes{0x4B, 0x13}));  // 4939
  EXPECT_EQ(At(image, 4930, 10), (Bytes{0x12, 0x34, 0x56, 0xAB, 0xCD, 0xEF, 0, 0, 0, 0xFF}));
  EXPECT_EQ(ReadAccessCodes(image), (std::vector<std::uint32_t>{1193046, 0xABCDEF, 0}));
}

TEST(PanelImage, ThousandCodesFillToCodeEnd7930) {
  std::vector<std::uint32_t> codes(1000);
  std::iota(codes.begin(), codes.end(), 0x100000u);
  PanelImage image;
  ASSERT_TRUE(WriteAccessCodes(image, codes));
  EXPECT_EQ(At(image, 4928, 2), (Bytes{0xFA, 0x1E}));
  EXPECT_EQ(image.bytes[7929], (0x100000 + 999) & 0xFF);
  EXPECT_EQ(image.bytes[7930], 0xFF);
  EXPECT_EQ(ReadAccessCodes(image), codes);

  codes.push_back(1);
  PanelImage refused;
  EXPECT_FALSE(WriteAccessCodes(refused, codes));
  for (std::uint8_t b : refused.bytes) ASSERT_EQ(b, 0xFF);
}

TEST(PanelImage, CodeEndReadingRule) {
  struct Case {
    std::uint16_t code_end;
    std::size_t codes;
  } cases[] = {
      {4930, 0},                  // stored 42 13
      {4933, 1},    {4935, 1},    // rounded down to whole codes
      {7930, 1000}, {7933, 0},    // 1001 codes: none
      {4929, 0},                  // below 4930: wraps to a huge count
      {0, 0},       {0xFFFF, 0},  // erased
  };
  for (const Case& c : cases) {
    PanelImage image;
    SetCodeEnd(image, c.code_end);
    EXPECT_EQ(AccessCodeCountOf(image), c.codes) << c.code_end;
    EXPECT_EQ(ReadAccessCodes(image).size(), c.codes) << c.code_end;
  }
  PanelImage image;
  SetCodeEnd(image, 4930);
  EXPECT_EQ(At(image, 4928, 2), (Bytes{0x42, 0x13}));
}

}  // namespace
