// Time of the .mss encoder and decoder and of writing and reading every field
// of a full database (255 residents, 1000 access codes). Prints figures only.
#include <benchmark/benchmark.h>

#include <numeric>
#include <string>
#include <vector>

#include "db/charset.h"
#include "db/mss_file.h"

namespace {

struct FullFields {
  PanelParameters parameters{20, 4, 15, 15};
  AddressText address;
  AdvertText advert;
  std::vector<Resident> residents;
  std::vector<std::uint32_t> codes;

  FullFields() {
    address.fill('A');
    advert.fill('R');
    for (int i = 0; i < 255; ++i) {
      const std::string name = "Locatar " + std::to_string(i) + " \xE3\xBA";
      residents.push_back({std::uint16_t(i), std::vector<std::uint8_t>(name.begin(), name.end())});
    }
    codes.resize(1000);
    std::iota(codes.begin(), codes.end(), 0x100000u);
  }
};

void WriteAll(PanelImage& image, const FullFields& f) {
  WriteParameters(image, f.parameters);
  WriteAddressText(image, f.address);
  WriteAdvertText(image, f.advert);
  WriteResidents(image, f.residents);
  WriteAccessCodes(image, f.codes);
}

PanelImage FullImage() {
  PanelImage image;
  WriteAll(image, FullFields());
  return image;
}

void BM_EncodeMssFile(benchmark::State& state) {
  const PanelImage image = FullImage();
  for (auto _ : state) {
    MssFileBytes file = EncodeMssFile(MODEL_MORVANE, image);
    benchmark::DoNotOptimize(file);
  }
  state.SetBytesProcessed(state.iterations() * kMssFileLength);
}
BENCHMARK(BM_EncodeMssFile);

void BM_DecodeMssFile(benchmark::State& state) {
  const MssFileBytes file = EncodeMssFile(MODEL_MORVANE, FullImage());
  for (auto _ : state) {
    MssDecodeResult result = DecodeMssFile(file.data(), file.size());
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(state.iterations() * kMssFileLength);
}
BENCHMARK(BM_DecodeMssFile);

// What the editor's save does to the image: a fresh 0xFF image and every field.
void BM_WriteAllFields(benchmark::State& state) {
  const FullFields fields;
  for (auto _ : state) {
    PanelImage image;
    WriteAll(image, fields);
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_WriteAllFields);

// What the editor's open takes out of the image, names turned into UTF-8 text.
void BM_ReadAllFields(benchmark::State& state) {
  const PanelImage image = FullImage();
  for (auto _ : state) {
    PanelParameters p = ReadParameters(image);
    AddressText address = ReadAddressText(image);
    AdvertText advert = ReadAdvertText(image);
    std::vector<Resident> residents = ReadResidents(image);
    std::size_t text = 0;
    for (const Resident& r : residents) text += BytesToUtf8(r.name).size();
    std::vector<std::uint32_t> codes = ReadAccessCodes(image);
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(address);
    benchmark::DoNotOptimize(advert);
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(codes);
  }
}
BENCHMARK(BM_ReadAllFields);

}  // namespace

BENCHMARK_MAIN();
