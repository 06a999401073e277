# The Windows packages, built with the programs into <build>/packages:
#   Diedre-<version>-win64.zip        the programs and LISEZMOI.txt in one folder
#   Diedre-<version>-win64-setup.exe  the installer (NSIS, makensis from Debian's nsis)
# Each takes diedre.exe and diedre-cli.exe when they are built. The programs
# are copied without their debugging information; the code is the one tested.
set(DIEDRE_PACKAGE_NAME Diedre-${PROJECT_VERSION}-win64)
set(DIEDRE_PACKAGE_DIR ${CMAKE_BINARY_DIR}/packages)
set(_stage ${DIEDRE_PACKAGE_DIR}/${DIEDRE_PACKAGE_NAME})
set(_packaging ${PROJECT_SOURCE_DIR}/packaging/windows)

set(_programs "")
foreach(program IN ITEMS diedre diedre-cli)
  if(TARGET ${program})
    list(APPEND _programs ${program})
  endif()
endforeach()
if(NOT _programs)
  message(STATUS "Windows packages: no program is built, no package")
  return()
endif()

# LISEZMOI.txt: UTF-8 with its byte-order mark and CRLF line ends, which
# every Notepad reads, naming the programs the packages hold.
set(_lisezmoi_contents "")
set(_lisezmoi_cli "")
if(TARGET diedre)
  file(READ ${_packaging}/lisezmoi-window.txt _piece)
  string(APPEND _lisezmoi_contents "${_piece}")
endif()
if(TARGET diedre-cli)
  file(READ ${_packaging}/lisezmoi-cli.txt _piece)
  string(APPEND _lisezmoi_contents "${_piece}")
  file(READ ${_packaging}/lisezmoi-cli-usage.txt _lisezmoi_cli)
endif()
set(_lisezmoi ${DIEDRE_PACKAGE_DIR}/LISEZMOI.txt)
# Two passes: the second turns the line ends of the inserted pieces too.
configure_file(${_packaging}/LISEZMOI.txt.in ${_lisezmoi}.lf @ONLY)
configure_file(${_lisezmoi}.lf ${_lisezmoi} @ONLY NEWLINE_STYLE CRLF)

find_program(DIEDRE_STRIP NAMES x86_64-w64-mingw32-strip)
set(_stage_commands COMMAND ${CMAKE_COMMAND} -E rm -rf ${_stage}
                    COMMAND ${CMAKE_COMMAND} -E make_directory ${_stage})
set(_staged ${_stage}/LISEZMOI.txt)
set(_nsis_defines "")
foreach(program IN LISTS _programs)
  if(DIEDRE_STRIP)
    # strip writes a time into the program's header: the sources' date.
    list(APPEND _stage_commands COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${DIEDRE_SOURCE_DATE_EPOCH}
         ${DIEDRE_STRIP} --strip-debug -o ${_stage}/${program}.exe $<TARGET_FILE:${program}>)
  else()
    list(APPEND _stage_commands COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${program}> ${_stage}/)
  endif()
  list(APPEND _staged ${_stage}/${program}.exe)
endforeach()
if(TARGET diedre)
  list(APPEND _nsis_defines -DWITH_WINDOW)
endif()
if(TARGET diedre-cli)
  list(APPEND _nsis_defines -DWITH_CLI)
endif()

# Two builds of one commit give the same zip and installer. The zip lists
# its members in one order, dated by the sources' date, with nothing of the
# machine's (make_zip.py). The installer keeps each file's date and gives it
# to the installed copy: it takes the files from a copy of the stage of its
# own, dated by the sources' date (the stage itself keeps the times of its
# build, which the build's own dependencies go by).
find_program(DIEDRE_TOUCH touch REQUIRED)
set(_members ${_staged})
list(TRANSFORM _members REPLACE "^${_stage}/" "${DIEDRE_PACKAGE_NAME}/")
list(SORT _members)

set(_zip ${DIEDRE_PACKAGE_DIR}/${DIEDRE_PACKAGE_NAME}.zip)
add_custom_command(OUTPUT ${_zip} ${_staged}
  ${_stage_commands}
  COMMAND ${CMAKE_COMMAND} -E copy ${_lisezmoi} ${_stage}/LISEZMOI.txt
  COMMAND ${DIEDRE_PYTHON3} ${_packaging}/make_zip.py ${_zip} ${DIEDRE_SOURCE_DATE_EPOCH} ${_members}
  WORKING_DIRECTORY ${DIEDRE_PACKAGE_DIR}
  DEPENDS ${_programs} ${_lisezmoi} ${_packaging}/make_zip.py
  COMMENT "Windows zip ${DIEDRE_PACKAGE_NAME}.zip"
  VERBATIM)
set(_packages ${_zip})
set(DIEDRE_PACKAGE_ZIP ${_zip})

find_program(DIEDRE_MAKENSIS makensis)
if(DIEDRE_MAKENSIS)
  set(DIEDRE_INSTALLER ${DIEDRE_PACKAGE_DIR}/${DIEDRE_PACKAGE_NAME}-setup.exe)
  set(_dated ${CMAKE_BINARY_DIR}/CMakeFiles/installer-files)
  set(_dated_files ${_staged})
  list(TRANSFORM _dated_files REPLACE "^${_stage}/" "${_dated}/")
  add_custom_command(OUTPUT ${DIEDRE_INSTALLER}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${_dated}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${_stage} ${_dated}
    COMMAND ${DIEDRE_TOUCH} -d @${DIEDRE_SOURCE_DATE_EPOCH} ${_dated_files}
    COMMAND ${DIEDRE_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DSTAGE=${_dated}
            -DICON=${PROJECT_SOURCE_DIR}/form/mainicon.ico -DOUTFILE=${DIEDRE_INSTALLER}
            ${_nsis_defines} ${_packaging}/diedre.nsi
    DEPENDS ${_staged} ${_packaging}/diedre.nsi ${PROJECT_SOURCE_DIR}/form/mainicon.ico
    COMMENT "Windows installer ${DIEDRE_PACKAGE_NAME}-setup.exe"
    VERBATIM)
  list(APPEND _packages ${DIEDRE_INSTALLER})
else()
  message(STATUS "Windows packages: makensis not found (Debian package nsis), no installer")
endif()
add_custom_target(windows-packages ALL DEPENDS ${_packages})
