// Reading the tool's input files on POSIX systems.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tools/mss/mss_database.h"

namespace {

constexpr char kNotRegularFileText[] = "not a regular file (a device or a FIFO)";

std::string ErrnoText(const std::string& path) { return path + ": " + std::strerror(errno); }

// Reads at most `limit` bytes, a piece at a time (a pipe has no size to ask);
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

std::optional<std::uintmax_t> RegularFileSize(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uintmax_t>(st.st_size);
}
