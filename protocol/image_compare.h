#pragma once
// What a read-back proves: the panel's memory compared with the image that was
// written, line by line. The protocol has no checksum; reading the memory back
// and comparing is the only proof that the panel holds what was sent.
//
//   kMemoryLength        the 8192 image bytes of a panel's memory
//   ImageOfLineForm     the image carried by 256 lines in line form (the line ends dropped)
//   ImageDifference     how many of the 256 lines differ, and the first of them
//   CompareImages       two images, line by line

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "protocol/messages.h"

constexpr std::size_t kMemoryLength = kImageLines * kImageLineData;  // 8192

// The 8192 image bytes of the first 8704 bytes of `lines`; bytes the span does
// not hold are taken as 0xFF (empty).
std::vector<std::uint8_t> ImageOfLineForm(std::span<const std::uint8_t> lines);

struct ImageDifference {
  int lines = 0;        // lines of 32 image bytes that differ, 0 to 256
  int first_line = -1;  // the first of them (0 to 255), -1 when none does
  bool operator==(const ImageDifference&) const = default;
};

// Compares the first 8192 bytes of each; a byte that one of them lacks counts
// as a difference.
ImageDifference CompareImages(std::span<const std::uint8_t> written,
                              std::span<const std::uint8_t> read);
