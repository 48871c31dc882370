#pragma once
// A .mss database as the tool sees it: the file read and decoded with the
// editor's rejections, and every field taken out by the image's own rules.
//
//   ReadFileBytes      a path -> its bytes (at most a limit), or the message naming the file
//                      (file_read_posix.cpp, file_read_windows.cpp)
//   ReadMssPath        a path -> the decoded file, or the message naming the file
//   DatabaseOf         model and image -> the fields the tool reports on
//   ModelName          "Kestrin", "Morvane"
//   DisplayText        a text's bytes as shown: 0x00 as a space, the rest through the mapping

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "db/charset.h"
#include "db/mss_file.h"
#include "db/panel_image.h"

struct MssDatabase {
  PanelModel model = MODEL_NONE;
  PanelImage image;
  PanelParameters parameters{};
  AddressText address_text{};
  AdvertText advert_text{};
  std::uint8_t has_address_text = 0;  // the stored flag bytes, as found
  std::uint8_t has_advert_text = 0;
  std::vector<Resident> residents;
  std::vector<std::uint32_t> codes;
};

MssDatabase DatabaseOf(PanelModel model, const PanelImage& image);

struct FileReadResult {
  std::optional<std::vector<std::uint8_t>> bytes;
  std::string error;  // "PATH: reason" when there are no bytes
};
// Reads the file whole, or its first `limit` bytes; a folder, a device and a
// FIFO are refused, without waiting for a FIFO's writer.
FileReadResult ReadFileBytes(const std::string& path, std::size_t limit);
// The size of a regular file; nothing for anything else or nothing there.
std::optional<std::uintmax_t> RegularFileSize(const std::string& path);

struct MssReadResult {
  std::optional<MssDatabase> database;
  std::string error;  // "PATH: reason" when there is no database
};
// Refuses, as the editor's open does, a file above 20000 bytes before reading
// it, and a short file or an unknown model code after; the error names the file
// and gives the editor's rejection text, or the system's reason when the file
// cannot be read at all.
MssReadResult ReadMssPath(const std::string& path);

const char* ModelName(PanelModel model);

std::string DisplayText(std::span<const std::uint8_t> text);
