// Time of talvorn-mss show, check and diff on full databases (255 residents,
// 1000 access codes), each as the command runs: the files read and decoded,
// the report built. Prints figures only.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db/mss_file.h"
#include "tools/mss/mss_cli.h"

namespace {

namespace fs = std::filesystem;

// Every resident and code differs between the two, so diff pairs and reports all of them.
PanelImage FullImage(int variant) {
  PanelImage image;
  WriteParameters(image, {20, 4, 15, 15});
  AddressText address;
  address.fill(variant ? 'B' : 'A');
  WriteAddressText(image, address);
  AdvertText advert;
  advert.fill('R');
  WriteAdvertText(image, advert);
  std::vector<Resident> residents;
  for (int i = 0; i < 255; ++i) {
    const std::string name = "Locatar " + std::to_string(i + variant) + " \xE3\xBA";
    residents.push_back({std::uint16_t(variant ? 254 - i : i),
                         std::vector<std::uint8_t>(name.begin(), name.end())});
  }
  WriteResidents(image, residents);
  std::vector<std::uint32_t> codes;
  for (std::uint32_t i = 0; i < 1000; ++i) codes.push_back(0x100000u + i * 7 + variant);
  WriteAccessCodes(image, codes);
  return image;
}

struct Files {
  fs::path dir = fs::temp_directory_path() / "talvorn_mss_bench";
  std::string a = (dir / "a.mss").string();
  std::string b = (dir / "b.mss").string();
  Files() {
    fs::create_directories(dir);
    for (int variant : {0, 1}) {
      const MssFileBytes file = EncodeMssFile(MODEL_MORVANE, FullImage(variant));
      std::ofstream(variant ? b : a, std::ios::binary)
          .write(reinterpret_cast<const char*>(file.data()), file.size());
    }
  }
  ~Files() { fs::remove_all(dir); }
};

const Files& TheFiles() {
  static const Files files;
  return files;
}

void RunCommand(benchmark::State& state, const std::vector<std::string>& args) {
  std::size_t printed = 0;
  for (auto _ : state) {
    std::ostringstream out, err;
    benchmark::DoNotOptimize(RunMssTool(args, out, err));
    printed = out.str().size();
  }
  state.counters["bytes_printed"] = static_cast<double>(printed);
}

void BM_Show(benchmark::State& state) { RunCommand(state, {"show", TheFiles().a}); }
void BM_ShowJson(benchmark::State& state) { RunCommand(state, {"show", TheFiles().a, "--json"}); }
void BM_Check(benchmark::State& state) { RunCommand(state, {"check", TheFiles().a}); }
void BM_CheckJson(benchmark::State& state) { RunCommand(state, {"check", TheFiles().a, "--json"}); }
void BM_DiffSame(benchmark::State& state) {
  RunCommand(state, {"diff", TheFiles().a, TheFiles().a});
}
void BM_DiffAll(benchmark::State& state) {
  RunCommand(state, {"diff", TheFiles().a, TheFiles().b});
}
void BM_DiffAllJson(benchmark::State& state) {
  RunCommand(state, {"diff", TheFiles().a, TheFiles().b, "--json"});
}
BENCHMARK(BM_Show);
BENCHMARK(BM_ShowJson);
BENCHMARK(BM_Check);
BENCHMARK(BM_CheckJson);
BENCHMARK(BM_DiffSame);
BENCHMARK(BM_DiffAll);
BENCHMARK(BM_DiffAllJson);

}  // namespace

BENCHMARK_MAIN();
