// Writes a few .mss files for the fuzz target's seed corpus:
//   make_mss_seeds <folder>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "db/mss_file.h"

namespace {

void WriteSeed(const std::string& folder, const char* name, const std::uint8_t* bytes,
               std::size_t n) {
  const std::string path = folder + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    return;
  }
  std::fwrite(bytes, 1, n, f);
  std::fclose(f);
}

void WriteSeed(const std::string& folder, const char* name, const MssFileBytes& file) {
  WriteSeed(folder, name, file.data(), file.size());
}

PanelImage SmallMorvane() {
  PanelImage image;
  WriteParameters(image, {5, 1, 5, 5});
  AddressText address;
  address.fill(' ');
  const std::string street = "Str. Lalelelor 7";
  std::copy(street.begin(), street.end(), address.begin());
  WriteAddressText(image, address);
  AdvertText advert;
  advert.fill(' ');
  WriteAdvertText(image, advert);
  const std::vector<Resident> rows = {
      {10, {'I', 'o', 'n', 0xE3}}, {25, {0xAA, 't', 'e', 'f'}}, FillerResident()};
  WriteResidents(image, rows);
  const std::vector<std::uint32_t> codes = {1193046, 0x0A0D0A, 0xFFFFFF};
  WriteAccessCodes(image, codes);
  return image;
}

PanelImage FullKestrin() {
  PanelImage image;
  WriteParameters(image, {20, 1, 5, 5});
  std::vector<std::uint32_t> codes(1000);
  std::iota(codes.begin(), codes.end(), 0x123000u);
  WriteAccessCodes(image, codes);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  WriteSeed(folder, "erased_morvane.mss", EncodeMssFile(MODEL_MORVANE, PanelImage()));
  WriteSeed(folder, "small_morvane.mss", EncodeMssFile(MODEL_MORVANE, SmallMorvane()));
  WriteSeed(folder, "full_kestrin.mss", EncodeMssFile(MODEL_KESTRIN, FullKestrin()));
  const MssFileBytes header_only = EncodeMssFile(MODEL_KESTRIN, PanelImage());
  WriteSeed(folder, "header_only.mss", header_only.data(), kMssHeaderLength);
  return 0;
}
