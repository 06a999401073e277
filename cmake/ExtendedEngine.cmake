# The engine of the 80-bit extended arithmetic every digit is rounded from
# (numeric/extended.h):
#   x87   the x87 unit itself, through `long double`: only where long double
#         is the x87 80-bit format, which with the next condition leaves
#         x86-64 (GCC or Clang);
#   soft  the same operations in integers (numeric/engine_soft.h), bit for
#         bit: anywhere the next condition holds, and the only choice
#         elsewhere (AArch64 and wasm32, whose long double is a 113-bit quad).
# Either way the core needs `unsigned __int128` (the number to text
# conversion, and the software engine that the tests build on every target):
# GCC and Clang give it on 64-bit targets and on wasm32, not on i386 or
# 32-bit ARM, nor does MSVC. So i386, although its long double is the x87
# format, builds with neither engine, and is refused below.
# The default is x87 where it is possible, soft everywhere else. The command's
# fast paths (numeric/fast_text_to_number.h, diedre/double_store.h) exist with
# both engines: their double arithmetic is the target's IEEE double, and what
# they cannot decide goes to the engine in use.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([=[
#include <cfloat>
#if !defined(__x86_64__)
#error not x86-64
#endif
static_assert(LDBL_MANT_DIG == 64, "no 80-bit long double");
int main() { return 0; }
]=] DIEDRE_HAS_X87_LONG_DOUBLE)

check_cxx_source_compiles([=[
unsigned __int128 x = 1;
int main() { return static_cast<int>(x >> 64); }
]=] DIEDRE_HAS_INT128)
if(NOT DIEDRE_HAS_INT128)
  message(FATAL_ERROR "The core needs unsigned __int128, which this compiler and target lack "
                      "(GCC or Clang on a 64-bit target, or Clang on wasm32, have it)")
endif()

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
