# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 compilers:
#   cmake -DCMAKE_TOOLCHAIN_FILE=tools/windows/mingw-w64-x86_64.cmake
#         -DCMAKE_PREFIX_PATH=<Qt for Windows> ...
# The posix thread model's compilers are taken by name: the win32 model has no
# std::thread, which peltactl uses. Tests run under the Wine that
# tools/test-windows.sh sets up (wine.sh beside this file).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PELTA_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${PELTA_MINGW_TRIPLE}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${PELTA_MINGW_TRIPLE}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${PELTA_MINGW_TRIPLE}-windres REQUIRED)
find_program(CMAKE_STRIP NAMES ${PELTA_MINGW_TRIPLE}-strip)

# Libraries and headers come from the MinGW-w64 sysroot and the prefixes given
# (Qt); programs, such as Qt's moc, rcc and uic, from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${PELTA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine.sh)
