#include "tools/mss/mss_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "db/charset.h"

namespace {

constexpr char kNotRegularFileText[] = "not a regular file (a device or a FIFO)";

std::string ErrnoText(const std::string& path) { return path + ": " + std::strerror(errno); }

// Reads at most `limit` bytes, a piece at a time (a file may grow meanwhile);
// a read cut short by a signal is taken up again.
bool ReadUpTo(int fd, std::vector<std::uint8_t>& bytes, std::size_t limit) {
  constexpr std::size_t kPiece = 65536;
  while (bytes.size() < limit) {
    const std::size_t got = bytes.size();
    bytes.resize(got + std::min(kPiece, limit - got));
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    bytes.resize(got + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
  }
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

// Opened without waiting, so that a FIFO without a writer cannot hold the
// command, and read only when it is a regular file: a device or FIFO has no
// end to read to (/dev/zero) and is no database file.
FileReadResult ReadFileBytes(const std::string& path, std::size_t limit) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {std::nullopt, ErrnoText(path)};
  struct stat st {};
  std::vector<std::uint8_t> bytes;
  bool ok = fstat(fd, &st) == 0;
  if (ok && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    ok = false;
  }
  if (ok && !S_ISREG(st.st_mode)) {
    close(fd);
    return {std::nullopt, path + ": " + kNotRegularFileText};
  }
  ok = ok && ReadUpTo(fd, bytes, limit);
  FileReadResult result{std::nullopt, ok ? "" : ErrnoText(path)};
  close(fd);
  if (ok) result.bytes = std::move(bytes);
  return result;
}

MssReadResult ReadMssPath(const std::string& path) {
  // The size is asked first, so a large file is refused before it is read.
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      CheckMssFileSize(static_cast<std::uintmax_t>(st.st_size)) != MssRejection::NONE)
    return {std::nullopt, path + ": " + RejectionText(MssRejection::TOO_LONG)};
  // One byte past the limit, so that a file grown since it was asked shows it.
  const FileReadResult read = ReadFileBytes(path, kMssFileMaxLength + 1);
  if (!read.bytes) return {std::nullopt, read.error};
  const MssDecodeResult decoded = DecodeMssFile(*read.bytes);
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

std::string DisplayText(std::span<const std::uint8_t> text) {
  std::string out;
  for (std::uint8_t b : text) out += b == 0 ? std::string(1, ' ') : Utf8OfByte(b);
  return out;
}
