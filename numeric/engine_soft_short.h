// The short ways of the software extended unit, inline so that a caller
// (numeric/extended_soft.h) computes the common case without a call: normal
// operands (or a zero and a normal one) and a normal result for add, sub and
// mul, and the load of an integer. Each gives false, with
// nothing done and no flag raised, when the case is not the common one; the
// caller then calls the operation itself (numeric/engine_soft.h), which
// begins with the same short way. numeric/engine_soft.cpp uses these very
// functions, so that there is one short way, not two.
#pragma once

#include <bit>
#include <cstdint>
#include <utility>

#include "numeric/engine_soft.h"

namespace numeric::soft::short_way {

using u64 = std::uint64_t;
__extension__ typedef unsigned __int128 u128;  // GCC and Clang, every target we build for

inline constexpr int kBias = 16383;
inline constexpr u64 kLeadingBit = 0x8000000000000000ULL;
inline constexpr std::uint16_t kSign = 0x8000;

// The short way for the common case, normal operands and a normal result:
// an operand is normal when its exponent field lies in 1..0x7FFE and its
// leading bit is set.
constexpr bool Normal(Value v) {
  return static_cast<unsigned>((v.sign_exponent & 0x7FFF) - 1) < 0x7FFEU && (v.significand & kLeadingBit) != 0;
}

constexpr bool IsZero(Value v) { return (v.sign_exponent & 0x7FFF) == 0 && v.significand == 0; }

// RoundPack for a result known to be normal before rounding (biased exponent
// in 1..0x7FFE, bit 127 of sig set); false, with nothing done, when rounding
// carries it to overflow or the exponent is out of that range, for RoundPack
// to deal with.
inline bool RoundPackNormal(std::uint16_t sign, int biased, u64 hi, u64 lo, Flags& flags, Value& out) {
  if (static_cast<unsigned>(biased - 1) >= 0x7FFEU) return false;
  // Up when above half-way, or on it with hi odd; in arithmetic rather than
  // branches, the round bit being a coin toss.
  const u64 up = (lo >> 63) & (static_cast<u64>((lo << 1) != 0) | (hi & 1));
  hi += up;
  if (hi == 0) {  // carried out: 2^64
    if (biased == 0x7FFE) return false;
    hi = kLeadingBit;
    ++biased;
  }
  flags.bits = static_cast<std::uint16_t>(flags.bits | (lo != 0 ? kInexact : 0));
  out = {hi, static_cast<std::uint16_t>(sign | biased)};
  return true;
}
inline bool RoundPackNormal(std::uint16_t sign, int biased, u128 sig, Flags& flags, Value& out) {
  return RoundPackNormal(sign, biased, static_cast<u64>(sig >> 64), static_cast<u64>(sig), flags, out);
}

// The leading zeros of a non-zero 128-bit number.
inline int CountLeadingZeros128(u128 x) {
  const u64 hi = static_cast<u64>(x >> 64);
  return hi != 0 ? std::countl_zero(hi) : 64 + std::countl_zero(static_cast<u64>(x));
}

// a + b (b's sign flipped for a subtraction) for normal a, b with a normal
// result, or for a zero and a normal number; false otherwise, with no flag
// raised. With |a| >= |b|, a's
// significand is the high word and b's, shifted right by the exponent
// difference d, lies in two words below it: exactly for d <= 64, and beyond
// with every bit shifted out of the low word jammed into its bit 0, which is
// enough as the sum or difference then needs at most one place of
// normalising.
inline bool AddNormal(Value a, Value b, std::uint16_t b_sign_flip, Flags& flags, Value& out) {
  if (!Normal(a) || !Normal(b)) {
    // A zero and a normal number: the number, exactly, and no flag (a zero is
    // no denormal operand).
    if (Normal(a) && IsZero(b)) {
      out = a;
      return true;
    }
    if (IsZero(a) && Normal(b)) {
      out = {b.significand, static_cast<std::uint16_t>(b.sign_exponent ^ b_sign_flip)};
      return true;
    }
    return false;
  }
  b.sign_exponent = static_cast<std::uint16_t>(b.sign_exponent ^ b_sign_flip);
  // |a| >= |b|: the exponent field, then the significand, order the magnitude.
  int fa = a.sign_exponent & 0x7FFF, fb = b.sign_exponent & 0x7FFF;
  if (fa < fb || (fa == fb && a.significand < b.significand)) {
    std::swap(a, b);
    std::swap(fa, fb);
  }
  const int d = fa - fb;
  const u64 sb = b.significand;
  u64 b_hi, b_lo;
  if (d == 0) {
    b_hi = sb;
    b_lo = 0;
  } else if (d < 64) {
    b_hi = sb >> d;
    b_lo = sb << (64 - d);
  } else if (d == 64) {
    b_hi = 0;
    b_lo = sb;
  } else if (d < 128) {
    b_hi = 0;
    b_lo = (sb >> (d - 64)) | ((sb << (128 - d)) != 0 ? 1 : 0);
  } else {
    b_hi = 0;
    b_lo = 1;
  }
  const std::uint16_t sign = a.sign_exponent & kSign;
  if (((a.sign_exponent ^ b.sign_exponent) & kSign) == 0) {
    u64 hi = a.significand + b_hi;
    u64 lo = b_lo;
    int biased = fa;
    if (hi < b_hi) {  // carried out: one place right, the lost bit jammed
      lo = (lo >> 1) | (hi << 63) | (lo & 1);
      hi = (hi >> 1) | kLeadingBit;
      ++biased;
    }
    return RoundPackNormal(sign, biased, hi, lo, flags, out);
  }
  const u128 diff = (u128{a.significand} << 64) - ((u128{b_hi} << 64) | b_lo);
  if (diff == 0) {
    out = kPositiveZero;  // exact cancellation: +0 at nearest
    return true;
  }
  const int shift = CountLeadingZeros128(diff);
  return RoundPackNormal(sign, fa - shift, diff << shift, flags, out);
}

// a x b for normal a, b with a normal result, or for a zero and a zero or
// normal number: the zero of the product's sign, with no flag.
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
  const int biased =
      (a.sign_exponent & 0x7FFF) + (b.sign_exponent & 0x7FFF) - kBias + 1 - static_cast<int>(shift);
  const auto sign = static_cast<std::uint16_t>((a.sign_exponent ^ b.sign_exponent) & kSign);
  return RoundPackNormal(sign, biased, hi, lo, flags, out);
}

// FILD of a 64-bit integer: exact, no flag; 0 gives +0.
constexpr Value FromInt64(std::int64_t i) {
  if (i == 0) return kPositiveZero;
  const bool negative = i < 0;
  // The magnitude in unsigned arithmetic: -INT64_MIN is 2^63.
  const u64 m = negative ? u64{0} - static_cast<u64>(i) : static_cast<u64>(i);
  const int shift = std::countl_zero(m);
  return {m << shift, static_cast<std::uint16_t>((negative ? kSign : 0) | (kBias + 63 - shift))};
}

}  // namespace numeric::soft::short_way
