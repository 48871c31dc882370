/*
 * Provides the simulator's pseudo-terminal and the symlink the PC opens. OpenPseudoTerminal makes
 * a master and slave pair, sets the slave to raw 9600 baud and keeps it open. On any failure it
 * closes what it opened and leaves the struct at its defaults. ClosePseudoTerminal closes both
 * ends. PointLink replaces the symlink through a temporary name and a rename.
 */
#include "tools/panel_sim/pty.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace panel_sim {

namespace {

// Returns false so callers can write `return Fail(...)`. errno is read here, so Fail must come
// before any close that could change it.
bool Fail(std::string* error, const char* what) {
  if (error) *error = std::string(what) + ": " + std::strerror(errno);
  return false;
}

// Raw: every byte value passes unchanged, nothing is echoed or translated.
bool MakeRaw(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return false;
  cfmakeraw(&t);
  cfsetispeed(&t, B9600);
  cfsetospeed(&t, B9600);
  // CLOCAL ignores the modem lines and CREAD enables the receiver.
  t.c_cflag |= CLOCAL | CREAD;
  return tcsetattr(fd, TCSANOW, &t) == 0;
}

}  // namespace

bool OpenPseudoTerminal(PseudoTerminal& pty, std::string* error) {
  // The struct is reset first, so every failure below leaves master and slave at -1.
  pty = PseudoTerminal{};
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return Fail(error, "posix_openpt");
  const char* name = nullptr;
  if (grantpt(master) != 0 || unlockpt(master) != 0 || (name = ptsname(master)) == nullptr) {
    Fail(error, "grantpt/unlockpt/ptsname");
    close(master);
    return false;
  }
  // The name is copied at once, before another call can reuse ptsname's buffer.
  const std::string path = name;
  // O_NOCTTY keeps the slave from becoming the process's controlling terminal.
  const int slave = open(path.c_str(), O_RDWR | O_NOCTTY);
  if (slave < 0) {
    Fail(error, path.c_str());
    close(master);
    return false;
  }
  if (!MakeRaw(slave)) {
    Fail(error, "tcsetattr");
    close(slave);
    close(master);
    return false;
  }
  // A non-blocking master lets ReadMaster read until EAGAIN and WriteDue return on a full pty.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  pty.master = master;
  pty.slave = slave;
  pty.slave_path = path;
  return true;
}

void ClosePseudoTerminal(PseudoTerminal& pty) {
  if (pty.master >= 0) close(pty.master);
  if (pty.slave >= 0) close(pty.slave);
  pty = PseudoTerminal{};
}

bool PointLink(const std::string& link, const std::string& target, std::string* error) {
  // A new link under a temporary name renamed over the old one: the path never
  // points nowhere while it is being replaced.
  const std::string temp = link + ".new";
  // A leftover temporary link is removed first, since symlink fails on an existing name.
  unlink(temp.c_str());
  if (symlink(target.c_str(), temp.c_str()) != 0) return Fail(error, temp.c_str());
  if (rename(temp.c_str(), link.c_str()) != 0) {
    Fail(error, link.c_str());
    unlink(temp.c_str());
    return false;
  }
  return true;
}

// A missing link is not an error here, and any failure is ignored.
void RemoveLink(const std::string& link) { unlink(link.c_str()); }

}  // namespace panel_sim
