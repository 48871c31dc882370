#include "db/mss_file.h"

#include <algorithm>

namespace {
constexpr std::uint8_t kCR = 0x0D;
constexpr std::uint8_t kLF = 0x0A;
}  // namespace

const char* RejectionText(MssRejection rejection) {
  switch (rejection) {
    case MssRejection::TOO_LONG: return kMssTooLongText;
    case MssRejection::INVALID: return kMssInvalidText;
    case MssRejection::NONE: break;
  }
  return "";
}

MssFileBytes EncodeMssFile(PanelModel model, const PanelImage& image) {
  MssFileBytes file;
  const MessageBytes header = WaitingMessageFor(model);
  std::copy(header.begin(), header.end(), file.begin());
  std::size_t at = kMssHeaderLength;
  for (std::size_t line = 0; line < kImageLines; ++line) {
    const auto from = image.bytes.begin() + line * kImageLineData;
    at = std::copy(from, from + kImageLineData, file.begin() + at) - file.begin();
    file[at++] = kCR;
    file[at++] = kLF;
  }
  file[at] = image.bytes[kTrailingByteOffset];
  return file;
}

MssRejection CheckMssFileSize(std::uintmax_t size) {
  return size > kMssFileMaxLength ? MssRejection::TOO_LONG : MssRejection::NONE;
}

MssDecodeResult DecodeMssFile(const std::uint8_t* bytes, std::size_t length) {
  MssDecodeResult result;
  if (CheckMssFileSize(length) != MssRejection::NONE) {
    result.rejection = MssRejection::TOO_LONG;
    return result;
  }
  // A short file lacks part of the body: refuse it rather than read past its end.
  if (length < kMssFileLength) {
    result.rejection = MssRejection::INVALID;
    return result;
  }
  result.model = ModelOfCode(bytes[kMssModelCodeOffset]);
  if (result.model == MODEL_NONE) {
    result.rejection = MssRejection::INVALID;
    return result;
  }
  // Each line's last two bytes are dropped as line ends without being looked at.
  const std::uint8_t* line = bytes + kMssHeaderLength;
  for (std::size_t n = 0; n < kImageLines; ++n, line += kImageLineLength)
    std::copy_n(line, kImageLineData, result.image.bytes.begin() + n * kImageLineData);
  result.image.bytes[kTrailingByteOffset] = *line;
  return result;
}

std::vector<std::uint8_t> SavedFileBytes(PanelModel model, const std::uint8_t* receive_buffer) {
  std::vector<std::uint8_t> file(kMssFileLength);
  const MessageBytes header = WaitingMessageFor(model);
  std::copy(header.begin(), header.end(), file.begin());
  // After a complete read the last of these bytes is the 0x1C that opened the
  // stored end message: it stands where the file keeps image byte 8192.
  std::copy_n(receive_buffer, kMssFileLength - kMssHeaderLength, file.begin() + kMssHeaderLength);
  return file;
}

const char* LoadRefusalText(std::span<const std::uint8_t> file) {
  if (file.size() < kShortestSendFile || ModelOfCode(file[kMssModelCodeOffset]) == MODEL_NONE)
    return RejectionText(MssRejection::INVALID);
  return nullptr;
}
