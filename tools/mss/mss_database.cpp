#include "tools/mss/mss_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "db/charset.h"

namespace {

constexpr std::uint8_t kSpace = 0x20;

std::string ErrnoText(const std::string& path) { return path + ": " + std::strerror(errno); }

// Reads at most `limit` bytes; a read cut short by a signal is taken up again.
bool ReadUpTo(int fd, std::vector<std::uint8_t>& bytes, std::size_t limit) {
  bytes.resize(limit);
  std::size_t got = 0;
  while (got < limit) {
    const ssize_t n = read(fd, bytes.data() + got, limit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return true;
}

}  // namespace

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
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {std::nullopt, ErrnoText(path)};
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    MssReadResult failed{std::nullopt, ErrnoText(path)};
    close(fd);
    return failed;
  }
  if (S_ISDIR(st.st_mode)) {
    close(fd);
    return {std::nullopt, path + ": " + std::strerror(EISDIR)};
  }
  // The size is asked first, so a large file is refused before it is read.
  if (S_ISREG(st.st_mode) && CheckMssFileSize(static_cast<std::uintmax_t>(st.st_size)) != MssRejection::NONE) {
    close(fd);
    return {std::nullopt, path + ": " + RejectionText(MssRejection::TOO_LONG)};
  }
  std::vector<std::uint8_t> bytes;
  // One byte past the limit, so that a pipe or device that holds more shows it.
  const bool ok = ReadUpTo(fd, bytes, kMssFileMaxLength + 1);
  MssReadResult result{std::nullopt, ok ? "" : ErrnoText(path)};
  close(fd);
  if (!ok) return result;
  const MssDecodeResult decoded = DecodeMssFile(bytes);
  if (decoded.rejection != MssRejection::NONE) return {std::nullopt, path + ": " + RejectionText(decoded.rejection)};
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

bool IsOutsideMapping(std::uint8_t byte) {
  const char32_t cp = CodePointOfByte(byte);
  // C0 and C1 controls: 1250's unassigned bytes stand for C1 controls.
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

std::vector<std::uint8_t> ShownName(std::span<const std::uint8_t> name) {
  std::size_t end = name.size();
  while (end > 0 && name[end - 1] == kSpace) --end;
  return {name.begin(), name.begin() + static_cast<std::ptrdiff_t>(end)};
}

std::string DisplayName(std::span<const std::uint8_t> name) { return BytesToUtf8(ShownName(name)); }

std::string DisplayText(std::span<const std::uint8_t> text) {
  std::string out;
  for (std::uint8_t b : text) out += b == 0 ? std::string(1, ' ') : Utf8OfByte(b);
  return out;
}
