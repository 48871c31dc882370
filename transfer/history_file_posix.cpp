// The history file on Linux (history.h). Each entry is one write() on a
// descriptor opened with O_APPEND: the kernel puts it at the file's end
// whole, so two programs appending at once never interleave their lines.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "transfer/history.h"

namespace {

std::string Failure(const std::string& path) { return path + ": " + std::strerror(errno); }

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

std::string AppendHistoryLine(const std::string& path, const HistoryEntry& entry) {
  std::string line = FormatHistoryLine(entry);
  // O_NONBLOCK: a FIFO put in its place is never waited on.
  const Descriptor file{
      open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600)};
  if (file.fd < 0) return Failure(path);
  struct stat st {};
  if (fstat(file.fd, &st) != 0) return Failure(path);
  if (!S_ISREG(st.st_mode)) return path + ": " + std::strerror(EINVAL);
  // The last line was cut (a power loss in the middle of a write by a
  // program that did not append whole): end it, so that it alone is damaged.
  char last = '\n';
  if (st.st_size > 0 && pread(file.fd, &last, 1, st.st_size - 1) != 1) return Failure(path);
  if (last != '\n') line.insert(line.begin(), '\n');
  ssize_t written;
  do {
    written = write(file.fd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) return Failure(path);
  if (static_cast<std::size_t>(written) != line.size()) {
    errno = ENOSPC;
    return Failure(path);
  }
  if (fdatasync(file.fd) != 0) return Failure(path);
  return "";
}

History ReadHistoryFile(const std::string& path, std::string* error) {
  const Descriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) {
    if (errno != ENOENT) *error = Failure(path);
    return {};
  }
  struct stat st {};
  if (fstat(file.fd, &st) != 0) {
    *error = Failure(path);
    return {};
  }
  if (!S_ISREG(st.st_mode)) {
    errno = EINVAL;
    *error = Failure(path);
    return {};
  }
  std::string text;
  // One byte more than its size, so that a file read whole needs no second buffer.
  text.resize(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t done = 0;
  for (;;) {
    if (done == text.size()) text.resize(text.size() + 65536);
    const ssize_t n = read(file.fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = Failure(path);
      return {};
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  text.resize(done);
  return ParseHistory(text);
}
