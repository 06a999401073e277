# diedre-cli, the built program run end to end with real pipes, files and
# /dev/full: its exit codes, streams, locale and options. What one line gives
# is tested in tests/unit/cli.
add_executable(cli_e2e_tests cli/cli_test.cpp cli/run_program.cpp cli/run_program.h
  ${PROJECT_SOURCE_DIR}/tests/support/printable.h)
target_include_directories(cli_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(cli_e2e_tests PRIVATE GTest::gtest_main)
target_compile_definitions(cli_e2e_tests PRIVATE
  DIEDRE_CLI_PATH="$<TARGET_FILE:diedre-cli>"
  DIEDRE_VERSION="${PROJECT_VERSION}")
add_dependencies(cli_e2e_tests diedre-cli)
diedre_target_options(cli_e2e_tests)
gtest_discover_tests(cli_e2e_tests TEST_PREFIX "cli." PROPERTIES LABELS e2e DISCOVERY_TIMEOUT 60)
