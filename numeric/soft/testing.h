// What only the tests, the sweeps, the fuzzer and the benchmark of the
// software extended unit use: the operations the core does not need, the
// bridge to the hardware's long double, the general paths beside the short
// ways, and the arctangent's inner workings. The core includes
// numeric/engine_soft.h alone.
#pragma once

#include <cfloat>
#include <cstdint>
#include <vector>

#include "numeric/engine_soft.h"
#include "numeric/extended_layout.h"
#include "numeric/soft/add_sub.h"
#include "numeric/soft/multiply.h"

namespace numeric::soft {

namespace internal {
// The general paths of division and square root: every case, unpacked and
// classified (divide.cpp, square_root.cpp), which Div and Sqrt call when
// their short way declines; here for the benchmark, which times them beside
// it, as it does AddGeneral and MulGeneral (add_sub.h, multiply.h).
Value DivGeneral(Value a, Value b, Flags& flags);
Value SqrtGeneral(Value a, Flags& flags);
// The one rounding's out-of-line part (pack.h), timed beside its inline one.
Value RoundPackAtTheEnds(std::uint16_t sign, int biased, std::uint64_t hi, std::uint64_t lo, Flags& flags);
}  // namespace internal

namespace testing {

// FABS: the sign bit cleared, no flag, NaNs included.
constexpr Value Abs(Value a) {
  return {a.significand, static_cast<std::uint16_t>(a.sign_exponent & extended::kExponentMask)};
}

constexpr bool IsNaN(Value v) {
  return (v.sign_exponent & extended::kExponentMask) == extended::kExponentMask &&
         (v.significand & extended::kLeadingBit) != 0 && (v.significand << 1) != 0;
}

// The C++ operators the core does not use, as the compilers build them for
// long double on x86: != is quiet, <, <= and > signalling. Every one of them
// is false on an unordered pair, except !=.
inline bool NotEqual(Value a, Value b, Flags& flags) { return CompareQuiet(a, b, flags) != Order::kEqual; }
inline bool Less(Value a, Value b, Flags& flags) { return CompareSignalling(a, b, flags) == Order::kLess; }
inline bool LessEqual(Value a, Value b, Flags& flags) {
  const Order o = CompareSignalling(a, b, flags);
  return o == Order::kLess || o == Order::kEqual;
}
inline bool Greater(Value a, Value b, Flags& flags) {
  return CompareSignalling(a, b, flags) == Order::kGreater;
}

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
// Where long double is the x87 extended format: its bit image, both ways
// (numeric/extended_layout.h). For tests against the hardware only.
inline Value FromLongDouble(long double x) { return FromBits(extended::BitsOf(x)); }
inline long double ToLongDouble(Value v) { return extended::LongDoubleOf(ToBits(v)); }
#define DIEDRE_SOFT_HAS_X87_LONG_DOUBLE 1
#endif

// How the arctangent got its result: the number of evaluations and the
// precision of the last one, in 64-bit fraction words, and whether it was
// the exact quotient's short cut (one evaluation, no rounding test).
struct AtanTrace {
  int passes = 0;
  int limbs = 0;
  bool exact_quotient = false;
};
// Atan2 without its first pass, with the first evaluation at `first_limbs`
// fraction words (Atan2 starts at kFirstLimbs; below 1, at 1) and, when
// given, the trace. Low first precisions make the precision increases run on
// ordinary operands.
Value Atan2From(Value y, Value x, Flags& flags, int first_limbs, AtanTrace* trace);
inline constexpr int kFirstLimbs = 3;

// What one evaluation at `limbs` fraction words gives for finite non-zero y
// and x: |atan2(y, x)| lies within err units of the last place of
// words * 2^(scale - 64 limbs) (words least significant first, the integer
// word last). For the tests of the error bounds.
struct AtanApproximation {
  std::vector<std::uint64_t> words;
  int scale = 0;
  std::uint64_t err = 0;
};
AtanApproximation Atan2Approximation(Value y, Value x, int limbs);
// The first pass of Atan2, in two words: true with the result and its flags
// when its rounding test settles the pair (finite non-zero operands only),
// false and no flag otherwise. Atan2 is this, then Atan2From when it fails.
bool Atan2Fast(Value y, Value x, Flags& flags, Value& out);
// What that pass computes, as Atan2Approximation at two words (err in units
// of 2^(scale - 128)).
AtanApproximation Atan2FastApproximation(Value y, Value x);

}  // namespace testing
}  // namespace numeric::soft
