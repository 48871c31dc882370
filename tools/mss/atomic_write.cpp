#include "tools/mss/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

// A database that goes into a panel must never be half written: a full disk,
// a file-size limit or a crash in the middle of writing the file in place
// would leave a truncated database where the good one stood. So the content
// goes into a temporary file in the same folder (rename only replaces
// atomically within one file system), every byte is checked written, fsync
// puts it on disk, and only then rename() swaps it in; on any failure the
// temporary file is removed and the target is untouched.
std::string WriteFileAtomically(const std::string& path, std::span<const char> content) {
  const std::filesystem::path target(path);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return folder.string() + ": " + std::strerror(errno);
  const auto fail = [&](int error) {
    close(fd);
    unlink(temporary.c_str());
    return path + ": " + std::strerror(error);
  };
  // The new file keeps the mode of the one it replaces, or gets the usual one.
  struct stat st {};
  mode_t mode = 0;
  if (stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(fd, mode) != 0) return fail(errno);
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(n < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(n);
  }
  if (fsync(fd) != 0) return fail(errno);
  if (close(fd) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    return path + ": " + std::strerror(error);
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    return path + ": " + std::strerror(error);
  }
  // The rename itself reaches the disk with the folder.
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return "";
}
