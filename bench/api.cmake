# The library's batch beside plain double (bench/api/bench_api). Not a test:
# build it and run build/release/bench/bench_api [cases] [rounds].
add_executable(bench_api api/bench_api.cpp)
target_link_libraries(bench_api PRIVATE Diedre::diedre)
diedre_target_options(bench_api)
