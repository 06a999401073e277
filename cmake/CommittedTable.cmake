# Tables written by a generator on GNU MPFR and committed with the sources.
#
#   diedre_committed_table(<generator> SOURCE <file.c> TABLE <file in the tree>
#                          [REGENERATE <target>] [TEST <name>])
#
# Builds <generator> from <file.c> (once, however many folders ask), and
# writes a script that runs it to a file beside the build and compares that
# with the committed table. REGENERATE makes a target that copies the fresh
# table over the committed one where they differ (an unchanged table keeps
# its time stamp); TEST makes a test that fails where they differ.
function(diedre_committed_table generator)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SOURCE;TABLE;REGENERATE;TEST" "")
  if(NOT TARGET ${generator})
    find_library(DIEDRE_MPFR_LIBRARY mpfr REQUIRED)
    find_library(DIEDRE_GMP_LIBRARY gmp REQUIRED)
    find_path(DIEDRE_MPFR_INCLUDE_DIR mpfr.h REQUIRED)
    add_executable(${generator} ${arg_SOURCE})
    target_include_directories(${generator} SYSTEM PRIVATE ${DIEDRE_MPFR_INCLUDE_DIR})
    target_link_libraries(${generator} PRIVATE ${DIEDRE_MPFR_LIBRARY} ${DIEDRE_GMP_LIBRARY})
    set_target_properties(${generator} PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
    diedre_target_options(${generator})
  endif()
  cmake_path(GET arg_TABLE FILENAME table_name)
  set(committed ${PROJECT_SOURCE_DIR}/${arg_TABLE})
  set(fresh ${CMAKE_CURRENT_BINARY_DIR}/${table_name})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${generator}.cmake)
  file(GENERATE OUTPUT ${script} CONTENT "\
execute_process(COMMAND \"$<TARGET_FILE:${generator}>\" OUTPUT_FILE \"${fresh}\" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR \"${generator} failed: \${rc}\")
endif()
file(SHA256 \"${fresh}\" fresh)
file(SHA256 \"${committed}\" committed)
if(fresh STREQUAL committed)
  message(STATUS \"${arg_TABLE}: unchanged\")
elseif(REWRITE)
  file(COPY_FILE \"${fresh}\" \"${committed}\")
  message(STATUS \"${arg_TABLE}: rewritten\")
else()
  message(FATAL_ERROR \"${arg_TABLE} is not what ${generator} writes (${fresh}): \"
                      \"rerun the generator (configure with -DDIEDRE_BUILD_TOOLS=ON, build ${arg_REGENERATE})\")
endif()
")
  if(arg_REGENERATE)
    add_custom_target(${arg_REGENERATE}
      COMMAND ${CMAKE_COMMAND} -DREWRITE=ON -P ${script}
      DEPENDS ${generator}
      COMMENT "Writing ${arg_TABLE}"
      VERBATIM)
  endif()
  if(arg_TEST)
    add_test(NAME ${arg_TEST} COMMAND ${CMAKE_COMMAND} -P ${script})
    set_tests_properties(${arg_TEST} PROPERTIES LABELS tables TIMEOUT 60)
  endif()
endfunction()
