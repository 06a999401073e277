# The example program (examples/) against the installed library, and the
# worked example of docs/cpp.md, which is that program and its output.
#   cmake -DMODE=install|cmake|pkgconfig -D... -P example_check.cmake
# install:   BUILD_DIR, PREFIX: the library's component into PREFIX.
# cmake:     find_package(Diedre) from PREFIX builds examples/ in WORK and runs it.
# pkgconfig: the compiler with `pkg-config --cflags --libs diedre` from PREFIX.
# Both builds run the program and compare its output with docs/cpp.md.
cmake_minimum_required(VERSION 3.25)

function(check_output program)
  string(REPLACE "|" ";" emulator "${EMULATOR}")
  execute_process(COMMAND ${emulator} ${program} RESULT_VARIABLE result
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${program} failed (${result}): ${errors}")
  endif()
  string(REPLACE "\r\n" "\n" output "${output}")
  # The page's example is examples/angle.cpp, and its output is the run's.
  file(READ ${SOURCE_DIR}/docs/cpp.md page)
  file(READ ${SOURCE_DIR}/examples/angle.cpp code)
  string(FIND "${page}" "```cpp\n${code}```\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "docs/cpp.md does not show examples/angle.cpp as it is")
  endif()
  string(FIND "${page}" "```text\n${output}```\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "docs/cpp.md does not show the example's output, which is:\n${output}")
  endif()
  message(STATUS "output as docs/cpp.md shows it:\n${output}")
endfunction()

if(MODE STREQUAL "install")
  file(REMOVE_RECURSE "${PREFIX}")
  execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}" --component Development
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
  endif()
  foreach(path IN ITEMS include/diedre/diedre.h ${LIBDIR}/cmake/Diedre/DiedreConfig.cmake
                        ${LIBDIR}/cmake/Diedre/DiedreConfigVersion.cmake ${LIBDIR}/pkgconfig/diedre.pc
                        ${LIBDIR}/${LIBRARY})
    if(NOT EXISTS "${PREFIX}/${path}")
      message(FATAL_ERROR "not installed: ${path}")
    endif()
  endforeach()
  # Nothing of the core's inner headers goes out with the library.
  file(GLOB_RECURSE headers RELATIVE "${PREFIX}/include" "${PREFIX}/include/*")
  if(NOT headers STREQUAL "diedre/diedre.h")
    message(FATAL_ERROR "installed headers: ${headers}")
  endif()
elseif(MODE STREQUAL "cmake")
  file(REMOVE_RECURSE "${WORK}")
  set(toolchain "")
  if(TOOLCHAIN)
    # A cross toolchain looks for packages under its target's root only: the
    # package's folder is named as well.
    set(toolchain -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DDiedre_DIR=${PREFIX}/${LIBDIR}/cmake/Diedre)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples -B ${WORK} -G Ninja
                          -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_CXX_COMPILER=${CXX} ${toolchain}
                          -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
                          "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "configuring examples/ against ${PREFIX} failed")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "building examples/ failed")
  endif()
  check_output(${WORK}/angle${SUFFIX})
elseif(MODE STREQUAL "pkgconfig")
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}")
  set(ENV{PKG_CONFIG_PATH} "${PREFIX}/${LIBDIR}/pkgconfig")
  set(ENV{PKG_CONFIG_LIBDIR} "${PREFIX}/${LIBDIR}/pkgconfig")
  execute_process(COMMAND ${PKG_CONFIG} --cflags --libs diedre RESULT_VARIABLE result
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "pkg-config does not find diedre in ${PREFIX}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS} ${LINKER_FLAGS}")
  execute_process(COMMAND ${CXX} -std=c++20 ${cxx_flags} ${SOURCE_DIR}/examples/angle.cpp ${flags}
                          -o ${WORK}/angle${SUFFIX}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "compiling examples/angle.cpp with pkg-config's flags failed")
  endif()
  check_output(${WORK}/angle${SUFFIX})
else()
  message(FATAL_ERROR "MODE is install, cmake or pkgconfig")
endif()
