# cmake --install into a scratch prefix, then checks that the program, its
# desktop entry (French name and comment) and its icon are where desktops look.
#   cmake -DBUILD_DIR=... -DPREFIX=... -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
include(GNUInstallDirs)
foreach(path IN ITEMS
    "${CMAKE_INSTALL_BINDIR}/diedre"
    "${CMAKE_INSTALL_DATADIR}/applications/diedre.desktop"
    "${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps/diedre.png")
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(READ "${PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/diedre.desktop" entry)
foreach(line IN ITEMS "[Desktop Entry]" "Type=Application" "Exec=diedre" "Icon=diedre"
                      "Name[fr]=Diedre" "Comment[fr]=Calcule l'angle dièdre")
  string(FIND "${entry}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks: ${line}")
  endif()
endforeach()
