#include "tools/mss/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

std::string Failure(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

// The file a path reaches once every symbolic link on it is followed, the last
// one too when it points nowhere yet (writing then creates its target).
struct Resolved {
  fs::path path;
  int error = 0;
};
Resolved FollowLinks(const std::string& given) {
  fs::path path(given);
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {path};
    std::error_code ec;
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) return {path, ec.value()};
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return {path, ELOOP};
}

bool WriteAll(int fd, std::span<const char> content, int& error) {
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A device or FIFO is no file to replace: the content goes into it. The open
// waits for a FIFO's reader, as a pipe between two programs needs; the panel
// commands, which hold a port meanwhile, refuse such outputs before they
// start (IsSpecialFile).
std::string WriteDirectly(const std::string& given, const fs::path& path,
                          std::span<const char> content) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Failure(given, errno);
  int error = 0;
  const bool written = WriteAll(fd, content, error);
  if (close(fd) != 0 && written) error = errno;
  return error ? Failure(given, error) : "";
}

// The old owner and group, or at least the group (a user may give a file of
// theirs to a group they belong to); when neither is the user's to give, the
// file becomes the user's own.
void KeepOwner(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    [[maybe_unused]] const int group_only = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  }
}

// The new file takes the mode, owner and group of the one it replaces; a file
// that was not there is its owner's alone (0600), as every file the tool
// writes holds names and codes. The mode comes last, since a change of owner
// clears set-id bits.
int TakeOver(int fd, const struct stat* old, OutputAccess access) {
  if (access == OutputAccess::OwnerOnly || !old) {
    if (old) KeepOwner(fd, *old);
    return fchmod(fd, 0600) == 0 ? 0 : errno;
  }
  KeepOwner(fd, *old);
  return fchmod(fd, old->st_mode & 07777) == 0 ? 0 : errno;
}

// A database that goes into a panel must never be half written: a full disk,
// a file-size limit or a crash in the middle of writing the file in place
// would leave a truncated database where the good one stood. So the content
// goes into a temporary file in the same folder (rename only replaces
// atomically within one file system), every byte is checked written, fsync
// puts it on disk, and only then rename() swaps it in; on any failure the
// temporary file is removed and the target is untouched.
std::string ReplaceAtomically(const std::string& given, const fs::path& target,
                              const struct stat* old, std::span<const char> content,
                              OutputAccess access) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : ".";
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return Failure(given, errno);
  int error = TakeOver(fd, old, access);
  if (!error && WriteAll(fd, content, error) && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && !error) error = errno;
  if (!error && rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    unlink(temporary.c_str());
    return Failure(given, error);
  }
  // The rename itself reaches the disk with the folder.
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return "";
}

// What identifies a path's file: device and inode when it is there, else the
// place it would be created.
struct Identity {
  bool exists = false;
  bool regular = false;
  dev_t device = 0;
  ino_t inode = 0;
  fs::path place;
};
Identity IdentityOf(const std::string& given) {
  Identity id;
  struct stat st {};
  if (stat(given.c_str(), &st) == 0) {
    id.exists = true;
    id.regular = S_ISREG(st.st_mode);
    id.device = st.st_dev;
    id.inode = st.st_ino;
  } else {
    std::error_code ec;
    id.place = fs::weakly_canonical(fs::absolute(FollowLinks(given).path), ec);
  }
  return id;
}

bool Same(const Identity& a, const Identity& b) {
  if (a.exists != b.exists) return false;
  return a.exists ? a.device == b.device && a.inode == b.inode : a.place == b.place;
}

}  // namespace

std::string WriteOutputFile(const std::string& path, std::span<const char> content,
                            OutputAccess access) {
  const Resolved target = FollowLinks(path);
  if (target.error) return Failure(path, target.error);
  struct stat st {};
  if (stat(target.path.c_str(), &st) != 0)
    return ReplaceAtomically(path, target.path, nullptr, content, access);
  if (S_ISDIR(st.st_mode)) return Failure(path, EISDIR);
  if (!S_ISREG(st.st_mode)) return WriteDirectly(path, target.path, content);
  return ReplaceAtomically(path, target.path, &st, content, access);
}

std::optional<std::string> OutputClash(const std::vector<std::string>& inputs,
                                       const std::vector<std::string>& outputs) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (IsStandardOutput(outputs[i])) continue;
    const Identity output = IdentityOf(outputs[i]);
    if (output.exists && !output.regular) continue;
    for (const std::string& input : inputs)
      if (Same(output, IdentityOf(input))) return outputs[i] + ": is also an input of this command";
    for (std::size_t k = 0; k < i; ++k)
      if (Same(output, IdentityOf(outputs[k]))) return outputs[i] + ": is given for two outputs";
  }
  return std::nullopt;
}

bool IsSpecialFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

bool IsStandardOutput(const std::string& path) {
  if (path == "-") return true;
  struct stat out {
  }, st{};
  return fstat(STDOUT_FILENO, &out) == 0 && stat(path.c_str(), &st) == 0 &&
         out.st_dev == st.st_dev && out.st_ino == st.st_ino;
}
