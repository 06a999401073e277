# Timings of very long pasted or piped texts: run bench/long_inputs/run.sh.
add_executable(bench_long_inputs long_inputs/long_inputs.cpp)
target_link_libraries(bench_long_inputs PRIVATE diedre_core)
diedre_target_options(bench_long_inputs)
