#pragma once
// The one single-byte character set of the program: Windows-1250, the code
// page of Romanian Windows systems, in which the panel's texts and names are
// stored. Every byte 0x01..0xFF stands for exactly one Unicode character and
// back, so texts and names that nobody edited are saved byte for byte as they
// were read. The five bytes that 1250 leaves unassigned (0x81, 0x83, 0x88,
// 0x90, 0x98) stand for the C1 control characters of the same value. Byte 0x00
// ends a name and shows as an empty cell; no character is written as 0x00.
//
// Romanian: 1250 has only the cedilla forms of s and t (0xAA Ş, 0xBA ş,
// 0xDE Ţ, 0xFE ţ). The comma-below forms that Linux keyboards type
// (U+0218..U+021B) are taken on input as those same bytes; reading always
// gives the cedilla forms. Every other character without a byte is refused.
//
//   CodePointOfByte   the character of a byte (0x00 gives U+0000)
//   ByteOfCodePoint   the byte of a character, or nothing when it has none
//   Utf8OfByte        the character of a byte as UTF-8 (0x00 gives "")
//   BytesToUtf8       bytes as UTF-8 text, ending early at a 0x00 byte
//   Utf8ToBytes       UTF-8 text as bytes, or nothing if any character has no byte
//   Utf8SequenceLength  the length of the well-formed UTF-8 sequence at a position, or 0
//   NextCodePoint     the character of the well-formed UTF-8 sequence at a position, past it
//   IsValidUtf8       every sequence well formed (no overlong forms, surrogates, or past U+10FFFF)
//   CellTextOfByte    what a one-character text cell shows for a byte
//   ByteOfCellText    the byte a one-character text cell gives (empty: a space)
//   IsOutsideMapping  a byte that has no printable character (controls, the unassigned five)
//   ShownName         a resident's name as compared and reported: trailing spaces dropped
//   DisplayName       that name as UTF-8 through the mapping

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

char32_t CodePointOfByte(std::uint8_t byte);
std::optional<std::uint8_t> ByteOfCodePoint(char32_t code_point);

std::string Utf8OfByte(std::uint8_t byte);
std::string BytesToUtf8(std::span<const std::uint8_t> bytes);
// Nothing for malformed UTF-8, U+0000, or a character that has no byte.
std::optional<std::vector<std::uint8_t>> Utf8ToBytes(std::string_view utf8);
std::size_t Utf8SequenceLength(std::string_view utf8, std::size_t at);
// Decodes the sequence at `pos` (< utf8.size()) and moves `pos` past it;
// nothing when it is malformed (`pos` then says nothing useful).
std::optional<char32_t> NextCodePoint(std::string_view utf8, std::size_t& pos);
bool IsValidUtf8(std::string_view utf8);

// Cells of the address and advertisement texts hold at most one character.
std::string CellTextOfByte(std::uint8_t byte);
// Empty gives a space; one character gives its byte; anything else nothing.
std::optional<std::uint8_t> ByteOfCellText(std::string_view utf8);

bool IsOutsideMapping(std::uint8_t byte);
std::vector<std::uint8_t> ShownName(std::span<const std::uint8_t> name);
std::string DisplayName(std::span<const std::uint8_t> name);
