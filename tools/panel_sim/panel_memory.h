#pragma once
// The simulated panel's memory and the files it is loaded from and dumped to.
// Standard library only.
//
// This codec is deliberately independent of the program's own .mss code in
// db/: the simulator checks the files the program writes instead of sharing
// its faults. Its names live in the namespace panel_sim for the same reason,
// so that both can be included together.
//
//   PanelMemory            the 8192 image bytes that the panel transfers
//   LineOfMemory           image line n in line form (32 bytes, 0x0D 0x0A)
//   DecodeMemoryFile       memory from a .mss file or a raw 8192/8193-byte image
//   EncodeMemoryMss        the 8710-byte .mss file of a memory for a model
//   ReadMemoryFile         DecodeMemoryFile on a file's content
//   WriteMemoryFile        EncodeMemoryMss written to a file

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "protocol/messages.h"

namespace panel_sim {

constexpr std::size_t kPanelMemorySize = kImageLines * kImageLineData;        // 8192
constexpr std::size_t kMssFileLength = kMessageLength + kLineFormLength + 1;  // 8710

using PanelMemory = std::array<std::uint8_t, kPanelMemorySize>;
using ImageLine = std::array<std::uint8_t, kImageLineLength>;

ImageLine LineOfMemory(const PanelMemory& memory, std::size_t n);

// A file of at least 8709 bytes is taken as a .mss file (its header is not
// checked; byte k of the image stands at offset 5 + k + 2*(k/32)); a file of
// 8192 or 8193 bytes as a raw image. Anything else is refused with a reason.
std::optional<PanelMemory> DecodeMemoryFile(std::span<const std::uint8_t> bytes,
                                            std::string* error);

// Header = the model's waiting message, 256 lines, trailing byte 0xFF.
std::vector<std::uint8_t> EncodeMemoryMss(PanelModel model, const PanelMemory& memory);

std::optional<PanelMemory> ReadMemoryFile(const std::string& path, std::string* error);
bool WriteMemoryFile(const std::string& path, PanelModel model, const PanelMemory& memory,
                     std::string* error);

}  // namespace panel_sim
