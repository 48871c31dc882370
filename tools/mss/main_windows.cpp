// talvorn-mss on Windows: the same tool as main.cpp, with the command line
// taken in UTF-16 and passed on in UTF-8 (so file names with diacritics
// arrive whole), the console shown UTF-8, and the results written to standard
// output byte for byte, with no line ends turned into CR LF.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/mss/mss_cli.h"
#include "tools/mss/transfer_commands.h"

namespace {

std::string Utf8(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string s(n > 0 ? static_cast<std::size_t>(n - 1) : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, s.data(), n, nullptr, nullptr);
  return s;
}

bool WriteAllToStdout(const std::string& text) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  for (std::size_t done = 0; done < text.size();) {
    DWORD n = 0;
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1 << 20));
    if (!WriteFile(out, text.data() + done, piece, &n, nullptr)) return false;
    // A console may answer a whole write with a count of nothing.
    done += n ? n : piece;
  }
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** wargv) {
  SetConsoleOutputCP(CP_UTF8);
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Utf8(wargv[i]));
  std::ostringstream out;
  const bool console = _isatty(_fileno(stderr)) != 0;
  // The panel commands need the cable; the rest work on files alone.
  const int status = !args.empty() && IsTransferCommand(args[0])
                         ? RunTransferCommand(args, out, std::cerr, console)
                         : RunMssTool(args, out, std::cerr);
  if (!WriteAllToStdout(out.str())) {
    std::cerr << "talvorn-mss: standard output: " << std::strerror(EIO) << "\n";
    return kExitRefused;
  }
  return status;
}
