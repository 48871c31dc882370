// talvorn-mss: inspect, check, compare, export and import .mss panel databases
// on the command line, and read, send, erase and verify a panel over the cable
// (see mss_cli.h, transfer_commands.h and docs/talvorn-mss.md).

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "tools/mss/mss_cli.h"
#include "tools/mss/transfer_commands.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The panel commands need the cable; the rest work on files alone.
  const int status = !args.empty() && IsTransferCommand(args[0])
                         ? RunTransferCommand(args, std::cout, std::cerr, isatty(STDERR_FILENO) == 1)
                         : RunMssTool(args, std::cout, std::cerr);
  std::cout.flush();
  return std::cout ? status : kExitRefused;
}
