/*
 * Converts the 8192-byte panel memory to and from files. DecodeMemoryFile takes the image out of
 * an .mss file or a raw image, and EncodeMemoryMss builds an .mss file from the model's waiting
 * message, 256 lines in line form and a final 0xFF. ReadMemoryFile and WriteMemoryFile run these
 * over a file on disk and report failures through the optional error string.
 */
#include "tools/panel_sim/panel_memory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace panel_sim {

ImageLine LineOfMemory(const PanelMemory& memory, std::size_t n) {
  ImageLine line{};
  // Line n is memory bytes n*32 to n*32+31, so n must be below 256. For n = 2 that is bytes 64 to
  // 95.
  std::copy_n(memory.begin() + n * kImageLineData, kImageLineData, line.begin());
  line[kImageLineData] = 0x0D;
  line[kImageLineData + 1] = 0x0A;
  return line;
}

std::optional<PanelMemory> DecodeMemoryFile(std::span<const std::uint8_t> bytes,
                                            std::string* error) {
  PanelMemory memory{};
  if (bytes.size() >= kMssFileLength - 1) {
    for (std::size_t k = 0; k < kPanelMemorySize; ++k) {
      memory[k] = bytes[kMessageLength + k + 2 * (k / kImageLineData)];
    }
    return memory;
  }
  if (bytes.size() == kPanelMemorySize || bytes.size() == kPanelMemorySize + 1) {
    // A raw image may carry one extra trailing byte, which is ignored.
    std::copy_n(bytes.begin(), kPanelMemorySize, memory.begin());
    return memory;
  }
  if (error) {
    *error = "neither a .mss file (8709 bytes or more) nor an 8192-byte image (" +
             std::to_string(bytes.size()) + " bytes)";
  }
  return std::nullopt;
}

std::vector<std::uint8_t> EncodeMemoryMss(PanelModel model, const PanelMemory& memory) {
  std::vector<std::uint8_t> file;
  file.reserve(kMssFileLength);
  const MessageBytes header = WaitingMessageFor(model);
  file.insert(file.end(), header.begin(), header.end());
  for (std::size_t n = 0; n < kImageLines; ++n) {
    const ImageLine line = LineOfMemory(memory, n);
    file.insert(file.end(), line.begin(), line.end());
  }
  file.push_back(0xFF);
  return file;
}

std::optional<PanelMemory> ReadMemoryFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
  std::string reason;
  std::optional<PanelMemory> memory = DecodeMemoryFile(bytes, &reason);
  if (!memory && error) *error = path + ": " + reason;
  return memory;
}

bool WriteMemoryFile(const std::string& path, PanelModel model, const PanelMemory& memory,
                     std::string* error) {
  const std::vector<std::uint8_t> file = EncodeMemoryMss(model, memory);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out)
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
  if (out) out.close();
  // Opening, writing and closing all leave their failure on the stream, so this one test catches
  // each of them.
  if (!out) {
    if (error) *error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace panel_sim
