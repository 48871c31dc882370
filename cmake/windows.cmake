# The Windows build (the `windows` preset): the core, the platform on the
# Win32 API (platform/win32), adapter discovery, talvorn-mss.exe and the tests
# that run under wine64 (tests/windows). Included from the top CMakeLists.txt.
find_package(Threads REQUIRED)
# The C library's POSIX names where MinGW-w64 has them (localtime_r), and its
# standard-conforming printf.
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS __USE_MINGW_ANSI_STDIO=1)

enable_language(RC)
enable_testing()

add_library(talvorn_core STATIC)
target_include_directories(talvorn_core PUBLIC ${PROJECT_SOURCE_DIR})

add_subdirectory(protocol)
add_subdirectory(db)
add_subdirectory(platform)
add_subdirectory(link)
add_subdirectory(tools)

# talvorn_lib and talvorn.exe: the program on the Win32 platform; the windows'
# pictures are resources of talvorn.exe.
add_library(talvorn_lib STATIC)
target_include_directories(talvorn_lib PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(talvorn_lib PUBLIC talvorn_core talvorn_platform talvorn_discovery)
foreach(dir ui transfer editor)
  add_subdirectory(${dir})
endforeach()

# The icon, the same file the installer uses: the program's picture at the
# sizes Windows shows.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(ICOTOOL icotool REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(TALVORN_ICON_FILE ${CMAKE_BINARY_DIR}/talvorn.ico)
set(icon_sizes 16 24 32 48 64 256)
set(icon_pngs)
foreach(size ${icon_sizes})
  set(png ${CMAKE_BINARY_DIR}/icon/talvorn-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icon
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${PROJECT_SOURCE_DIR}/packaging/talvorn.svg
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/talvorn.svg VERBATIM)
  list(APPEND icon_pngs ${png})
endforeach()
add_custom_command(OUTPUT ${TALVORN_ICON_FILE}
  COMMAND ${ICOTOOL} -c -o ${TALVORN_ICON_FILE} ${icon_pngs}
  DEPENDS ${icon_pngs} VERBATIM)
set(TALVORN_PICTURES ${CMAKE_BINARY_DIR}/pictures)
set(picture_bmps)
foreach(picture talvorn_logo strip)
  set(bmp ${TALVORN_PICTURES}/${picture}.bmp)
  add_custom_command(OUTPUT ${bmp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TALVORN_PICTURES}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/png_to_bmp.py
            ${PROJECT_SOURCE_DIR}/ui/images/${picture}.png ${bmp}
    DEPENDS ${PROJECT_SOURCE_DIR}/ui/images/${picture}.png ${PROJECT_SOURCE_DIR}/cmake/png_to_bmp.py
    VERBATIM)
  list(APPEND picture_bmps ${bmp})
endforeach()
add_custom_target(talvorn_resources DEPENDS ${TALVORN_ICON_FILE} ${picture_bmps})
add_subdirectory(app)
add_subdirectory(tests/windows)
# The setup and the portable zip (the `installer` target), and their test.
add_subdirectory(packaging/windows)
