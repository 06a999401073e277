# Read by cpack before it writes a package: every file and archive member
# dated by the sources' date, not by the time of the build, unless the
# caller has set a date of its own.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_DIEDRE_SOURCE_DATE_EPOCH}")
endif()
