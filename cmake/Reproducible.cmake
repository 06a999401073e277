# The same sources give the same bytes, wherever and whenever they are built:
# the programs, the Debian package, the Windows zip and installer, the page.
#
# DIEDRE_SOURCE_DATE_EPOCH is the one date every package carries (file
# times in the .deb, the zip and the installer): SOURCE_DATE_EPOCH when the
# caller sets it, as Debian's tools do; otherwise the time of the last
# commit; otherwise, outside a Git checkout, midnight of the release date.

set(_from "SOURCE_DATE_EPOCH")
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(DIEDRE_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  set(_from "the last commit")
  set(DIEDRE_SOURCE_DATE_EPOCH "")
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${PROJECT_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE DIEDRE_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      set(DIEDRE_SOURCE_DATE_EPOCH "")
    endif()
  endif()
  if(DIEDRE_SOURCE_DATE_EPOCH STREQUAL "")
    set(_from "the release date")
    # DIEDRE_RELEASE_DATE is not read yet (Packaging.cmake comes last): the
    # date is taken from the same line of that file.
    file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/Packaging.cmake" _line
         REGEX "^set\\(DIEDRE_RELEASE_DATE \"[0-9-]+\"\\)")
    string(REGEX MATCH "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]" _date "${_line}")
    if(NOT _date)
      message(FATAL_ERROR "no DIEDRE_RELEASE_DATE in Packaging.cmake to date the packages by")
    endif()
    # Days since 1970-01-01 by the days-from-civil computation (Howard Hinnant's
    # published algorithm), then seconds.
    string(REGEX MATCHALL "[0-9]+" _ymd "${_date}")
    list(GET _ymd 0 _y)
    list(GET _ymd 1 _m)
    list(GET _ymd 2 _d)
    math(EXPR _m "1${_m} - 100")
    math(EXPR _d "1${_d} - 100")
    if(_m LESS_EQUAL 2)
      math(EXPR _y "${_y} - 1")
    endif()
    math(EXPR _era "${_y} / 400")
    math(EXPR _yoe "${_y} - ${_era} * 400")
    if(_m GREATER 2)
      math(EXPR _mp "${_m} - 3")
    else()
      math(EXPR _mp "${_m} + 9")
    endif()
    math(EXPR _doy "(153 * ${_mp} + 2) / 5 + ${_d} - 1")
    math(EXPR _doe "${_yoe} * 365 + ${_yoe} / 4 - ${_yoe} / 100 + ${_doy}")
    math(EXPR DIEDRE_SOURCE_DATE_EPOCH "(${_era} * 146097 + ${_doe} - 719468) * 86400")
  endif()
endif()
if(NOT DIEDRE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a number of seconds: ${DIEDRE_SOURCE_DATE_EPOCH}")
endif()
message(STATUS "Packages dated ${DIEDRE_SOURCE_DATE_EPOCH}, from ${_from}")

# No folder of this machine in what is built: the source and build folders
# are written as relative names in debugging information, __FILE__ and
# assertion texts. The build folder is mapped last: it may lie inside the
# source folder, and GCC takes the last option that matches.
add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
                    "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")

if(WIN32)
  # A Windows program's header carries its link time unless told not to.
  add_link_options(LINKER:--no-insert-timestamp)
elseif(NOT EMSCRIPTEN)
  # The build ID is a digest of the program's own contents.
  add_link_options(LINKER:--build-id=sha1)
endif()

# Qt's resource compiler writes each file's modification time into the
# program in its newer formats; the first format holds none.
set(CMAKE_AUTORCC_OPTIONS --format-version 1)
