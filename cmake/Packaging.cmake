# What `cmake --install` puts in place besides the programs, and the Debian
# package that `cpack -G DEB` makes of it (build/package: `scripts/package.sh`).
#
# The version is project(VERSION) in the top CMakeLists.txt; it reaches
# `diedre-cli --version`, the manual pages, the metainfo and the package.
include(GNUInstallDirs)

# ---- Facts about the release, in one place ----------------------------------
set(DIEDRE_RELEASE_DATE "2026-12-22")  # of PROJECT_VERSION, YYYY-MM-DD
set(DIEDRE_DEVELOPER_NAME "Diedre maintainers")
set(DIEDRE_PACKAGE_MAINTAINER
    "Diedre maintainers <maintainers@users.noreply.c-seed-26fc436d.example>"
    CACHE STRING "Maintainer field of the Debian package: Name <address>")
set(DIEDRE_HOMEPAGE_URL "https://diedre.example/"
    CACHE STRING "The project's home page, for the package and the metainfo")
set(DIEDRE_SCREENSHOT_URL "${DIEDRE_HOMEPAGE_URL}docs/diedre.png"
    CACHE STRING "Where software centres fetch the screenshot (docs/diedre.png)")
# The AppStream id follows the home page's domain, reversed.
set(DIEDRE_APPSTREAM_ID "example.diedre.Diedre")
# No licence has been granted yet: the package says so.
set(DIEDRE_LICENSE_SPDX "LicenseRef-proprietary")
set(DIEDRE_LICENSE_TEXT
" All rights reserved by the Diedre maintainers. No licence to copy, modify
 or redistribute Diedre has been granted.")
set(DIEDRE_DEB_RELEASE 1)  # the Debian revision of this packaging
set(DIEDRE_DEB_VERSION "${PROJECT_VERSION}-${DIEDRE_DEB_RELEASE}")

string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" _ok "${DIEDRE_RELEASE_DATE}")
if(NOT _ok)
  message(FATAL_ERROR "DIEDRE_RELEASE_DATE must be YYYY-MM-DD: ${DIEDRE_RELEASE_DATE}")
endif()
set(DIEDRE_COPYRIGHT_YEAR ${CMAKE_MATCH_1})
set(_dd ${CMAKE_MATCH_3})
# The same day as the Debian changelog writes it: "Tue, 22 Dec 2026 00:00:00 +0000".
# The weekday by Zeller's congruence (0 = Saturday), January and February
# counted as months 13 and 14 of the year before.
math(EXPR _y "${CMAKE_MATCH_1}")
math(EXPR _m "1${CMAKE_MATCH_2} - 100")
math(EXPR _d "1${CMAKE_MATCH_3} - 100")
set(_zm ${_m})
set(_zy ${_y})
if(_m LESS 3)
  math(EXPR _zm "${_m} + 12")
  math(EXPR _zy "${_y} - 1")
endif()
math(EXPR _wd "(${_d} + (13 * (${_zm} + 1)) / 5 + ${_zy} % 100 + (${_zy} % 100) / 4 + (${_zy} / 100) / 4 + 5 * (${_zy} / 100)) % 7")
set(_weekdays Sat Sun Mon Tue Wed Thu Fri)
list(GET _weekdays ${_wd} _wday)
math(EXPR _mi "${_m} - 1")
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET _months ${_mi} _mon)
set(DIEDRE_RELEASE_DATE_RFC2822 "${_wday}, ${_dd} ${_mon} ${_y} 00:00:00 +0000")

# ---- Files for a Linux desktop ----------------------------------------------
if(NOT WIN32)
  set(_pkg ${PROJECT_SOURCE_DIR}/packaging)
  set(_out ${PROJECT_BINARY_DIR}/packaging)
  find_program(DIEDRE_GZIP gzip REQUIRED)

  # Manual pages (French, UTF-8) and the Debian changelog, gzipped as Debian
  # wants them: best compression, no name or time stamp inside.
  configure_file(${_pkg}/man/diedre.1.in ${_out}/diedre.1 @ONLY)
  configure_file(${_pkg}/man/diedre-cli.1.in ${_out}/diedre-cli.1 @ONLY)
  configure_file(${_pkg}/debian/changelog.in ${_out}/changelog.Debian @ONLY)
  configure_file(${_pkg}/debian/copyright.in ${_out}/copyright @ONLY)
  configure_file(${_pkg}/diedre.metainfo.xml.in
                 ${_out}/${DIEDRE_APPSTREAM_ID}.metainfo.xml @ONLY)
  set(_gzipped)
  foreach(name IN ITEMS diedre.1 diedre-cli.1 changelog.Debian)
    add_custom_command(OUTPUT ${_out}/${name}.gz
      COMMAND ${DIEDRE_GZIP} -9 -n -c ${_out}/${name} > ${_out}/${name}.gz
      DEPENDS ${_out}/${name}
      COMMENT "Compressing ${name}")
    list(APPEND _gzipped ${_out}/${name}.gz)
  endforeach()
  add_custom_target(diedre_packaging_files ALL DEPENDS ${_gzipped})
  if(DIEDRE_BUILD_TESTS)
    # Both pages as man shows them: no warning, no stray backslash.
    add_test(NAME package.man
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-man.sh ${_out}/diedre.1 ${_out}/diedre-cli.1)
    set_tests_properties(package.man PROPERTIES LABELS package)
  endif()

  # A French-only page goes to man1 rather than man/fr/man1: the programs
  # speak only French, and a page under fr/ alone would leave every other
  # locale without one.
  install(FILES ${_out}/diedre.1.gz ${_out}/diedre-cli.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${_out}/${DIEDRE_APPSTREAM_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size IN ITEMS 16 22 24 32 48 64 128)
    install(FILES ${_pkg}/icons/diedre-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME diedre.png)
  endforeach()
  install(FILES ${_pkg}/icons/diedre.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${_out}/copyright
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/diedre)
  # For the Debian package only, not for a plain `cmake --install`: its
  # changelog, and the warnings of lintian that are kept, each with its reason.
  install(FILES ${_out}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/diedre
          COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES ${_pkg}/debian/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME diedre
          COMPONENT debian EXCLUDE_FROM_ALL)
endif()

# ---- The Debian package -------------------------------------------------------
if(NOT WIN32)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME diedre)
  set(CPACK_PACKAGE_VENDOR "${DIEDRE_DEVELOPER_NAME}")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DIEDRE_STRIP "${CMAKE_STRIP}")
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageStrip.cmake)
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
      WORLD_READ WORLD_EXECUTE)
  # One package of everything: the default component and the Debian files.
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL ${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME} debian)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # diedre_<version>-<revision>_<arch>.deb
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${DIEDRE_DEB_RELEASE})
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DIEDRE_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION math)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${DIEDRE_HOMEPAGE_URL}")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # Depends from dpkg-shlibdeps
  # Cross-built for 64-bit ARM (the package-arm64 preset): the package is
  # arm64, whatever this machine is, and dpkg-shlibdeps reads the arm64
  # libraries' symbols files.
  if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  endif()
  # Besides the libraries the programs link, which dpkg-shlibdeps finds, the
  # window needs Qt's platform plugins (xcb, offscreen), which Qt loads at run
  # time and libqt6gui6 only recommends; and it shows Qt's own texts (a box's
  # context menu) in French when Qt's translations are installed.
  # The window's face, where the designed one is missing: without it a bare
  # system has DejaVu Sans alone, wider, and the result box shows a digit less.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  if(DIEDRE_WINDOW_FONT_PACKAGE)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${DIEDRE_WINDOW_FONT_PACKAGE}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
  # Two builds of one commit give the same package: cpack dates every entry
  # by SOURCE_DATE_EPOCH, which this sets when the caller has not.
  set(CPACK_DIEDRE_SOURCE_DATE_EPOCH "${DIEDRE_SOURCE_DATE_EPOCH}")
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackSourceDate.cmake)
  # The synopsis, then the long description in English and in French.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"angle between two planes that share an edge
Diedre computes the dihedral angle between two planes in space that share
an edge, from the coordinates of four points: the window diedre and the
command diedre-cli, for the command line and batches. Every number is kept
in a six-byte real format rounded over the 80-bit extended arithmetic, so
the digits shown are exactly those that format gives. The programs and
their manual pages are in French.

Diedre calcule l'angle dièdre de deux plans de l'espace qui partagent une
arête, à partir des coordonnées de quatre points : la fenêtre diedre et la
commande diedre-cli, en ligne de commande et par lots. Chaque nombre est
gardé dans un format réel de six octets arrondi sur l'arithmétique étendue
de 80 bits : les chiffres affichés sont exactement ceux de ce format.")
  include(CPack)
endif()
