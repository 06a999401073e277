// The extended unit in software: the 80-bit operations the core uses,
// computed with integers only, bit for bit as the x87 computes them with
// precision control at 64 bits, rounding to nearest with ties to even and
// every exception masked. It builds and gives the same bits wherever there is
// no x87 unit (ARM64, WebAssembly); `long double` never carries a value here.
//
// What the unit does, and so what this does:
//   - a finite result is rounded once to 64 bits, ties to even; a result
//     below 2^-16382 is denormalised and rounded once at the denormal scale;
//   - tininess is detected after rounding (the result rounded to 64 bits with
//     an unbounded exponent lies below 2^-16382), and underflow is flagged only
//     when a tiny result is also inexact;
//   - overflow gives infinity with the overflow and inexact flags;
//   - the checks before any arithmetic go in this order, and the first that
//     applies ends them: an unsupported operand (an unnormal, a pseudo-infinity
//     or a pseudo-NaN) gives the real indefinite with invalid; a NaN operand
//     gives a NaN (invalid when one is signalling), the one with the larger
//     significand, the positive one on a tie, made quiet; an invalid operation
//     gives the real indefinite 0xFFFF C000000000000000 with invalid; a finite
//     non-zero dividend over a zero gives a signed infinity with zero divide.
//     Only when none applies does a denormal operand raise denormal-operand;
//   - a pseudo-denormal operand (exponent field 0, leading bit set) is read as
//     the unit reads it, with exponent field 1, and raises denormal-operand.
//     No operation here produces one, nor an unnormal.
#pragma once

#include <cfloat>
#include <cstdint>
#include <vector>

#include "numeric/extended_layout.h"

namespace numeric::soft {

// An extended value as it lies in memory: same fields as extended::Bits.
struct Value {
  std::uint64_t significand = 0;    // explicit leading bit, set for every normal
  std::uint16_t sign_exponent = 0;  // sign in bit 15, biased exponent below
};

constexpr bool SameBits(Value a, Value b) {
  return a.significand == b.significand && a.sign_exponent == b.sign_exponent;
}
constexpr Value FromBits(extended::Bits b) { return {b.significand, b.sign_exponent}; }
constexpr extended::Bits ToBits(Value v) { return {v.significand, v.sign_exponent}; }

// The exception flags, with the bit values of the x87 status word (the
// format's own, in extended_layout.h), by the engine's shorter names.
inline constexpr std::uint16_t kInvalid = extended::kInvalidFlag;
inline constexpr std::uint16_t kDenormal = extended::kDenormalFlag;
inline constexpr std::uint16_t kZeroDivide = extended::kZeroDivideFlag;
inline constexpr std::uint16_t kOverflow = extended::kOverflowFlag;
inline constexpr std::uint16_t kUnderflow = extended::kUnderflowFlag;
inline constexpr std::uint16_t kInexact = extended::kInexactFlag;
inline constexpr std::uint16_t kAllFlags = extended::kAllFlags;

// The sticky flags of a computation, owned by the caller and handed to every
// operation, which only ever sets bits in it.
struct Flags {
  std::uint16_t bits = 0;
  constexpr void Raise(std::uint16_t f) { bits = static_cast<std::uint16_t>(bits | f); }
  constexpr bool Any(std::uint16_t f) const { return (bits & f) != 0; }
  constexpr void Clear() { bits = 0; }
};

// Values the unit gives on its own.
inline constexpr Value kIndefinite{0xC000000000000000ULL, 0xFFFF};  // masked invalid
inline constexpr Value kPositiveZero{0, 0x0000};
inline constexpr Value kNegativeZero{0, 0x8000};
inline constexpr Value kPositiveInfinity{0x8000000000000000ULL, 0x7FFF};
inline constexpr Value kNegativeInfinity{0x8000000000000000ULL, 0xFFFF};

constexpr bool IsNaN(Value v) {
  return (v.sign_exponent & 0x7FFF) == 0x7FFF && (v.significand >> 63) != 0 &&
         (v.significand << 1) != 0;
}
constexpr bool SignBit(Value v) { return (v.sign_exponent & 0x8000) != 0; }

// The arithmetic: FADD, FSUB, FMUL, FDIV, FSQRT, each rounded once.
Value Add(Value a, Value b, Flags& flags);
Value Sub(Value a, Value b, Flags& flags);
Value Mul(Value a, Value b, Flags& flags);
Value Div(Value a, Value b, Flags& flags);
Value Sqrt(Value a, Flags& flags);

// FCHS and FABS: the sign bit alone, no flag, NaNs included.
constexpr Value Negate(Value a) {
  return {a.significand, static_cast<std::uint16_t>(a.sign_exponent ^ 0x8000)};
}
constexpr Value Abs(Value a) {
  return {a.significand, static_cast<std::uint16_t>(a.sign_exponent & 0x7FFF)};
}

// Comparison. -0 equals +0; a NaN is unordered with everything, itself
// included. The quiet form (FUCOMI) raises invalid for a signalling NaN only,
// the signalling form (FCOMI) for any NaN. A denormal operand raises
// denormal-operand unless a NaN is there.
enum class Order { kLess, kEqual, kGreater, kUnordered };
Order CompareQuiet(Value a, Value b, Flags& flags);
Order CompareSignalling(Value a, Value b, Flags& flags);

// The C++ operators as the compilers build them for long double on x86:
// == and != are quiet, <, <=, > and >= signalling. Every one of them is false
// on an unordered pair, except !=.
bool Equal(Value a, Value b, Flags& flags);
bool NotEqual(Value a, Value b, Flags& flags);
bool Less(Value a, Value b, Flags& flags);
bool LessEqual(Value a, Value b, Flags& flags);
bool Greater(Value a, Value b, Flags& flags);
bool GreaterEqual(Value a, Value b, Flags& flags);

// FILD of a 64-bit integer: exact, no flag; 0 gives +0.
Value FromInt64(std::int64_t i);

// FLD of a double: exact. A denormal double raises denormal-operand and comes
// out normalised; a signalling NaN raises invalid and comes out quiet.
Value FromDouble(double d, Flags& flags);

// FPATAN: the arctangent of y / x in the quadrant of (x, y), in [-pi, pi],
// with the unit's results for zeros, infinities and NaNs, but rounded
// correctly, to nearest with ties to even (the unit's own result is off by
// one unit in the last place for a few pairs in a hundred). Raises inexact for
// every result but the exact zeros, underflow for a tiny result,
// denormal-operand as the other operations do.
Value Atan2(Value y, Value x, Flags& flags);

namespace detail {
// How the arctangent got its result: the number of evaluations and the
// precision of the last one, in 64-bit fraction words, and whether it was
// the exact quotient's short cut (one evaluation, no rounding test).
struct AtanTrace {
  int passes = 0;
  int limbs = 0;
  bool exact_quotient = false;
};
// Atan2 with the first evaluation at `first_limbs` fraction words (the default
// is 3) and, when given, the trace. Low first precisions make the precision
// increases run on ordinary operands, for the tests.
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
}  // namespace detail

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
// Where long double is the x87 extended format: its bit image, both ways.
// For tests against the hardware only.
Value FromLongDouble(long double x);
long double ToLongDouble(Value v);
#define DIEDRE_SOFT_HAS_X87_LONG_DOUBLE 1
#endif

}  // namespace numeric::soft
