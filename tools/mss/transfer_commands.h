#pragma once
// talvorn-mss's panel commands, which talk to a panel over the cable: read,
// send, erase, restore, verify and status (panel_transfer.h does the talking),
// and history. Exit
// statuses as the other commands': 0 done, 1 the panel differs from the file
// (verify, or the read-back after a send), 2 refused or failed; 130 when
// interrupted (Ctrl+C).
//
//   IsTransferCommand     one of them (and history, which reads the history file)
//   RunTransferCommand    run it: results on out, messages on err, a progress
//                         bar on err when `progress` (err is a terminal)
//   ProgressText          one line of that bar

#include <ostream>
#include <string>
#include <vector>

constexpr int kExitInterrupted = 130;

bool IsTransferCommand(const std::string& name);
int RunTransferCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                       bool progress);

// "Citire              [##########----------] 128/256   5 s": the phase, a bar
// of 20 cells, the lines done and, once a line is done, the seconds left at
// the pace so far.
std::string ProgressText(const std::string& phase, int lines, double elapsed_seconds);
