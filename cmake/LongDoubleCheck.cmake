# Every digit the program shows depends on the x87 80-bit extended format
# (64-bit significand) for the arithmetic inside one expression. A target whose
# long double is anything else (64-bit double on ARM or MSVC, 128-bit quad on
# AArch64 Linux) would compute other digits, so the build refuses it here, and
# numeric/fpu.h repeats the check at compile time.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([=[
#include <cfloat>
#if !(defined(__x86_64__) || defined(__i386__))
#error not x86
#endif
static_assert(LDBL_MANT_DIG == 64, "no 80-bit long double");
int main() { return 0; }
]=] DIEDRE_HAS_X87_LONG_DOUBLE)
if(NOT DIEDRE_HAS_X87_LONG_DOUBLE)
  message(FATAL_ERROR
    "Diedre needs the x86 x87 80-bit extended long double (64-bit significand): "
    "its results are rounded from that format, and another long double gives "
    "other last digits. Build for x86-64 with GCC or Clang.")
endif()
