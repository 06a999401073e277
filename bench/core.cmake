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
