// talvorn-mss: inspect, check, compare, export and import .mss panel databases
// on the command line (see mss_cli.h and docs/talvorn-mss.md).

#include <iostream>
#include <string>
#include <vector>

#include "tools/mss/mss_cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = RunMssTool(args, std::cout, std::cerr);
  std::cout.flush();
  return std::cout ? status : kExitRefused;
}
