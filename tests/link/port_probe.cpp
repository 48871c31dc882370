// A helper of the port diagnosis tests, started by them as root so that it can
// become another user: the kernel then checks the device's permissions as it
// would for that user, which a test running as root cannot see in-process.
//
//   port_probe open UID GID[,GID...] DEVICE
//       runs as UID with primary group GID (and the further GIDs as its session's
//       other groups), opens DEVICE as the watchdog does and prints the open's
//       result and the status text for it, one per line
//   port_probe hold UID GID[,GID...] NAME DEVICE
//       runs as UID under the process name NAME, holds DEVICE open for exclusive
//       use (as a serial program does), prints "held" and waits for its input to end
//   port_probe lock UID GID[,GID...] NAME DEVICE
//       as hold, but opens DEVICE as the program's own port (the window and
//       talvorn-mss alike)
//   port_probe release UID GID[,GID...] DEVICE
//       opens DEVICE, ends its exclusive use and closes it, as a serial program
//       that closes its port does

#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <unistd.h>

// Qt's own: the platform's serial port needs its application object, and the
// closed port must be deleted before the probe answers.
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "link/port_diagnosis.h"
#include "platform/platform.h"

namespace {

bool BecomeUser(const char* uid, const char* gids) {
  std::vector<gid_t> groups;
  std::stringstream list(gids);
  for (std::string g; std::getline(list, g, ',');) groups.push_back((gid_t)std::stoul(g));
  if (groups.empty()) return false;
  const std::vector<gid_t> others(groups.begin() + 1, groups.end());
  if (setgroups(others.size(), others.data()) != 0 || setgid(groups[0]) != 0 ||
      setuid((uid_t)std::stoul(uid)) != 0)
    return false;
  // Its /proc entries stay its own user's, as an ordinary program's are.
  prctl(PR_SET_DUMPABLE, 1);
  return true;
}

int Open(int argc, char** argv, const std::string& device) {
  QCoreApplication app(argc, argv);
  SetComPortDevice(1, device);
  const int opened = OpenComConfig(1, "", 9600, 0, 8, 1, 48, 48);
  std::printf("%d\n%s\n", opened, PortProblemText(GatherPortFacts(device, opened)).c_str());
  CloseCom(1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed port
  return 0;
}

int Hold(const char* name, const char* device) {
  prctl(PR_SET_NAME, name);
  const int fd = open(device, O_RDWR | O_NOCTTY);
  if (fd < 0 || ioctl(fd, TIOCEXCL) != 0) return 1;
  std::printf("held\n");
  std::fflush(stdout);
  char c;
  while (read(0, &c, 1) > 0) {
  }
  return 0;
}

int Lock(int argc, char** argv, const char* name, const std::string& device) {
  prctl(PR_SET_NAME, name);
  QCoreApplication app(argc, argv);
  SetComPortDevice(1, device);
  const int opened = OpenComConfig(1, "", 9600, 0, 8, 1, 48, 48);
  if (opened != PLAT_OK) {
    std::fprintf(stderr, "%d %s\n", opened, LastComErrorText().c_str());
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  char c;
  while (read(0, &c, 1) > 0) {
  }
  CloseCom(1);
  return 0;
}

int Release(const char* device) {
  const int fd = open(device, O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0 || ioctl(fd, TIOCNXCL) != 0) return 1;
  return close(fd) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Files the test had open (its own side of the tty) are not this program's.
  close_range(3, ~0U, 0);
  if (argc < 5 || !BecomeUser(argv[2], argv[3])) {
    std::fprintf(
        stderr,
        "usage: port_probe open|hold|lock|release UID GID[,GID...] [NAME] DEVICE (as root)\n");
    return 2;
  }
  const std::string mode = argv[1];
  if (mode == "open") return Open(argc, argv, argv[4]);
  if (mode == "hold" && argc == 6) return Hold(argv[4], argv[5]);
  if (mode == "lock" && argc == 6) return Lock(argc, argv, argv[4], argv[5]);
  if (mode == "release") return Release(argv[4]);
  return 2;
}
