// talvorn.exe: the command line arrives in UTF-16 and goes on as UTF-8, as the
// program speaks it everywhere.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/startup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int argc = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string arg(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), n, nullptr, nullptr);
    args.push_back(std::move(arg));
  }
  LocalFree(wide);
  // A program of the GUI subsystem has no console: the version and the
  // start-up report go to a file or pipe it was given, else to the console
  // it was started from, when there is one.
  const DWORD given = GetFileType(GetStdHandle(STD_OUTPUT_HANDLE));
  if (given != FILE_TYPE_DISK && given != FILE_TYPE_PIPE && AttachConsole(ATTACH_PARENT_PROCESS)) {
    SetConsoleOutputCP(CP_UTF8);  // what the program writes there is UTF-8
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (argc == 2 && args[1] == "--version") {
    std::printf("talvorn %s\n", TALVORN_VERSION);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  return TalvornMain(argc, argv.data());
}
