// Decodes arbitrary bytes as a .mss file, then reads every field of the image
// by its rules, as the editor's open does. A decoded file must also encode
// back to the same image.
#include <algorithm>
#include <cstdlib>

#include "db/charset.h"
#include "db/mss_file.h"

namespace {

void ReadEveryField(const PanelImage& image) {
  const PanelParameters p = ReadParameters(image);
  volatile unsigned sink = p.lock_time + p.panel_address + p.address_time + p.advert_time;
  for (std::uint8_t b : ReadAddressText(image)) sink = sink + CellTextOfByte(b).size();
  for (std::uint8_t b : ReadAdvertText(image)) sink = sink + CellTextOfByte(b).size();
  const std::vector<Resident> residents = ReadResidents(image);
  if (residents.size() > kMaxResidents) std::abort();
  for (const Resident& r : residents) {
    if (r.name.size() > kNameLength) std::abort();
    // A name that nobody edits must survive the character set unchanged.
    const auto back = Utf8ToBytes(BytesToUtf8(r.name));
    if (!back || *back != r.name) std::abort();
    sink = sink + r.apartment;
  }
  const std::vector<std::uint32_t> codes = ReadAccessCodes(image);
  if (codes.size() > kMaxAccessCodes) std::abort();
  for (std::uint32_t c : codes) {
    if (c > 0xFFFFFF) std::abort();
    sink = sink + c;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const MssDecodeResult result = DecodeMssFile(data, size);
  if (result.rejection != MssRejection::NONE) {
    if (size >= kMssFileLength && size <= kMssFileMaxLength && ModelOfCode(data[1]) != MODEL_NONE)
      std::abort();
    return 0;
  }
  ReadEveryField(result.image);
  const MssFileBytes again = EncodeMssFile(result.model, result.image);
  const MssDecodeResult twice = DecodeMssFile(again.data(), again.size());
  if (twice.rejection != MssRejection::NONE || twice.model != result.model ||
      !std::equal(twice.image.bytes.begin(), twice.image.bytes.begin() + kImageLength,
                  result.image.bytes.begin()))
    std::abort();
  return 0;
}
