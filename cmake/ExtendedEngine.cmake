# The engine of the 80-bit extended arithmetic every digit is rounded from
# (numeric/extended.h):
#   x87   the x87 unit itself, through `long double`: only where long double
#         is the x87 80-bit format on x86 (GCC or Clang on x86-64 or i386);
#   soft  the same operations in integers (numeric/engine_soft.h), bit for
#         bit: anywhere, and the only choice elsewhere (AArch64 and wasm32,
#         whose long double is a 113-bit quad, ARM and MSVC, whose long double
#         is a double).
# The default is x87 where it is possible, soft everywhere else. The command's
# fast paths exist with the x87 engine only.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([=[
#include <cfloat>
#if !(defined(__x86_64__) || defined(__i386__))
#error not x86
#endif
static_assert(LDBL_MANT_DIG == 64, "no 80-bit long double");
int main() { return 0; }
]=] DIEDRE_HAS_X87_LONG_DOUBLE)

if(DIEDRE_HAS_X87_LONG_DOUBLE)
  set(_diedre_engine_default x87)
  set(_diedre_engine_why "long double is the x87 80-bit format on this target")
else()
  set(_diedre_engine_default soft)
  set(_diedre_engine_why "long double is not the x87 80-bit format on this target")
endif()

set(DIEDRE_EXTENDED_ENGINE "${_diedre_engine_default}" CACHE STRING
    "The extended arithmetic's engine: x87 (the unit, through long double) or soft (integers)")
set_property(CACHE DIEDRE_EXTENDED_ENGINE PROPERTY STRINGS x87 soft)

if(NOT DIEDRE_EXTENDED_ENGINE STREQUAL "x87" AND NOT DIEDRE_EXTENDED_ENGINE STREQUAL "soft")
  message(FATAL_ERROR "DIEDRE_EXTENDED_ENGINE must be x87 or soft, not '${DIEDRE_EXTENDED_ENGINE}'")
endif()
if(DIEDRE_EXTENDED_ENGINE STREQUAL "x87" AND NOT DIEDRE_HAS_X87_LONG_DOUBLE)
  message(FATAL_ERROR "DIEDRE_EXTENDED_ENGINE=x87 needs the x87 80-bit long double, which this "
                      "target lacks; use DIEDRE_EXTENDED_ENGINE=soft")
endif()

if(DIEDRE_EXTENDED_ENGINE STREQUAL _diedre_engine_default)
  message(STATUS "Extended arithmetic: the ${DIEDRE_EXTENDED_ENGINE} engine (default: ${_diedre_engine_why})")
else()
  message(STATUS "Extended arithmetic: the ${DIEDRE_EXTENDED_ENGINE} engine "
                 "(DIEDRE_EXTENDED_ENGINE; the default here would be ${_diedre_engine_default})")
endif()
