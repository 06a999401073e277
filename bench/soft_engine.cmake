# The software extended unit beside the x87, alternating batches in one run.
# Not a test: run bench/soft_engine/run.sh, or this target's program.
add_executable(bench_soft_engine soft_engine/bench_soft_engine.cpp)
target_link_libraries(bench_soft_engine PRIVATE diedre_soft_engine diedre_numeric)
diedre_target_options(bench_soft_engine)
