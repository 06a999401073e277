# The fast conversions and command against their first versions, bit for bit
# (a tool, not a test: bench/core/run.sh --check runs it).
add_executable(bench_core_equivalence
  core/equivalence.cpp
  core/cases.cpp core/cases.h
  core/reference/reference.h
  core/reference/real6_ref.cpp
  core/reference/text_to_number_ref.cpp
  core/reference/number_to_text_ref.cpp
  core/reference/command_ref.cpp)
target_link_libraries(bench_core_equivalence PRIVATE diedre_core)
diedre_target_options(bench_core_equivalence)

# The command and the two text conversions beside plain double and the C
# library (Google Benchmark). Not a test: run bench/core/run.sh.
if(NOT benchmark_FOUND)
  message(STATUS "Google Benchmark not found: bench_core is not built")
  return()
endif()

add_executable(bench_core
  core/bench_core.cpp
  core/cases.cpp core/cases.h)
target_link_libraries(bench_core PRIVATE diedre_core benchmark::benchmark)
diedre_target_options(bench_core)
