# The Windows build's tests run under Wine with the settings of
# scripts/wine.env, in the private prefix <build>/wine (the one
# scripts/wine-ctest.sh prepares), however ctest is started: a file that
# ctest reads before any test puts them in its own environment, which every
# test inherits. A test may still name another prefix of its own.
file(STRINGS ${PROJECT_SOURCE_DIR}/scripts/wine.env _wine_settings REGEX "^[A-Z_]+=")
set(_wine_environment "# Made by cmake/WineTestEnvironment.cmake from scripts/wine.env.\n")
string(APPEND _wine_environment "set(ENV{WINEPREFIX} \"${CMAKE_BINARY_DIR}/wine\")\n")
foreach(_setting IN LISTS _wine_settings)
  string(REGEX MATCH "^([A-Z_]+)=(.*)$" _ignored "${_setting}")
  string(APPEND _wine_environment "set(ENV{${CMAKE_MATCH_1}} [==[${CMAKE_MATCH_2}]==])\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/wine_test_environment.cmake "${_wine_environment}")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES
             ${CMAKE_BINARY_DIR}/wine_test_environment.cmake)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/scripts/wine.env)
