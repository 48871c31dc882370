/*
 * Converts between the program's single-byte Windows-1250 text and UTF-8. A byte becomes a
 * character by indexing kHighHalf. A character becomes a byte by a binary search of kReverse,
 * which holds the same pairs sorted by code point, with the four comma-below letters as a
 * fallback. NextCodePoint is the one strict UTF-8 decoder, and Utf8ToBytes, IsValidUtf8 and
 * Utf8SequenceLength all step through text with it, so they agree on what is malformed.
 */
#include "db/charset.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Windows-1250, bytes 0x80..0xFF (0x00..0x7F are ASCII). The five bytes the
// code page leaves unassigned map to the C1 controls of the same value.
// clang-format off
constexpr std::array<char32_t, 128> kHighHalf = {
    // 0x80
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    // 0x90
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    // 0xA0
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    // 0xB0
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    // 0xC0
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    // 0xD0
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    // 0xE0
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    // 0xF0
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};
// clang-format on

// Romanian comma-below letters, taken on input as 1250's cedilla letters.
constexpr std::array<std::pair<char32_t, std::uint8_t>, 4> kCommaBelow = {{
    {0x0218, 0xAA},  // Ș -> Ş
    {0x0219, 0xBA},  // ș -> ş
    {0x021A, 0xDE},  // Ț -> Ţ
    {0x021B, 0xFE},  // ț -> ţ
}};

using ReverseEntry = std::pair<char32_t, std::uint8_t>;

// Pairs compare by code point first, so after the sort std::lower_bound can find a character;
// std::sort is constexpr from C++20, which lets kReverse be built during compilation.
constexpr std::array<ReverseEntry, 128> MakeReverse() {
  std::array<ReverseEntry, 128> reverse{};
  for (std::size_t i = 0; i < 128; ++i)
    reverse[i] = {kHighHalf[i], static_cast<std::uint8_t>(0x80 + i)};
  std::sort(reverse.begin(), reverse.end());
  return reverse;
}

constexpr std::array<ReverseEntry, 128> kReverse = MakeReverse();

// Writes one code point as one to three UTF-8 bytes; for example U+0161 is below 0x800, giving
// 0xC0|0x05 = 0xC5 and then 0x80|0x21 = 0xA1.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // Every character of the table lies below U+10000.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

// Decodes one UTF-8 sequence at `pos`, advancing it; nothing if malformed.
std::optional<char32_t> NextCodePoint(std::string_view s, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(s[pos]);
  std::size_t extra;
  char32_t cp;
  char32_t minimum;
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
    minimum = 0x10000;
  } else
    return std::nullopt;
  // Needs `extra` bytes after the lead: a two-byte lead at the last position leaves size - pos =
  // 1, which is not more than 1, so it is refused.
  if (s.size() - pos <= extra) return std::nullopt;
  for (std::size_t i = 1; i <= extra; ++i) {
    const auto c = static_cast<unsigned char>(s[pos + i]);
    if ((c & 0xC0) != 0x80) return std::nullopt;
    cp = cp << 6 | (c & 0x3F);
  }
  // Refuses overlong forms, values past U+10FFFF and surrogates; C0 80, for instance, decodes to
  // 0, below the two-byte minimum of 0x80.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  pos += extra + 1;
  return cp;
}

namespace {}  // namespace

char32_t CodePointOfByte(std::uint8_t byte) {
  return byte < 0x80 ? char32_t{byte} : kHighHalf[byte - 0x80];
}

std::optional<std::uint8_t> ByteOfCodePoint(char32_t cp) {
  // U+0000 is refused so that no character is ever stored as the 0x00 byte that ends a name.
  if (cp == 0) return std::nullopt;
  if (cp < 0x80) return static_cast<std::uint8_t>(cp);
  // Searching with byte 0 lands on cp's own entry when there is one, because every stored byte is
  // at least 0x80 and so sorts after it.
  const auto it = std::lower_bound(kReverse.begin(), kReverse.end(), ReverseEntry{cp, 0});
  if (it != kReverse.end() && it->first == cp) return it->second;
  // The comma-below letters are tried only after the table misses, so a character with its own
  // byte never reaches them.
  for (const auto& [comma, byte] : kCommaBelow)
    if (comma == cp) return byte;
  return std::nullopt;
}

std::string Utf8OfByte(std::uint8_t byte) {
  std::string out;
  if (byte != 0) AppendUtf8(out, CodePointOfByte(byte));
  return out;
}

std::string BytesToUtf8(std::span<const std::uint8_t> bytes) {
  std::string out;
  for (std::uint8_t b : bytes) {
    if (b == 0) break;
    AppendUtf8(out, CodePointOfByte(b));
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> Utf8ToBytes(std::string_view utf8) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const auto cp = NextCodePoint(utf8, pos);
    if (!cp) return std::nullopt;
    const auto b = ByteOfCodePoint(*cp);
    if (!b) return std::nullopt;
    bytes.push_back(*b);
  }
  return bytes;
}

std::size_t Utf8SequenceLength(std::string_view utf8, std::size_t at) {
  std::size_t pos = at;
  return NextCodePoint(utf8, pos) ? pos - at : 0;
}

bool IsValidUtf8(std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();)
    if (!NextCodePoint(utf8, pos)) return false;
  return true;
}

std::string CellTextOfByte(std::uint8_t byte) { return Utf8OfByte(byte); }

std::optional<std::uint8_t> ByteOfCellText(std::string_view utf8) {
  // An empty cell stands for a space; text that does not come down to exactly one byte, such as
  // two characters or one without a byte, gives nothing.
  if (utf8.empty()) return std::uint8_t{0x20};
  const auto bytes = Utf8ToBytes(utf8);
  if (!bytes || bytes->size() != 1) return std::nullopt;
  return bytes->front();
}

bool IsOutsideMapping(std::uint8_t byte) {
  const char32_t cp = CodePointOfByte(byte);
  // C0 and C1 controls: 1250's unassigned bytes stand for C1 controls.
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

std::vector<std::uint8_t> ShownName(std::span<const std::uint8_t> name) {
  std::size_t end = name.size();
  while (end > 0 && name[end - 1] == std::uint8_t{' '}) --end;
  return {name.begin(), name.begin() + static_cast<std::ptrdiff_t>(end)};
}

std::string DisplayName(std::span<const std::uint8_t> name) { return BytesToUtf8(ShownName(name)); }
