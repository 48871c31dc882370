#include "tools/mss/mss_database.h"

#include "db/charset.h"

MssDatabase DatabaseOf(PanelModel model, const PanelImage& image) {
  MssDatabase db;
  db.model = model;
  db.image = image;
  db.parameters = ReadParameters(image);
  db.address_text = ReadAddressText(image);
  db.advert_text = ReadAdvertText(image);
  db.has_address_text = image.bytes[kHasAddressTextOffset];
  db.has_advert_text = image.bytes[kHasAdvertTextOffset];
  db.residents = ReadResidents(image);
  db.codes = ReadAccessCodes(image);
  return db;
}

MssReadResult ReadMssPath(const std::string& path) {
  // The size is asked first, so a large file is refused before it is read.
  if (const std::optional<std::uintmax_t> size = RegularFileSize(path);
      size && CheckMssFileSize(*size) != MssRejection::NONE)
    return {std::nullopt, path + ": " + RejectionText(MssRejection::TOO_LONG)};
  // One byte past the limit, so that a file grown since it was asked shows it.
  const FileReadResult read = ReadFileBytes(path, kMssFileMaxLength + 1);
  if (!read.bytes) return {std::nullopt, read.error};
  const MssDecodeResult decoded = DecodeMssFile(*read.bytes);
  if (decoded.rejection != MssRejection::NONE)
    return {std::nullopt, path + ": " + RejectionText(decoded.rejection)};
  return {DatabaseOf(decoded.model, decoded.image), ""};
}

const char* ModelName(PanelModel model) {
  switch (model) {
    case MODEL_KESTRIN: return "Kestrin";
    case MODEL_MORVANE: return "Morvane";
    case MODEL_NONE: break;
  }
  return "none";
}

std::string DisplayText(std::span<const std::uint8_t> text) {
  std::string out;
  for (std::uint8_t b : text) out += b == 0 ? std::string(1, ' ') : Utf8OfByte(b);
  return out;
}
