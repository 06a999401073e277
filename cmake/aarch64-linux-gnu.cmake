# Cross-compiling for 64-bit ARM Linux (Debian arm64) with Debian's cross
# compiler, against the arm64 libraries of a multiarch system (Debian 12
# packages: g++-aarch64-linux-gnu, and qt6-base-dev, libgtest-dev,
# libmpfr-dev of the arm64 architecture; scripts/install-deps.sh). The
# programs and the tests run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(_triplet aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${_triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${_triplet})

# Headers, libraries and CMake packages of the arm64 architecture only; the
# programs that run at build time (moc, uic, rcc, gzip) are the host's own.
set(CMAKE_FIND_ROOT_PATH /usr/${_triplet} /usr/lib/${_triplet} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the arm64 .pc files only: left to itself it hands the
# host's libraries (MPFR's, GMP's) to the cross linker.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${_triplet}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The tests, and whatever else the build runs of its own programs, run under
# qemu-user with the arm64 libraries of this system (-L /: the dynamic
# loader and the libraries at their multiarch places).
find_program(DIEDRE_QEMU_AARCH64 qemu-aarch64)
if(DIEDRE_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DIEDRE_QEMU_AARCH64} -L /)
endif()
