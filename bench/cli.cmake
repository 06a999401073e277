# diedre-cli's throughput beside the same job in plain double. Not a test:
# run bench/cli/run.sh, which builds these with the program.
add_executable(bench_cli_cases cli/make_cases.c cli/case_lines.h)
target_include_directories(bench_cli_cases PRIVATE ${PROJECT_SOURCE_DIR})
diedre_target_options(bench_cli_cases)

add_executable(bench_cli_plain cli/plain_double.c)
target_link_libraries(bench_cli_plain PRIVATE m)
diedre_target_options(bench_cli_plain)
