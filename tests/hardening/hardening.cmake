# Hardening: the state isolation and long-input tests, and the replay of the
# fuzz targets' seed and regression inputs through the same checks, without
# libFuzzer. Built by the gcc, clang and sanitize presets.
#
# Their checks read the x87 unit's own state (its control word, its register
# stack), so they are the x87 engine's; on the software engine only the fast
# path's replay runs, its own fast path against the procedure, where long
# double is the extended format (x86).
if(NOT DIEDRE_HAS_X87_LONG_DOUBLE)  # the checks compute in long double, that format
  return()
endif()

set(_hardening_dir ${CMAKE_CURRENT_LIST_DIR})
set(_fuzz_dir ${PROJECT_SOURCE_DIR}/fuzz)

include(${_fuzz_dir}/fuzz_checks.cmake)  # diedre_fuzz_checks, the fuzz targets' own

# Each fuzz target's LLVMFuzzerTestOneInput, fed every file of its seed corpus
# and of its regressions (every input that ever failed).
function(hardening_replay name)
  add_executable(replay_${name} ${_fuzz_dir}/${name}_fuzz.cpp ${_hardening_dir}/replay_main.cpp)
  target_link_libraries(replay_${name} PRIVATE diedre_fuzz_checks ${ARGN})
  diedre_target_options(replay_${name})
  add_test(NAME hardening.replay.${name}
           COMMAND replay_${name} ${_fuzz_dir}/corpus/${name} ${_fuzz_dir}/regressions/${name})
  set_tests_properties(hardening.replay.${name} PROPERTIES LABELS hardening)
endfunction()

if(NOT DIEDRE_EXTENDED_ENGINE STREQUAL "x87")
  hardening_replay(fast_path diedre_core)
  return()
endif()

if(NOT WIN32)  # the isolation tests run cases in child processes (fork)
  add_executable(hardening_tests
    ${_hardening_dir}/main.cpp
    ${_hardening_dir}/hardening_support.cpp ${_hardening_dir}/hardening_support.h
    ${_hardening_dir}/allocation_counter.cpp ${_hardening_dir}/allocation_counter.h
    ${_hardening_dir}/isolation_test.cpp
    ${_hardening_dir}/long_input_test.cpp)
  target_include_directories(hardening_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(hardening_tests PRIVATE diedre_core diedre_fuzz_checks GTest::gtest)
  diedre_target_options(hardening_tests)
  gtest_discover_tests(hardening_tests PROPERTIES LABELS hardening DISCOVERY_TIMEOUT 60)
endif()

hardening_replay(text_to_number diedre_numeric)
hardening_replay(command diedre_core)
hardening_replay(fast_path diedre_core)
hardening_replay(engine diedre_soft_engine)
if(TARGET diedre_cli_batch)
  hardening_replay(batch_line diedre_cli_batch diedre_core)
endif()
