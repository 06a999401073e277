# Cross-compiling for Windows x64 with Debian's MinGW-w64 (the posix-thread
# flavour: std::thread and std::mutex need winpthreads). Debian 12 packages:
# g++-mingw-w64-x86-64-posix, gcc-mingw-w64-x86-64-posix, binutils-mingw-w64-x86-64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything linked in: each .exe runs on a bare Windows 10 or 11 x64 with
# nothing beside it (no libstdc++-6.dll, libgcc_s_seh-1.dll or libwinpthread-1.dll).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests and the companion run under Wine here; scripts/wine-ctest.sh prepares
# the private prefix and the server before ctest.
find_program(DIEDRE_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT DIEDRE_WINE)
  find_program(DIEDRE_WINE NAMES wine64 wine)
endif()
if(DIEDRE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DIEDRE_WINE})
endif()
