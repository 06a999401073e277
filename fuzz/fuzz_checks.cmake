# The fuzz targets' checks (fuzz_checks.cpp), one library for the fuzz
# targets (fuzz/CMakeLists.txt) and for their replay without libFuzzer
# (tests/hardening); made by whichever comes first.
if(NOT TARGET diedre_fuzz_checks)
  add_library(diedre_fuzz_checks STATIC ${CMAKE_CURRENT_LIST_DIR}/fuzz_checks.cpp
                                        ${CMAKE_CURRENT_LIST_DIR}/fuzz_checks.h)
  target_link_libraries(diedre_fuzz_checks PUBLIC diedre_numeric)
  diedre_target_options(diedre_fuzz_checks)
endif()
