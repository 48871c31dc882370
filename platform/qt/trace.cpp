// The traffic trace of the serial ports, for support: with the environment
// variable TALVORN_TRACE naming a file when a port is opened, every write to
// and read from that port is appended to the file, one line each
// (protocol/trace_line.h). The file holds residents' names and access codes,
// so it is created readable and writable by its owner only, and an existing
// file that others may read is narrowed to its owner, or not written at all
// when that is not allowed. Without the variable nothing is opened and
// nothing is done per byte.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/qt/qt_internal.h"

namespace platform_detail {

namespace {

// Opens the trace file for appending, for its owner only; -1 with a word on
// standard error when it cannot be opened or kept private.
int OpenPrivate(const char* path) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::fprintf(stderr, "talvorn: TALVORN_TRACE: %s: %s; no trace written\n", path,
                 std::strerror(errno));
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || ((st.st_mode & 077) != 0 && fchmod(fd, 0600) != 0)) {
    std::fprintf(stderr,
                 "talvorn: TALVORN_TRACE: %s may be read by others and cannot be made private: %s; "
                 "no trace written\n",
                 path, std::strerror(errno));
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

TrafficTrace::~TrafficTrace() { close(fd_); }

void TrafficTrace::Record(TraceDirection direction, const char* bytes, qint64 count) {
  if (count <= 0) return;
  const std::string line =
      TraceLine(std::chrono::system_clock::now(), direction,
                reinterpret_cast<const std::uint8_t*>(bytes), static_cast<std::size_t>(count));
  // One write per line: with O_APPEND, lines of two programs never interleave.
  [[maybe_unused]] const ssize_t n = write(fd_, line.data(), line.size());
}

std::unique_ptr<TrafficTrace> OpenTrafficTrace() {
  const char* path = std::getenv("TALVORN_TRACE");
  if (!path || !*path) return nullptr;
  const int fd = OpenPrivate(path);
  return fd < 0 ? nullptr : std::make_unique<TrafficTrace>(fd);
}

}  // namespace platform_detail
