#pragma once
// The panel's whole database as one block of 8193 bytes (offsets 0 to 8192),
// held in a 9000-byte buffer that starts out all 0xFF, as erased panel memory
// does. Only the editor looks inside it; transfers move it byte for byte.
// Numbers are big-endian except code_end, which is little-endian.
//
//   PanelImage                    the buffer; a new one is all 0xFF
//   WriteLockTime/ReadLockTime    offset 0; writing also sets reserved bytes 1, 2 to 0x00
//   WritePanelAddress/Read...     offset 3
//   WriteAddressTime/Read...      offset 7
//   WriteAdvertTime/Read...       offset 8
//   WriteParameters/ReadParameters  the four parameters together
//   TextFlag                      the text-flag rule (a non-space at index 2 or later)
//   WriteAddressText/ReadAddressText  32 bytes at 16 and has_address_text at 5
//   WriteAdvertText/ReadAdvertText    64 bytes at 48 and has_advert_text at 6
//   FormatName                    a name as its 16 stored bytes (first 16, space padded)
//   NameOfSlot                    16 stored name bytes as read (ending early at 0x00)
//   ResidentCountByte/ResidentCountOf  the count rule, both ways
//   ResidentRowsToFill/FillerResident  rows the editor adds to a table of 1 or 2 rows
//   WriteResidents/ReadResidents  last_resident at 4 and the slots from 320
//   AccessCodeCountOf/WriteAccessCodes/ReadAccessCodes  code_end at 4928, codes from 4930

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

constexpr std::size_t kImageLength = 8193;        // offsets 0 to 8192
constexpr std::size_t kImageBufferLength = 9000;  // the buffer that holds it
constexpr std::uint8_t kErased = 0xFF;

// Field offsets.
constexpr std::size_t kLockTimeOffset = 0;
constexpr std::size_t kReserved1Offset = 1;
constexpr std::size_t kReserved2Offset = 2;
constexpr std::size_t kPanelAddressOffset = 3;
constexpr std::size_t kLastResidentOffset = 4;
constexpr std::size_t kHasAddressTextOffset = 5;
constexpr std::size_t kHasAdvertTextOffset = 6;
constexpr std::size_t kAddressTimeOffset = 7;
constexpr std::size_t kAdvertTimeOffset = 8;
constexpr std::size_t kAddressTextOffset = 16;
constexpr std::size_t kAdvertTextOffset = 48;
constexpr std::size_t kResidentsOffset = 320;
constexpr std::size_t kCodeEndOffset = 4928;
constexpr std::size_t kAccessCodesOffset = 4930;
constexpr std::size_t kTrailingByteOffset = 8192;

constexpr std::size_t kAddressTextLength = 32;
constexpr std::size_t kAdvertTextLength = 64;
constexpr std::size_t kResidentSlotLength = 18;  // apartment (2) + name (16)
constexpr std::size_t kNameLength = 16;
constexpr std::size_t kMaxResidents = 255;
constexpr std::uint16_t kMaxApartment = 255;  // the largest apartment number the editor takes
constexpr std::size_t kMinResidentRows = 3;   // a count byte of 0 cannot mean one resident
constexpr std::size_t kCodeLength = 3;
constexpr std::size_t kMaxAccessCodes = 1000;

struct PanelImage {
  std::array<std::uint8_t, kImageBufferLength> bytes;
  PanelImage() { bytes.fill(kErased); }
};

// Parameters: one unsigned byte each.
void WriteLockTime(PanelImage& image, std::uint8_t seconds);
void WritePanelAddress(PanelImage& image, std::uint8_t address);
void WriteAddressTime(PanelImage& image, std::uint8_t seconds);
void WriteAdvertTime(PanelImage& image, std::uint8_t seconds);
std::uint8_t ReadLockTime(const PanelImage& image);
std::uint8_t ReadPanelAddress(const PanelImage& image);
std::uint8_t ReadAddressTime(const PanelImage& image);
std::uint8_t ReadAdvertTime(const PanelImage& image);

struct PanelParameters {
  std::uint8_t lock_time;
  std::uint8_t panel_address;
  std::uint8_t address_time;
  std::uint8_t advert_time;
};
void WriteParameters(PanelImage& image, const PanelParameters& parameters);
PanelParameters ReadParameters(const PanelImage& image);

// Texts. Writing takes the bytes as the cells give them (an empty cell is
// already a space) and sets the text's flag; reading turns 0xFF into a space
// and gives every other byte unchanged (0x00 is an empty cell to the editor).
using AddressText = std::array<std::uint8_t, kAddressTextLength>;
using AdvertText = std::array<std::uint8_t, kAdvertTextLength>;
std::uint8_t TextFlag(std::span<const std::uint8_t> text);
void WriteAddressText(PanelImage& image, const AddressText& text);
void WriteAdvertText(PanelImage& image, const AdvertText& text);
AddressText ReadAddressText(const PanelImage& image);
AdvertText ReadAdvertText(const PanelImage& image);

// Residents. A name is kept as the bytes of the one-byte character set.
struct Resident {
  std::uint16_t apartment;
  std::vector<std::uint8_t> name;
};
using NameBytes = std::array<std::uint8_t, kNameLength>;
// Left-aligned, padded with spaces to 16, of which the first 16 are kept; like
// "%-16s", a byte 0x00 ends the name.
NameBytes FormatName(std::span<const std::uint8_t> name);
// The stored bytes unchanged, ending early at the first 0x00.
std::vector<std::uint8_t> NameOfSlot(std::span<const std::uint8_t, kNameLength> stored);

// Count rule: N = 0 gives 0, otherwise N - 1; c = 0 gives none, otherwise
// (c + 1) mod 256 (so 0xFF, erased memory, gives none).
std::uint8_t ResidentCountByte(std::size_t residents);
std::size_t ResidentCountOf(std::uint8_t count_byte);
// A table of one or two rows is filled up to three before saving, with rows
// of apartment 0 and a name of twelve spaces: how many rows to add, and one row.
std::size_t ResidentRowsToFill(std::size_t rows);
Resident FillerResident();
// Writes the count byte and slots 0 to N-1; the slots after them stay as they
// were (0xFF in a fresh image). Refuses more than 255 residents: returns false
// and writes nothing. One or two rows are written as given (fill them first).
bool WriteResidents(PanelImage& image, std::span<const Resident> residents);
std::vector<Resident> ReadResidents(const PanelImage& image);

// Access codes: 24-bit big-endian from 4930, code_end = 4930 + 3 M little-endian.
// Reading: M = (code_end - 4930) / 3 on unsigned 32-bit numbers; above 1000, none.
std::size_t AccessCodeCountOf(const PanelImage& image);
// Only the low 24 bits of each code are stored. Refuses more than 1000 codes
// (they could not be read back, and past 1087 they would run off the image):
// returns false and writes nothing.
bool WriteAccessCodes(PanelImage& image, std::span<const std::uint32_t> codes);
std::vector<std::uint32_t> ReadAccessCodes(const PanelImage& image);
