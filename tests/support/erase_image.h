#pragma once
// The erase image written out independently of the program's EraseImage():
// 256 lines of 32 bytes 0xFF, each followed by 0x0D 0x0A, here in an 8710-byte
// buffer whose last six bytes belong to no line (the erase command's own
// buffer holds the 8704 line-form bytes alone).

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
