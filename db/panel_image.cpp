/*
 * Reads and writes the fields of a PanelImage at the fixed offsets given in panel_image.h: the
 * single-byte parameters, two texts with their presence flags, the resident slots under a count
 * byte, and the access codes with their little-endian end pointer. Each writer touches only its
 * own bytes, except that the lock time also zeroes the two reserved bytes. Other fields and erased
 * 0xFF bytes therefore stay as they were. Readers turn the stored form back into what the editor
 * shows.
 */
#include "db/panel_image.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kSpace = 0x20;
constexpr std::size_t kFillerNameLength = 12;

// Slot k starts at 320 + 18 k, so slot 254, the last, starts at 4892 and ends at 4909, before
// code_end at 4928.
std::size_t SlotOffset(std::size_t slot) { return kResidentsOffset + kResidentSlotLength * slot; }

void WriteText(PanelImage& image, std::span<const std::uint8_t> text, std::size_t offset,
               std::size_t flag_offset) {
  std::copy(text.begin(), text.end(), image.bytes.begin() + offset);
  // The flag is computed from the very bytes just written, so the text and its flag cannot
  // disagree.
  image.bytes[flag_offset] = TextFlag(text);
}

template <std::size_t N>
std::array<std::uint8_t, N> ReadText(const PanelImage& image, std::size_t offset) {
  std::array<std::uint8_t, N> text;
  for (std::size_t i = 0; i < N; ++i) {
    const std::uint8_t b = image.bytes[offset + i];
    text[i] = b == kErased ? kSpace : b;
  }
  return text;
}

}  // namespace

void WriteLockTime(PanelImage& image, std::uint8_t seconds) {
  image.bytes[kLockTimeOffset] = seconds;
  // The two reserved bytes are always written with the lock time.
  image.bytes[kReserved1Offset] = 0x00;
  image.bytes[kReserved2Offset] = 0x00;
}

void WritePanelAddress(PanelImage& image, std::uint8_t address) {
  image.bytes[kPanelAddressOffset] = address;
}

void WriteAddressTime(PanelImage& image, std::uint8_t seconds) {
  image.bytes[kAddressTimeOffset] = seconds;
}

void WriteAdvertTime(PanelImage& image, std::uint8_t seconds) {
  image.bytes[kAdvertTimeOffset] = seconds;
}

std::uint8_t ReadLockTime(const PanelImage& image) { return image.bytes[kLockTimeOffset]; }
std::uint8_t ReadPanelAddress(const PanelImage& image) { return image.bytes[kPanelAddressOffset]; }
std::uint8_t ReadAddressTime(const PanelImage& image) { return image.bytes[kAddressTimeOffset]; }
std::uint8_t ReadAdvertTime(const PanelImage& image) { return image.bytes[kAdvertTimeOffset]; }

void WriteParameters(PanelImage& image, const PanelParameters& p) {
  // It goes through the single writers, so the lock time's reserved bytes are zeroed here too.
  WriteLockTime(image, p.lock_time);
  WritePanelAddress(image, p.panel_address);
  WriteAddressTime(image, p.address_time);
  WriteAdvertTime(image, p.advert_time);
}

PanelParameters ReadParameters(const PanelImage& image) {
  return {ReadLockTime(image), ReadPanelAddress(image), ReadAddressTime(image),
          ReadAdvertTime(image)};
}

std::uint8_t TextFlag(std::span<const std::uint8_t> text) {
  if (text.empty()) return 0;
  std::size_t i = text.size() - 1;
  while (i != 0 && text[i] == kSpace) --i;
  // The panel counts a text as present only from index 2 on.
  return i >= 2 ? 1 : 0;
}

void WriteAddressText(PanelImage& image, const AddressText& text) {
  WriteText(image, text, kAddressTextOffset, kHasAddressTextOffset);
}

void WriteAdvertText(PanelImage& image, const AdvertText& text) {
  WriteText(image, text, kAdvertTextOffset, kHasAdvertTextOffset);
}

AddressText ReadAddressText(const PanelImage& image) {
  return ReadText<kAddressTextLength>(image, kAddressTextOffset);
}

AdvertText ReadAdvertText(const PanelImage& image) {
  return ReadText<kAdvertTextLength>(image, kAdvertTextOffset);
}

NameBytes FormatName(std::span<const std::uint8_t> name) {
  NameBytes stored;
  stored.fill(kSpace);
  // Copies up to the first 0x00 or 16 bytes, whichever comes first: "Ion" is stored as "Ion"
  // followed by 13 spaces.
  const auto end = std::find(name.begin(), name.end(), std::uint8_t{0});
  const std::size_t n = std::min<std::size_t>(end - name.begin(), kNameLength);
  std::copy_n(name.begin(), n, stored.begin());
  return stored;
}

std::vector<std::uint8_t> NameOfSlot(std::span<const std::uint8_t, kNameLength> stored) {
  const auto end = std::find(stored.begin(), stored.end(), std::uint8_t{0});
  // Padding spaces are kept, so a name written as "Ion" reads back as 16 bytes.
  return {stored.begin(), end};
}

std::uint8_t ResidentCountByte(std::size_t residents) {
  // One resident gives 0, which ResidentCountOf reads as none; 255 residents give 254.
  return residents == 0 ? 0 : static_cast<std::uint8_t>(residents - 1);
}

std::size_t ResidentCountOf(std::uint8_t count_byte) {
  // c = 4 gives 5; c = 0xFF gives 256 mod 256 = 0.
  return count_byte == 0 ? 0 : (count_byte + 1u) % 256u;
}

std::size_t ResidentRowsToFill(std::size_t rows) {
  return rows == 1 || rows == 2 ? kMinResidentRows - rows : 0;
}

Resident FillerResident() { return {0, std::vector<std::uint8_t>(kFillerNameLength, kSpace)}; }

bool WriteResidents(PanelImage& image, std::span<const Resident> residents) {
  // The count is checked before any byte is written, so a refused list leaves the image as it was.
  if (residents.size() > kMaxResidents) return false;
  image.bytes[kLastResidentOffset] = ResidentCountByte(residents.size());
  for (std::size_t i = 0; i < residents.size(); ++i) {
    const std::size_t at = SlotOffset(i);
    // The apartment is stored high byte first: 300 is stored as 0x01 0x2C.
    image.bytes[at] = static_cast<std::uint8_t>(residents[i].apartment >> 8);
    image.bytes[at + 1] = static_cast<std::uint8_t>(residents[i].apartment & 0xFF);
    const NameBytes name = FormatName(residents[i].name);
    std::copy(name.begin(), name.end(), image.bytes.begin() + at + 2);
  }
  return true;
}

std::vector<Resident> ReadResidents(const PanelImage& image) {
  const std::size_t n = ResidentCountOf(image.bytes[kLastResidentOffset]);
  std::vector<Resident> residents;
  residents.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = SlotOffset(i);
    // An erased slot (0xFF 0xFF) reads as apartment 65535.
    const auto apartment = static_cast<std::uint16_t>(image.bytes[at] << 8 | image.bytes[at + 1]);
    residents.push_back({apartment, NameOfSlot(std::span<const std::uint8_t, kNameLength>(
                                        &image.bytes[at + 2], kNameLength))});
  }
  return residents;
}

std::size_t AccessCodeCountOf(const PanelImage& image) {
  const std::uint32_t code_end = image.bytes[kCodeEndOffset] |
                                 static_cast<std::uint32_t>(image.bytes[kCodeEndOffset + 1]) << 8;
  // Unsigned on purpose: a code_end below 4930 wraps to a huge count, read as none.
  const std::uint32_t m = (code_end - static_cast<std::uint32_t>(kAccessCodesOffset)) / kCodeLength;
  return m > kMaxAccessCodes ? 0 : m;
}

bool WriteAccessCodes(PanelImage& image, std::span<const std::uint32_t> codes) {
  if (codes.size() > kMaxAccessCodes) return false;
  std::size_t at = kAccessCodesOffset;
  for (std::uint32_t code : codes) {
    // The byte casts keep only the low 24 bits: 0x1234567 is stored as 0x23 0x45 0x67.
    image.bytes[at++] = static_cast<std::uint8_t>(code >> 16);
    image.bytes[at++] = static_cast<std::uint8_t>(code >> 8);
    image.bytes[at++] = static_cast<std::uint8_t>(code);
  }
  // at ends at 4930 + 3 M; for 1000 codes that is 7930, stored as 0xFA then 0x1E.
  image.bytes[kCodeEndOffset] = static_cast<std::uint8_t>(at & 0xFF);
  image.bytes[kCodeEndOffset + 1] = static_cast<std::uint8_t>(at >> 8);
  return true;
}

std::vector<std::uint32_t> ReadAccessCodes(const PanelImage& image) {
  const std::size_t m = AccessCodeCountOf(image);
  std::vector<std::uint32_t> codes;
  codes.reserve(m);
  for (std::size_t i = 0, at = kAccessCodesOffset; i < m; ++i, at += kCodeLength) {
    codes.push_back(static_cast<std::uint32_t>(image.bytes[at]) << 16 |
                    static_cast<std::uint32_t>(image.bytes[at + 1]) << 8 | image.bytes[at + 2]);
  }
  return codes;
}
