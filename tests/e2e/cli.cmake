# diedre-cli, the built program run end to end with real pipes, files and
# /dev/full: its exit codes, streams, locale and options. What one line gives
# is tested in tests/unit/cli.
# On Windows, the same program through CreateProcessW, for what differs there.
if(WIN32)
  add_executable(cli_e2e_tests cli/cli_windows_test.cpp cli/windows_child.h
    ${PROJECT_SOURCE_DIR}/tests/support/printable.h)
  # Found from the test's own folder, whatever the system calls the build's.
  file(RELATIVE_PATH _cli_from_test ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_BINARY_DIR}/cli/diedre-cli.exe)
  string(REPLACE "/" "\\\\" _cli_from_test "${_cli_from_test}")
  target_compile_definitions(cli_e2e_tests PRIVATE DIEDRE_CLI_FROM_TEST="${_cli_from_test}")
  target_link_libraries(cli_e2e_tests PRIVATE diedre_system)  # windows_child.h
else()
  add_executable(cli_e2e_tests cli/cli_test.cpp cli/run_program.cpp cli/run_program.h
    ${PROJECT_SOURCE_DIR}/tests/support/printable.h)
endif()
target_include_directories(cli_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(cli_e2e_tests PRIVATE GTest::gtest_main)
target_compile_definitions(cli_e2e_tests PRIVATE
  DIEDRE_CLI_PATH="$<TARGET_FILE:diedre-cli>"
  DIEDRE_VERSION="${PROJECT_VERSION}")
add_dependencies(cli_e2e_tests diedre-cli)
if(NOT WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
  # Cross-built (arm64 under qemu-user): the child starts through the emulator.
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "|" _cli_emulator)
  target_compile_definitions(cli_e2e_tests PRIVATE DIEDRE_CLI_EMULATOR="${_cli_emulator}")
endif()
diedre_target_options(cli_e2e_tests)
if(WIN32)
  # Every one of these tests starts the companion, which reads the user's
  # decimal setting when no --decimal is given, and some change that setting
  # (it is the Wine prefix's, shared by all): they run one at a time among
  # the tests that read or change it, or a ';' set by one would stop another's
  # program.
  gtest_discover_tests(cli_e2e_tests TEST_PREFIX "cli."
    PROPERTIES LABELS e2e RESOURCE_LOCK user_decimal_setting DISCOVERY_TIMEOUT 60)
else()
  gtest_discover_tests(cli_e2e_tests TEST_PREFIX "cli." PROPERTIES LABELS e2e DISCOVERY_TIMEOUT 60)
endif()

# On Windows, the program writing to a real console, in a Wine prefix and on a
# display of its own (tests/win32/programs/console_test.sh says why).
if(WIN32)
  add_executable(cli_console_tests cli/cli_console_test.cpp cli/windows_child.h)
  target_link_libraries(cli_console_tests PRIVATE diedre_system GTest::gtest_main)
  target_compile_definitions(cli_console_tests PRIVATE DIEDRE_CLI_FROM_TEST="${_cli_from_test}")
  add_dependencies(cli_console_tests diedre-cli)
  diedre_target_options(cli_console_tests)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(DIEDRE_BASH bash REQUIRED)
    add_test(NAME cli.console
             COMMAND ${DIEDRE_BASH} ${PROJECT_SOURCE_DIR}/tests/win32/programs/console_test.sh
                     ${CMAKE_CROSSCOMPILING_EMULATOR} ${CMAKE_BINARY_DIR}/wine-console
                     $<TARGET_FILE:cli_console_tests>)
    set_tests_properties(cli.console PROPERTIES LABELS e2e SKIP_RETURN_CODE 77
                         SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  else()
    add_test(NAME cli.console COMMAND cli_console_tests)
    set_tests_properties(cli.console PROPERTIES LABELS e2e
                         SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  endif()
endif()
