// The facts of a port that would not open, on Linux: the device node's group
// and mode, the user and group databases, this process's groups, and the
// processes in /proc. Nothing here opens the device.

#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "link/ftdi_comms.h"
#include "link/port_diagnosis.h"
#include "platform/platform.h"

namespace {

// Membership by the group database: the user's primary group, or a member
// list that names the user.
bool UserInGroup(gid_t gid) {
  const passwd* pw = getpwuid(getuid());
  if (!pw) return false;
  if (pw->pw_gid == gid) return true;
  const std::string user = pw->pw_name;
  const group* g = getgrgid(gid);
  if (!g) return false;
  for (char** member = g->gr_mem; *member; ++member)
    if (user == *member) return true;
  return false;
}

// The groups this process runs with were fixed when the session began; a
// group added to the user later is not among them until the next login.
bool SessionHasGroup(gid_t gid) {
  if (getegid() == gid) return true;
  const int count = getgroups(0, nullptr);
  std::vector<gid_t> groups(count > 0 ? count : 0);
  const int n = getgroups(static_cast<int>(groups.size()), groups.data());
  return n > 0 && std::find(groups.begin(), groups.begin() + n, gid) != groups.begin() + n;
}

void ReadGroupFacts(const std::string& device, PortFacts* f) {
  struct stat st;
  if (stat(device.c_str(), &st) != 0) return;
  const group* g = getgrgid(st.st_gid);
  f->group = g ? g->gr_name : std::to_string(st.st_gid);
  f->group_may_use = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
  f->user_in_group = UserInGroup(st.st_gid);
  f->session_has_group = SessionHasGroup(st.st_gid);
}

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// Where the serial library keeps its lock files, in the order it tries them.
const std::vector<std::string> kLockFolders = {"/var/lock",       "/etc/locks", "/var/spool/locks",
                                               "/var/spool/uucp", "/tmp",       "/var/tmp",
                                               "/run/lock"};

// The process holding a lock on the device's inode. /proc/locks shows every
// user's locks, so a holder of another user is named too. A line reads
// "1: FLOCK  ADVISORY  WRITE 1234 00:05:3 0 EOF" (pid, then major:minor:inode
// of the file system's device in hex and the inode); "->" marks a waiter.
int LockHolder(const std::string& node) {
  struct stat st;
  if (stat(node.c_str(), &st) != 0) return 0;
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string id, type, kind, access, where;
    int pid = 0;
    if (!(fields >> id >> type) || type == "->") continue;
    if (!(fields >> kind >> access >> pid >> where)) continue;
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    if (std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
    if (major == ::major(st.st_dev) && minor == ::minor(st.st_dev) && inode == st.st_ino && pid > 0)
      return pid;
  }
  return 0;
}

bool HasOpen(const std::string& pid, const std::string& device) {
  const std::string folder = "/proc/" + pid + "/fd";
  DIR* fds = opendir(folder.c_str());
  if (!fds) return false;  // another user's process: its files do not show
  bool found = false;
  while (dirent* e = readdir(fds)) {
    char target[PATH_MAX];
    const ssize_t n = readlink((folder + "/" + e->d_name).c_str(), target, sizeof target - 1);
    if (n > 0 && device == std::string(target, static_cast<size_t>(n))) {
      found = true;
      break;
    }
  }
  closedir(fds);
  return found;
}

// Every process's name is public; which files it has open shows only for the
// user's own processes (or for all of them to root).
void ScanProcesses(const std::string& device, PortFacts* f) {
  std::string node;
  if (!device.empty()) {
    char resolved[PATH_MAX];
    if (realpath(device.c_str(), resolved)) node = resolved;
  }
  if (!node.empty()) {
    f->holder_pid = LockHolder(node);
    if (f->holder_pid > 0)
      f->holder = FirstLine("/proc/" + std::to_string(f->holder_pid) + "/comm");
    else
      ReadLockFileFacts(node, kLockFolders, f);
  }
  // A stale lock file is the whole story: whoever else has the device open
  // does not hold it.
  if (!f->stale_lock.empty()) return;
  DIR* proc = opendir("/proc");
  if (!proc) return;
  while (dirent* e = readdir(proc)) {
    const std::string pid = e->d_name;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string name = FirstLine("/proc/" + pid + "/comm");
    if (name == "brltty") f->brltty_running = true;
    if (!node.empty() && f->holder.empty() && HasOpen(pid, node)) {
      f->holder = name;
      f->holder_pid = std::stoi(pid);
    }
  }
  closedir(proc);
}

// Discovery lists the adapter but finds no COM port for it: its serial driver
// was unbound, as a program that claims the chip over USB does.
bool AdapterWithoutPort() {
  const int index = FindAdapter();
  return index >= 0 && AflaPortul(index) == -1;
}

}  // namespace

void ReadLockFileFacts(const std::string& device, const std::vector<std::string>& folders,
                       PortFacts* f) {
  std::string name = device.rfind("/dev/", 0) == 0 ? device.substr(5) : device;
  std::replace(name.begin(), name.end(), '/', '_');
  for (const std::string& folder : folders) {
    const std::string path = folder + "/LCK.." + name;
    std::ifstream file(path);
    if (!file) continue;
    long pid = 0;
    file >> pid;
    if (pid <= 0) return;
    // Signal 0 asks only whether the process is there (EPERM: it is, another user's).
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) {
      f->holder_pid = static_cast<int>(pid);
      f->holder = FirstLine("/proc/" + std::to_string(pid) + "/comm");
    } else {
      f->stale_lock = path;
      f->stale_lock_pid = static_cast<int>(pid);
    }
    return;
  }
}

PortFacts GatherPortFacts(const std::string& device, int openResult) {
  PortFacts f;
  f.open_result = openResult;
  if (openResult == PLAT_ERR_PORT_DENIED) ReadGroupFacts(device, &f);
  if (openResult == PLAT_ERR_PORT_BUSY) ScanProcesses(device, &f);
  return f;
}

// Runs while no adapter is found, so the cheaper look comes first: the
// adapter is listed again only while a braille driver is running.
PortFacts GatherClaimedAdapterFacts() {
  PortFacts f;
  ScanProcesses("", &f);
  if (f.brltty_running) f.adapter_without_tty = AdapterWithoutPort();
  return f;
}
