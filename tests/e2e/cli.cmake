# diedre-cli: its pure functions, and the built program run end to end with
# real pipes, files and /dev/full.
find_package(Threads REQUIRED)
add_executable(cli_unit_tests cli/batch_test.cpp cli/stream_test.cpp cli/threads_test.cpp
  cli/printable.h
  ${PROJECT_SOURCE_DIR}/tests/unit/main.cpp)
target_link_libraries(cli_unit_tests PRIVATE diedre_cli_batch GTest::gtest Threads::Threads)
diedre_target_options(cli_unit_tests)
gtest_discover_tests(cli_unit_tests TEST_PREFIX "cli." PROPERTIES LABELS unit DISCOVERY_TIMEOUT 60)

add_executable(cli_e2e_tests cli/cli_test.cpp cli/run_program.cpp cli/run_program.h
  cli/printable.h)
target_link_libraries(cli_e2e_tests PRIVATE GTest::gtest_main)
target_compile_definitions(cli_e2e_tests PRIVATE
  DIEDRE_CLI_PATH="$<TARGET_FILE:diedre-cli>"
  DIEDRE_VERSION="${PROJECT_VERSION}")
add_dependencies(cli_e2e_tests diedre-cli)
diedre_target_options(cli_e2e_tests)
gtest_discover_tests(cli_e2e_tests TEST_PREFIX "cli." PROPERTIES LABELS e2e DISCOVERY_TIMEOUT 60)
