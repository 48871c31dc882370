#pragma once
// The erase image as the erase command builds its send data: 256 lines of 32
// bytes 0xFF, each followed by 0x0D 0x0A, in an 8710-byte buffer whose last
// six bytes belong to no line.

#include <cstdint>
#include <vector>

inline std::vector<std::uint8_t> EraseSendData() {
  std::vector<std::uint8_t> data;
  for (int i = 1; i <= 8192; ++i) {
    data.push_back(0xFF);
    if (i % 32 == 0) data.insert(data.end(), {0x0D, 0x0A});
  }
  data.resize(8710, 0x00);
  return data;
}
