// The simulator's memory files: .mss and raw images, read and written.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "db/mss_file.h"
#include "tools/panel_sim/panel_memory.h"

namespace {

using namespace panel_sim;

namespace fs = std::filesystem;

// Consecutive bytes differ, and the k / 256 term shifts each 256-byte page: byte 0 is 0 but byte
// 256 is (1792 + 1) mod 256 = 1, so a page stored in the wrong place shows.
PanelMemory CountingMemory() {
  PanelMemory m{};
  for (std::size_t k = 0; k < m.size(); ++k) m[k] = static_cast<std::uint8_t>(k * 7 + k / 256);
  return m;
}

std::vector<std::uint8_t> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

class MemoryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/panelsim-mem-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(MemoryFileTest, MssDumpHasHeaderLinesAndTrailerAndReadsBack) {
  const PanelMemory memory = CountingMemory();
  const fs::path file = dir_ / "kestrin.mss";
  std::string error;
  ASSERT_TRUE(WriteMemoryFile(file.string(), MODEL_KESTRIN, memory, &error)) << error;

  const std::vector<std::uint8_t> bytes = ReadAll(file);
  // 8710 = 5 header bytes + 256 lines of 34 (32 data bytes, then 0x0D 0x0A) + 1 byte after the
  // last line. Line n's 0x0D therefore sits at 5 + 34n + 32 = 37 + 34n.
  ASSERT_EQ(bytes.size(), 8710u);
  const MessageBytes header = MessageBytesOf(Message::MSG_KESTRIN_WAITING);
  EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
  for (std::size_t n = 0; n < 256; ++n) {
    ASSERT_EQ(bytes[37 + 34 * n], 0x0D) << "line " << n;
    ASSERT_EQ(bytes[38 + 34 * n], 0x0A) << "line " << n;
  }
  EXPECT_EQ(bytes[5 + 100 + 2 * (100 / 32)], memory[100]);

  const std::optional<PanelMemory> back = ReadMemoryFile(file.string(), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, memory);
}

// The two codecs are independent on purpose; each reads what the other writes.
TEST_F(MemoryFileTest, TheProgramsFilesAndTheSimulatorsAgree) {
  const PanelMemory memory = CountingMemory();
  PanelImage image;
  std::copy(memory.begin(), memory.end(), image.bytes.begin());
  // The program's encoder writes and the simulator's decoder reads; then the roles swap, with the
  // other model, so the model must survive as well.
  const MssFileBytes programs = EncodeMssFile(MODEL_KESTRIN, image);
  std::string error;
  const auto loaded = DecodeMemoryFile(programs, &error);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(*loaded, memory);

  const std::vector<std::uint8_t> simulators = EncodeMemoryMss(MODEL_MORVANE, memory);
  // The length is taken from the global namespace, the program's side, not from panel_sim.
  ASSERT_EQ(simulators.size(), ::kMssFileLength);
  const MssDecodeResult decoded = DecodeMssFile(simulators);
  EXPECT_EQ(decoded.model, MODEL_MORVANE);
  EXPECT_TRUE(std::equal(memory.begin(), memory.end(), decoded.image.bytes.begin()));
}

TEST_F(MemoryFileTest, RawImageIsTakenAsItStands) {
  const PanelMemory memory = CountingMemory();
  // 8192 bytes is exactly the memory. 8193 adds one 0x55 that must be dropped, leaving the first
  // 8192 bytes.
  for (std::size_t size : {std::size_t{8192}, std::size_t{8193}}) {
    std::vector<std::uint8_t> raw(memory.begin(), memory.end());
    raw.resize(size, 0x55);
    WriteAll(dir_ / "image.bin", raw);
    std::string error;
    const std::optional<PanelMemory> back = ReadMemoryFile((dir_ / "image.bin").string(), &error);
    ASSERT_TRUE(back) << size << ": " << error;
    EXPECT_EQ(*back, memory) << size;
  }
}

TEST_F(MemoryFileTest, FilesOfNoKnownSizeAndMissingFilesAreRefused) {
  // Sizes near the accepted ones are refused: 8191 is one short of a raw image and 8708 is two
  // short of an .mss file. Each error must name the file.
  for (std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{8191}, std::size_t{8708}}) {
    WriteAll(dir_ / "short", std::vector<std::uint8_t>(size, 0x0A));
    std::string error;
    EXPECT_FALSE(ReadMemoryFile((dir_ / "short").string(), &error)) << size;
    EXPECT_NE(error.find("short"), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(ReadMemoryFile((dir_ / "missing.mss").string(), &error));
  EXPECT_NE(error.find("missing.mss"), std::string::npos) << error;
  // Writing into a folder that does not exist fails instead of creating it.
  EXPECT_FALSE(WriteMemoryFile((dir_ / "no" / "such" / "dir.mss").string(), MODEL_MORVANE,
                               PanelMemory{}, &error));
}

}  // namespace
