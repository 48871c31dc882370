#pragma once
// The simulator's end of the serial cable: a pseudo-terminal, and the symlink
// through which the PC finds it. POSIX; pty_posix.cpp.
//
//   OpenPseudoTerminal     new pty: master non-blocking, slave raw and held open
//   ClosePseudoTerminal    close both ends: the PC's open port sees a hang-up
//   PointLink              make `link` a symlink to `target`, replacing what was there
//   RemoveLink             remove the symlink (the adapter is unplugged)

#include <string>

namespace panel_sim {

struct PseudoTerminal {
  int master = -1;
  // Our own descriptor of the slave side. Held for the pty's whole life: with
  // no slave open, reads on the master fail with EIO and the pty would not
  // survive the PC closing and reopening its port.
  int slave = -1;
  std::string slave_path;
};

bool OpenPseudoTerminal(PseudoTerminal& pty, std::string* error);
void ClosePseudoTerminal(PseudoTerminal& pty);
bool PointLink(const std::string& link, const std::string& target, std::string* error);
void RemoveLink(const std::string& link);

}  // namespace panel_sim
