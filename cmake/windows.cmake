# The Windows build (the `windows` preset): the core, the platform on the
# Win32 API (platform/win32), adapter discovery, talvorn-mss.exe and the tests
# that run under wine64 (tests/windows). Included from the top CMakeLists.txt.
find_package(Threads REQUIRED)
# The C library's POSIX names where MinGW-w64 has them (localtime_r), and its
# standard-conforming printf.
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS __USE_MINGW_ANSI_STDIO=1)

enable_testing()

add_library(talvorn_core STATIC)
target_include_directories(talvorn_core PUBLIC ${PROJECT_SOURCE_DIR})

add_subdirectory(protocol)
add_subdirectory(db)
add_subdirectory(platform)
add_subdirectory(link)
add_subdirectory(tools)
add_subdirectory(tests/windows)
