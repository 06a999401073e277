// FMUL: the short way, inline so that a caller (numeric/extended_soft.h)
// computes the common case without a call; the other cases are in
// multiply.cpp.
#pragma once

#include <cstdint>

#include "numeric/soft/pack.h"

namespace numeric::soft::internal {

// a x b for normal a, b with a result in the interior of the range, or for a
// zero and a zero or normal number (the zero of the product's sign, with no
// flag); false otherwise, with nothing done
// and no flag raised, for Mul to deal with.
//
// Nearly every product of the core takes it. Measured with bench/soft_engine
// ("mul, short way"), alternately on the same normal operands: 2.7 ns against
// 6.9 ns for the general path.
inline bool MulNormal(Value a, Value b, Flags& flags, Value& out) {
  if (!Normal(a) || !Normal(b)) {
    if ((IsZero(a) && (IsZero(b) || Normal(b))) || (IsZero(b) && Normal(a))) {
      out = {0, static_cast<std::uint16_t>((a.sign_exponent ^ b.sign_exponent) & kSign)};
      return true;
    }
    return false;
  }
  // The exact product, in [2^126, 2^128).
  const u128 p = u128{a.significand} * b.significand;
  u64 hi = static_cast<u64>(p >> 64), lo = static_cast<u64>(p);
  const u64 shift = ~hi >> 63;  // 1 when below 2^127
  hi = (hi << shift) | ((lo >> 63) & shift);
  lo <<= shift;
  const int biased = Field(a) + Field(b) - kBias + 1 - static_cast<int>(shift);
  const auto sign = static_cast<std::uint16_t>((a.sign_exponent ^ b.sign_exponent) & kSign);
  return RoundPackInterior(sign, biased, hi, lo, flags, out);
}

// Every case of FMUL, out of line: what Mul does when the short way declines.
Value MulGeneral(Value a, Value b, Flags& flags);

}  // namespace numeric::soft::internal
