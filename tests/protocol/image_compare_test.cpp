// The read-back's comparison: how many of the 256 lines differ and which is
// the first, on images and on the line form they travel in.
#include "protocol/image_compare.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Image() {
  Bytes image(kMemoryLength);
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<std::uint8_t>(i * 7 + i / 32);
  return image;
}

struct Case {
  const char* name;
  std::vector<std::size_t> changed;  // image offsets inverted in the read
  std::size_t read_length;
  ImageDifference expected;
};

// Each case inverts the listed bytes with XOR 0xFF, so every named byte surely differs, then cuts
// the read to read_length; expected is the count of differing 32-byte lines and the first one, or
// -1 when none differ.
TEST(CompareImages, CountsTheLinesThatDifferAndNamesTheFirst) {
  const Case cases[] = {
      {"equal", {}, kMemoryLength, {0, -1}},
      {"first byte", {0}, kMemoryLength, {1, 0}},
      {"last byte", {8191}, kMemoryLength, {1, 255}},
      {"two bytes of one line", {32 * 17 + 3, 32 * 17 + 31}, kMemoryLength, {1, 17}},
      {"three lines", {32 * 200, 32 * 40 + 5, 32 * 41}, kMemoryLength, {3, 40}},
      {"read one line short", {}, kMemoryLength - 32, {1, 255}},
      {"read one byte short", {}, kMemoryLength - 1, {1, 255}},
      {"nothing read", {}, 0, {256, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes written = Image();
    Bytes read = written;
    for (std::size_t at : c.changed) read[at] ^= 0xFF;
    read.resize(c.read_length);
    EXPECT_EQ(CompareImages(written, read), c.expected);
    // Swapping the arguments must give the same result, length mismatches included.
    EXPECT_EQ(CompareImages(read, written), c.expected);
  }
}

TEST(CompareImages, ImageOfLineFormDropsTheLineEnds) {
  const Bytes image = Image();
  Bytes lines;
  // Rebuilds the line form: each 32-byte line followed by CR LF, 34 bytes a line.
  for (std::size_t line = 0; line < 256; ++line) {
    lines.insert(lines.end(), image.begin() + static_cast<long>(line * 32),
                 image.begin() + static_cast<long>(line * 32 + 32));
    lines.insert(lines.end(), {0x0D, 0x0A});
  }
  EXPECT_EQ(ImageOfLineForm(lines), image);
  // What the span lacks is empty.
  const Bytes half = ImageOfLineForm(std::span(lines).first(128 * 34 + 10));
  EXPECT_EQ(CompareImages(half, image), (ImageDifference{128, 128}));
  EXPECT_EQ(half[128 * 32 + 9], image[128 * 32 + 9]);
  EXPECT_EQ(half[128 * 32 + 10], 0xFF);
}

}  // namespace
