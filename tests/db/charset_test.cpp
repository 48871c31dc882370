#include "db/charset.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

TEST(Charset, EveryNonZeroByteRoundTripsThroughItsCharacter) {
  std::set<char32_t> seen;
  for (int b = 1; b <= 0xFF; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const char32_t cp = CodePointOfByte(byte);
    EXPECT_NE(cp, 0u) << b;
    EXPECT_TRUE(seen.insert(cp).second) << "two bytes share U+" << std::hex << std::uint32_t(cp);
    EXPECT_EQ(ByteOfCodePoint(cp), byte) << b;
    EXPECT_EQ(Utf8ToBytes(Utf8OfByte(byte)), std::vector<std::uint8_t>{byte}) << b;
  }
  std::vector<std::uint8_t> all;
  for (int b = 1; b <= 0xFF; ++b) all.push_back(static_cast<std::uint8_t>(b));
  EXPECT_EQ(Utf8ToBytes(BytesToUtf8(all)), all);
}

TEST(Charset, RomanianLettersAndUnassignedBytes) {
  struct Case {
    const char* utf8;
    std::uint8_t byte;
  } cases[] = {
      {"ă", 0xE3},      {"Ă", 0xC3},      {"â", 0xE2},      {"Â", 0xC2},      {"î", 0xEE},
      {"Î", 0xCE},      {"ş", 0xBA},      {"Ş", 0xAA},      {"ţ", 0xFE},      {"Ţ", 0xDE},
      {"€", 0x80},      {"Š", 0x8A},      {"ł", 0xB3},      {"˙", 0xFF},      {"\u00A0", 0xA0},
      {"\u0081", 0x81}, {"\u0083", 0x83}, {"\u0088", 0x88}, {"\u0090", 0x90}, {"\u0098", 0x98},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8OfByte(c.byte), c.utf8) << int(c.byte);
    EXPECT_EQ(ByteOfCellText(c.utf8), c.byte) << c.utf8;
  }
}

TEST(Charset, CommaBelowTakenAsCedillaOnInputOnly) {
  EXPECT_EQ(Utf8ToBytes("șțȘȚ"), (std::vector<std::uint8_t>{0xBA, 0xFE, 0xAA, 0xDE}));
  EXPECT_EQ(BytesToUtf8(std::vector<std::uint8_t>{0xBA, 0xFE, 0xAA, 0xDE}), "şţŞŢ");
}

TEST(Charset, CharactersWithoutAByteAndMalformedTextAreRefused) {
  const char* refused[] = {
      "ä€ж",           // Cyrillic has no byte
      "😀",             // outside the BMP
      "\u00C5",        // Å is not in 1250
      "ab\xC3",        // truncated sequence
      "\xC0\xAF",      // overlong '/'
      "\xED\xA0\x80",  // surrogate
      "\xFF",
  };
  for (const char* s : refused) EXPECT_FALSE(Utf8ToBytes(s).has_value()) << s;
  EXPECT_FALSE(Utf8ToBytes(std::string_view("a\0b", 3)).has_value());
  EXPECT_FALSE(ByteOfCodePoint(0).has_value());
  EXPECT_FALSE(ByteOfCodePoint(0x0416).has_value());
}

// Well-formed UTF-8 whatever the character: the one check every reader of
// text files uses, before the character set is asked.
TEST(Charset, Utf8WellFormedness) {
  const struct {
    std::string_view text;
    bool valid;
    std::size_t first_length;
  } cases[] = {
      {"a", true, 1},
      {"\u00E4\u20AC", true, 2},
      {"\U0001F600", true, 4},
      {"ab\xC3", false, 1},
      {"\xC0\xAF", false, 0},          // overlong '/', two bytes
      {"\xE0\x80\xAF", false, 0},      // overlong '/', three bytes
      {"\xED\xA0\x80", false, 0},      // a surrogate
      {"\xF4\x90\x80\x80", false, 0},  // past U+10FFFF
      {"\x80", false, 0},
      {std::string_view("\0", 1), true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(IsValidUtf8(c.text), c.valid);
    EXPECT_EQ(Utf8SequenceLength(c.text, 0), c.first_length);
  }
}

TEST(Charset, TextsEndAtZeroAndCellsHoldOneCharacter) {
  EXPECT_EQ(BytesToUtf8(std::vector<std::uint8_t>{'A', 0xE3, 0, 'B'}), "Aă");
  EXPECT_EQ(CellTextOfByte(0x00), "");
  EXPECT_EQ(CellTextOfByte('x'), "x");
  EXPECT_EQ(ByteOfCellText(""), 0x20);
  EXPECT_EQ(ByteOfCellText("ț"), 0xFE);
  EXPECT_FALSE(ByteOfCellText("ab").has_value());
  EXPECT_FALSE(ByteOfCellText("ж").has_value());
}

}  // namespace
