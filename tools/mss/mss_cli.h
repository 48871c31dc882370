#pragma once
// talvorn-mss as a function: the arguments after the program's name, what it
// prints on stdout and on stderr, and its exit status (kExitOk, kExitFound for
// "differs" or "problems found", kExitRefused for bad usage or a file that
// cannot be read or is rejected).

#include <ostream>
#include <string>
#include <vector>

constexpr int kExitOk = 0;
constexpr int kExitFound = 1;
constexpr int kExitRefused = 2;

int RunMssTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
