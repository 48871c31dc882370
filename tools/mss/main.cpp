// talvorn-mss: inspect, check, compare, export and import .mss panel databases
// on the command line, and read, send, erase and verify a panel over the cable
// (see mss_cli.h, transfer_commands.h and docs/talvorn-mss.md).

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/mss/mss_cli.h"
#include "tools/mss/transfer_commands.h"

// The results are written at the end in one go, so that a failed write (a
// full disk, /dev/full) is seen with its reason and turns into exit status 2.
int main(int argc, char** argv) {
  // A write past a file-size limit then fails with its reason (EFBIG) and is
  // reported, instead of the signal ending the program without a word.
  signal(SIGXFSZ, SIG_IGN);
  // A reader that has gone (`| head`) shows as a failed write of the results
  // below, not as a signal that would replace the command's own exit status.
  signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::ostringstream out;
  // The panel commands need the cable; the rest work on files alone.
  const int status = !args.empty() && IsTransferCommand(args[0])
                         ? RunTransferCommand(args, out, std::cerr, isatty(STDERR_FILENO) == 1)
                         : RunMssTool(args, out, std::cerr);
  const std::string text = out.str();
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // The reader left: the command's work is done and its status stands.
    if (n < 0 && errno == EPIPE) return status;
    if (n <= 0) {
      std::cerr << "talvorn-mss: standard output: " << std::strerror(n < 0 ? errno : EIO) << "\n";
      return kExitRefused;
    }
    done += static_cast<std::size_t>(n);
  }
  return status;
}
