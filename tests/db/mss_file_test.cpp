#include "db/mss_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// An image with every byte 0..8192 set, so a misplaced byte shows.
PanelImage PatternImage(unsigned seed) {
  PanelImage image;
  std::mt19937 random(seed);
  for (std::size_t k = 0; k < kImageLength; ++k)
    image.bytes[k] = static_cast<std::uint8_t>(random());
  return image;
}

// A database as the editor builds it: every field filled to its maximum.
PanelImage FullImage() {
  PanelImage image;
  WriteParameters(image, {20, 4, 15, 15});
  AddressText address;
  address.fill('A');
  WriteAddressText(image, address);
  AdvertText advert;
  advert.fill('R');
  WriteAdvertText(image, advert);
  std::vector<Resident> rows;
  for (int i = 0; i < 255; ++i)
    rows.push_back({std::uint16_t(i), Bytes(16, std::uint8_t('a' + i % 26))});
  WriteResidents(image, rows);
  std::vector<std::uint32_t> codes(1000);
  std::iota(codes.begin(), codes.end(), 0xABC000u);
  WriteAccessCodes(image, codes);
  return image;
}

bool SameImage(const PanelImage& a, const PanelImage& b) {
  return std::equal(a.bytes.begin(), a.bytes.begin() + kImageLength, b.bytes.begin());
}

class MssFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("talvorn_mss_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const Bytes& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }

  // Opens a file the way the file commands do: size first, refuse a large
  // file without reading it, then read it whole into a buffer one byte longer.
  static MssDecodeResult Open(const fs::path& path) {
    const std::uintmax_t size = fs::file_size(path);
    if (CheckMssFileSize(size) != MssRejection::NONE) {
      MssDecodeResult refused;
      refused.rejection = CheckMssFileSize(size);
      return refused;
    }
    Bytes buffer(size + 1);
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(buffer.data()), std::streamsize(size));
    EXPECT_EQ(std::uintmax_t(in.gcount()), size);
    return DecodeMssFile(buffer.data(), size);
  }

  fs::path dir_;
};

TEST_F(MssFile, LayoutOfAnEncodedFile) {
  const PanelImage image = PatternImage(1);
  for (PanelModel model : {MODEL_KESTRIN, MODEL_MORVANE}) {
    const MssFileBytes file = EncodeMssFile(model, image);
    EXPECT_EQ(file.size(), 8710u);
    const MessageBytes header = WaitingMessageFor(model);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin()));
    EXPECT_EQ(file[1], model == MODEL_KESTRIN ? 0xF1 : 0xF2);
    for (std::size_t n = 0; n < 256; ++n) {
      ASSERT_EQ(file[37 + 34 * n], 0x0D) << n;
      ASSERT_EQ(file[38 + 34 * n], 0x0A) << n;
    }
    EXPECT_EQ(38 + 34 * 255, 8708u);
    for (std::size_t k = 0; k < kImageLength; ++k)
      ASSERT_EQ(file[5 + k + 2 * (k / 32)], image.bytes[k]) << k;
    EXPECT_EQ(file[8709], image.bytes[8192]);
  }
}

TEST_F(MssFile, EncodeDecodeRoundTripThroughRealFiles) {
  const PanelImage images[] = {PanelImage(), FullImage(), PatternImage(2), PatternImage(3)};
  int i = 0;
  for (const PanelImage& image : images) {
    for (PanelModel model : {MODEL_KESTRIN, MODEL_MORVANE}) {
      const MssFileBytes file = EncodeMssFile(model, image);
      const fs::path path =
          Write("db" + std::to_string(i++) + ".mss", Bytes(file.begin(), file.end()));
      EXPECT_EQ(fs::file_size(path), 8710u);
      const MssDecodeResult read = Open(path);
      ASSERT_EQ(read.rejection, MssRejection::NONE);
      EXPECT_EQ(read.model, model);
      EXPECT_TRUE(SameImage(read.image, image));
    }
  }
}

TEST_F(MssFile, FullDatabaseReadsBackFieldByField) {
  const MssFileBytes file = EncodeMssFile(MODEL_MORVANE, FullImage());
  const MssDecodeResult read = Open(Write("full.mss", Bytes(file.begin(), file.end())));
  ASSERT_EQ(read.rejection, MssRejection::NONE);
  EXPECT_EQ(ReadParameters(read.image).lock_time, 20);
  EXPECT_EQ(ReadResidents(read.image).size(), 255u);
  EXPECT_EQ(ReadAccessCodes(read.image).size(), 1000u);
  EXPECT_EQ(ReadAccessCodes(read.image).back(), 0xABC000u + 999);
  EXPECT_EQ(read.image.bytes[8192], 0xFF);
}

TEST_F(MssFile, SizeLimits) {
  Bytes file(kMssFileLength);
  const MssFileBytes encoded = EncodeMssFile(MODEL_MORVANE, PatternImage(4));
  std::copy(encoded.begin(), encoded.end(), file.begin());

  struct Case {
    std::size_t size;
    MssRejection rejection;
  } cases[] = {
      {0, MssRejection::INVALID},       {5, MssRejection::INVALID},
      {8709, MssRejection::INVALID},  // one byte short: never read past its end
      {8710, MssRejection::NONE},       {8800, MssRejection::NONE},
      {20000, MssRejection::NONE},      {20001, MssRejection::TOO_LONG},
      {100000, MssRejection::TOO_LONG},
  };
  for (const Case& c : cases) {
    Bytes content(c.size, 0x5A);
    std::copy_n(file.begin(), std::min(c.size, file.size()), content.begin());
    const MssDecodeResult read = Open(Write("size.mss", content));
    EXPECT_EQ(read.rejection, c.rejection) << c.size;
    if (c.rejection == MssRejection::NONE) {
      EXPECT_EQ(read.model, MODEL_MORVANE);
      EXPECT_TRUE(SameImage(read.image, PatternImage(4))) << c.size;
    }
  }
  EXPECT_EQ(CheckMssFileSize(20000), MssRejection::NONE);
  EXPECT_EQ(CheckMssFileSize(20001), MssRejection::TOO_LONG);

  // The decoder refuses a short buffer without touching a byte past its end.
  const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[8709]);
  std::copy_n(file.begin(), 8709, exact.get());
  EXPECT_EQ(DecodeMssFile(exact.get(), 8709).rejection, MssRejection::INVALID);
  EXPECT_EQ(DecodeMssFile(nullptr, 0).rejection, MssRejection::INVALID);
}

TEST_F(MssFile, OnlyTheModelCodeIsChecked) {
  const PanelImage image = PatternImage(5);
  const MssFileBytes encoded = EncodeMssFile(MODEL_KESTRIN, image);

  Bytes loose(encoded.begin(), encoded.end());
  loose[0] = loose[2] = loose[3] = loose[4] = 0x00;
  loose[1] = 0xF2;
  for (std::size_t n = 0; n < 256; ++n) {  // line ends that are not CR LF
    loose[37 + 34 * n] = 0x0A;
    loose[38 + 34 * n] = static_cast<std::uint8_t>(n);
  }
  const MssDecodeResult read = Open(Write("loose.mss", loose));
  ASSERT_EQ(read.rejection, MssRejection::NONE);
  EXPECT_EQ(read.model, MODEL_MORVANE);
  EXPECT_TRUE(SameImage(read.image, image));

  for (std::uint8_t code : {0x00, 0xF0, 0xF3, 0xFF, 0x1C}) {
    Bytes bad(encoded.begin(), encoded.end());
    bad[1] = code;
    const MssDecodeResult refused = Open(Write("bad.mss", bad));
    EXPECT_EQ(refused.rejection, MssRejection::INVALID) << int(code);
    EXPECT_EQ(refused.model, MODEL_NONE);
  }
}

TEST(MssRejectionTexts, ExactWords) {
  EXPECT_STREQ(kMssRejectionTitle, "Eroare");
  EXPECT_STREQ(RejectionText(MssRejection::TOO_LONG),
               " Fisierul selectat nu reprezinta o baza de date valida");
  EXPECT_STREQ(RejectionText(MssRejection::INVALID),
               "Fisierul selectat nu reprezinta o baza de date valida sau baza de date a fost "
               "compromisa");
  EXPECT_STREQ(RejectionText(MssRejection::NONE), "");
}

}  // namespace
