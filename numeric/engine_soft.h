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
//
// This header is what the core uses. The operations live one concern a file
// under numeric/soft/: unpacking, the one rounding and packing (pack.*), add
// and subtract (add_sub.*), multiply (multiply.*), divide, square root,
// compare, loads, and the arctangent. What only tests use is in
// numeric/soft/testing.h.
#pragma once

#include <bit>
#include <cstdint>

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

// The real indefinite: the quiet NaN that a masked invalid operation gives.
inline constexpr Value kIndefinite{
    extended::kLeadingBit | extended::kQuietBit,
    static_cast<std::uint16_t>(extended::kSignBit | extended::kExponentMask)};

// The arithmetic: FADD, FSUB, FMUL, FDIV, FSQRT, each rounded once.
Value Add(Value a, Value b, Flags& flags);
Value Sub(Value a, Value b, Flags& flags);
Value Mul(Value a, Value b, Flags& flags);
Value Div(Value a, Value b, Flags& flags);
Value Sqrt(Value a, Flags& flags);

// FCHS: the sign bit alone, no flag, NaNs included.
constexpr Value Negate(Value a) {
  return {a.significand, static_cast<std::uint16_t>(a.sign_exponent ^ extended::kSignBit)};
}

// Comparison. -0 equals +0; a NaN is unordered with everything, itself
// included. The quiet form (FUCOMI) raises invalid for a signalling NaN only,
// the signalling form (FCOMI) for any NaN. A denormal operand raises
// denormal-operand unless a NaN is there.
enum class Order { kLess, kEqual, kGreater, kUnordered };
Order CompareQuiet(Value a, Value b, Flags& flags);
Order CompareSignalling(Value a, Value b, Flags& flags);

// The two C++ operators the core uses, as the compilers build them for long
// double on x86: == is quiet, >= signalling; both false on an unordered pair.
inline bool Equal(Value a, Value b, Flags& flags) { return CompareQuiet(a, b, flags) == Order::kEqual; }
inline bool GreaterEqual(Value a, Value b, Flags& flags) {
  const Order o = CompareSignalling(a, b, flags);
  return o == Order::kGreater || o == Order::kEqual;
}

// FILD of a 64-bit integer: exact, no flag; 0 gives +0. Here rather than
// with the other load (numeric/soft/load.cpp) so that it is constexpr.
constexpr Value FromInt64(std::int64_t i) {
  if (i == 0) return {};
  const bool negative = i < 0;
  // The magnitude in unsigned arithmetic: -INT64_MIN is 2^63.
  const std::uint64_t m = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
  const int shift = std::countl_zero(m);
  return {m << shift, static_cast<std::uint16_t>((negative ? extended::kSignBit : 0) |
                                                 (extended::kExponentBias + 63 - shift))};
}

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

}  // namespace numeric::soft
