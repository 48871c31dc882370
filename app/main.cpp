#include <csignal>
#include <cstring>
#include <iostream>

#include "app/startup.h"

int main(int argc, char** argv) {
  // A save past a file-size limit then fails with its reason in the "Eroare"
  // box, instead of the signal ending the program with unsaved edits.
  std::signal(SIGXFSZ, SIG_IGN);
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << "talvorn " << TALVORN_VERSION << "\n";
    return std::cout.flush() ? 0 : 1;
  }
  return TalvornMain(argc, argv);
}
