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

#include <grp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "link/port_diagnosis.h"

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

}  // namespace

int main(int argc, char** argv) {
  // Files the test had open (its own side of the tty) are not this program's.
  close_range(3, ~0U, 0);
  if (argc < 5 || !BecomeUser(argv[2], argv[3])) {
    std::fprintf(stderr, "usage: port_probe open|hold UID GID[,GID...] [NAME] DEVICE (as root)\n");
    return 2;
  }
  const std::string mode = argv[1];
  if (mode == "open") return Open(argc, argv, argv[4]);
  if (mode == "hold" && argc == 6) return Hold(argv[4], argv[5]);
  return 2;
}
