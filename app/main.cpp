#include "app/startup.h"

int main(int argc, char** argv) { return TalvornMain(argc, argv); }
