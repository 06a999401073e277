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
// raised. The operands are ordered by magnitude, |a| >= |b|; in 128 bits,
// a's significand lies in bits 126..63, one place below the top for the carry
// of a sum, and b's shifted right by the exponent difference d below it:
// exactly for d <= 63, and beyond with every bit shifted out jammed into bit
// 0, which is enough as the sum or difference then needs at most one place
// of normalising. The sum or difference is then shifted up until its leading
// 1 is in bit 127. No branch on the operands' values but the rare ones (a
// zero, an exact cancellation): the order, the signs and the carry are coin
// tosses on a line's coordinates, which no branch prediction follows.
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
  const auto b_sign_exponent = static_cast<std::uint16_t>(b.sign_exponent ^ b_sign_flip);
  // |a| >= |b|: the exponent field, then the significand, order the
  // magnitude; the larger is taken by masks rather than a branch.
  const int fa0 = a.sign_exponent & 0x7FFF, fb0 = b_sign_exponent & 0x7FFF;
  const bool swap = fa0 < fb0 || (fa0 == fb0 && a.significand < b.significand);
  const u64 mask = u64{0} - static_cast<u64>(swap);
  const u64 big = a.significand ^ ((a.significand ^ b.significand) & mask);
  const u64 small = b.significand ^ ((a.significand ^ b.significand) & mask);
  const auto smask = static_cast<std::uint16_t>(mask);
  const auto big_se = static_cast<std::uint16_t>(a.sign_exponent ^ ((a.sign_exponent ^ b_sign_exponent) & smask));
  const int fa = big_se & 0x7FFF;
  const int d = fa - (fa0 ^ fb0 ^ fa);  // the smaller's exponent is the other one
  // b aligned below a, with what the shift drops jammed into bit 0.
  const unsigned shift = static_cast<unsigned>(d < 127 ? d : 127);
  const u128 b_top = u128{small} << 63;
  u128 b_aligned = b_top >> shift;
  b_aligned |= static_cast<u128>((b_aligned << shift) != b_top);
  const u128 a_aligned = u128{big} << 63;
  // The sum, or the difference as the sum with b's two's complement.
  const bool subtract = ((a.sign_exponent ^ b_sign_exponent) & kSign) != 0;
  const u128 negate = u128{0} - static_cast<u128>(subtract);
  const u128 r = a_aligned + ((b_aligned ^ negate) - negate);
  if (r == 0) {
    out = kPositiveZero;  // exact cancellation: +0 at nearest
    return true;
  }
  const int lead = CountLeadingZeros128(r);
  return RoundPackNormal(big_se & kSign, fa + 1 - lead, r << lead, flags, out);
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
