# The window program `diedre`, at the top of the build tree, and what
# `cmake --install` puts in place: the program, its desktop entry and its icon.
include(GNUInstallDirs)

add_executable(diedre ${PROJECT_SOURCE_DIR}/main.cpp)
target_link_libraries(diedre PRIVATE diedre_form)
# The program belongs at the top of the build tree (build/<preset>/diedre);
# the unit's own folder builds into <build>/diedre-unit.
set_target_properties(diedre PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
diedre_target_options(diedre)

install(TARGETS diedre RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/diedre.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/diedre/mainicon.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
        RENAME diedre.png)
