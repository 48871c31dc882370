# Cross-building TALVORN for 64-bit Windows with Debian's MinGW-w64 compilers.
# The -posix variants give std::thread and std::mutex; the C++ runtime,
# libgcc and winpthreads are linked in statically, so the programs import only
# DLLs that every Windows has. Built programs run under wine64 for the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TALVORN_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${TALVORN_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALVORN_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TALVORN_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TALVORN_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest and gtest_discover_tests run the programs through wine in a private prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
