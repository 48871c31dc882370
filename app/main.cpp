#include <cstring>
#include <iostream>

#include "app/startup.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << "talvorn " << TALVORN_VERSION << "\n";
    return std::cout.flush() ? 0 : 1;
  }
  return TalvornMain(argc, argv);
}
