/*
 * Turns a read's line form into the bare 8192-byte image and compares two images line by line.
 * ImageOfLineForm drops each line's two closing bytes and fills what the span lacks with 0xFF;
 * CompareImages counts the 32-byte lines that differ, remembering the first.
 */
#include "protocol/image_compare.h"

#include <algorithm>

std::vector<std::uint8_t> ImageOfLineForm(std::span<const std::uint8_t> lines) {
  std::vector<std::uint8_t> image(kMemoryLength, 0xFF);
  for (std::size_t line = 0; line < kImageLines; ++line) {
    const std::size_t from = line * kImageLineLength;
    if (from >= lines.size()) break;
    const std::size_t count = std::min(kImageLineData, lines.size() - from);
    std::copy_n(lines.begin() + static_cast<std::ptrdiff_t>(from), count,
                image.begin() + static_cast<std::ptrdiff_t>(line * kImageLineData));
  }
  return image;
}

ImageDifference CompareImages(std::span<const std::uint8_t> written,
                              std::span<const std::uint8_t> read) {
  ImageDifference difference;
  for (std::size_t line = 0; line < kImageLines; ++line) {
    bool same = true;
    for (std::size_t i = line * kImageLineData; i < (line + 1) * kImageLineData && same; ++i)
      same = i < written.size() && i < read.size() && written[i] == read[i];
    if (same) continue;
    if (difference.lines == 0) difference.first_line = static_cast<int>(line);
    ++difference.lines;
  }
  return difference;
}
