# Run by cpack between the install into its staging folder and the archive:
# strips what `strip` alone leaves in the programs, the .comment and .note
# sections, as Debian's own packaging tools do.
file(GLOB_RECURSE _files LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
list(FILTER _files INCLUDE REGEX "/bin/[^/]+$")
set(_programs ${_files})
if(NOT _programs)
  message(FATAL_ERROR "no programs found to strip under ${CPACK_TEMPORARY_DIRECTORY}")
endif()
foreach(program IN LISTS _programs)
  execute_process(COMMAND "${CPACK_DIEDRE_STRIP}" --remove-section=.comment
                          --remove-section=.note "${program}"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "strip failed on ${program}: ${rc}")
  endif()
endforeach()
