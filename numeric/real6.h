// Real6: the six-byte real in which every kept value lives.
//
//   byte 0      biased exponent e (0 means zero, whatever the other bytes hold)
//   bytes 1..5  39-bit fraction, least significant byte first
//   byte 5 bit7 sign, 1 = negative
//
// value = (-1)^sign * (1 + f / 2^39) * 2^(e - 129): a 40-bit significand with
// an implicit leading 1. No infinities, no NaNs, no denormals, one zero.
#pragma once

#include <array>
#include <cstdint>

#include "numeric/extended.h"

namespace numeric {

class alignas(2) Real6 {
 public:
  static constexpr int kSize = 6;
  static constexpr int kFractionBits = 39;
  static constexpr int kSignificandBits = kFractionBits + 1;
  static constexpr int kExponentBias = 129;
  static constexpr int kMaxBiasedExponent = 255;
  static constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;
  static constexpr std::uint8_t kSignBit = 0x80;

  using Bytes = std::array<std::uint8_t, kSize>;

  constexpr Real6() = default;

  static constexpr Real6 FromBytes(const Bytes& bytes) {
    Real6 r;
    r.bytes_ = bytes;
    return r;
  }
  // Packs the fields; `fraction` must fit in 39 bits.
  static constexpr Real6 FromFields(bool negative, std::uint8_t biased_exponent,
                                    std::uint64_t fraction) {
    Real6 r;
    r.bytes_[0] = biased_exponent;
    for (int i = 1; i <= 5; ++i) {
      r.bytes_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(fraction >> (8 * (i - 1)));
    }
    r.bytes_[5] = static_cast<std::uint8_t>((r.bytes_[5] & 0x7F) | (negative ? kSignBit : 0));
    return r;
  }

  constexpr const Bytes& bytes() const { return bytes_; }
  constexpr std::uint8_t biased_exponent() const { return bytes_[0]; }
  constexpr bool is_zero() const { return bytes_[0] == 0; }
  constexpr bool negative() const { return (bytes_[5] & kSignBit) != 0; }
  constexpr std::uint64_t fraction() const {
    std::uint64_t f = 0;
    for (int i = 5; i >= 1; --i) f = (f << 8) | bytes_[static_cast<std::size_t>(i)];
    return f & kFractionMask;
  }
  // The significand with its leading 1: 2^39 <= significand < 2^40.
  constexpr std::uint64_t significand() const {
    return (std::uint64_t{1} << kFractionBits) | fraction();
  }

  friend constexpr bool operator==(const Real6&, const Real6&) = default;

 private:
  Bytes bytes_{};
};

static_assert(sizeof(Real6) == Real6::kSize, "a Real6 is exactly six bytes");

// ------------------------------------------------ the store's rounding
//
// Written once here for the procedure (FromExtended) and for the fast paths,
// which round the same way on other layouts.

// The rounding: in `word`, bit kDecidingBit is the 41st bit of a
// significand, the 40 kept bits right above it. One unit is added there, then
// that bit and every bit below it are cleared: rounding to nearest, ties away
// from zero, the 41st bit alone deciding (lower bits are not consulted). A
// carry out of the 40 bits lands in the bit above them: where the exponent
// lies right above the fraction (the bits of a double), that is one binade
// up by itself.
template <int kDecidingBit>
constexpr std::uint64_t RoundOffDecidingBit(std::uint64_t word) {
  constexpr std::uint64_t kUnit = std::uint64_t{1} << kDecidingBit;
  return (word + kUnit) & ~(2 * kUnit - 1);
}

// A significand rounded to 40 bits, with the exponent of its leading 1.
struct RoundedSignificand {
  std::uint64_t significand;  // 2^39 <= significand < 2^40
  int exponent;
};

// The same on a significand alone: `top41` is its top 41 bits, the leading
// 1 in bit 40, and `exponent` the exponent of that leading 1. A carry out of
// the 40 bits makes the significand 1.0, one binade up.
constexpr RoundedSignificand RoundSignificand(std::uint64_t top41, int exponent) {
  const std::uint64_t kept = RoundOffDecidingBit<0>(top41) >> 1;
  const int carry = static_cast<int>(kept >> Real6::kSignificandBits);
  return {kept >> carry, exponent + carry};
}

// The same on the 64-bit significand of an extended number, its leading 1 in
// bit 63 and `exponent` the exponent of that 1.
constexpr RoundedSignificand RoundExtendedSignificand(std::uint64_t significand, int exponent) {
  constexpr int kBelowDecidingBit = extended::kSignificandBits - Real6::kSignificandBits - 1;  // 23
  return RoundSignificand(significand >> kBelowDecidingBit, exponent);
}

enum class StoredRange { kBelow, kInside, kAbove };

// The range test, on the biased exponent of a value already rounded to 40
// bits: below the range it stores as zero, silently; above it is the
// overflow error.
constexpr StoredRange RangeOf(int biased_exponent) {
  if (biased_exponent <= 0) return StoredRange::kBelow;
  if (biased_exponent > Real6::kMaxBiasedExponent) return StoredRange::kAbove;
  return StoredRange::kInside;
}

// Exact: every Real6 is an extended number. A zero exponent gives +0.
// The signed 40-bit significand scaled by the weight of its last bit,
// 2^(e - 129 - 39): exact, and no flag is raised.
inline Extended ToExtended(Real6 r) {
  if (r.is_zero()) return Extended();
  auto m = static_cast<std::int64_t>(r.significand());
  if (r.negative()) m = -m;
  return Extended::Scaled(m, r.biased_exponent() - Real6::kExponentBias - Real6::kFractionBits);
}

// The rounding conversion applied to every stored value: keep 40 bits,
// nearest with ties away from zero, then the range test. Raises EOverflow
// (and returns nothing) when the value is beyond the range or not finite,
// after resetting the unit.
//
// Precondition: x is a zero, a denormal or pseudo-denormal (exponent field 0:
// both store as zero), a normal number (its significand's leading bit set),
// an infinity or a NaN; every operation of either engine gives one of those.
// An unnormal (exponent field neither 0 nor all ones, leading bit clear) is
// none of the format's values and no operation gives one: the rounding,
// which counts the 40 bits from the leading one, would store a wrong value,
// so it is refused, as the unit refuses it as an operand, with EInvalidOp.
Real6 FromExtended(const Extended& x, ExtendedContext& unit);
Real6 FromExtended(const Extended& x);

// The constants the routines use, as their stored bytes.
inline constexpr Real6 kStoredHalfPi = Real6::FromBytes({0x81, 0x21, 0xA2, 0xDA, 0x0F, 0x49});
inline constexpr Real6 k180 = Real6::FromBytes({0x88, 0x00, 0x00, 0x00, 0x00, 0x34});

}  // namespace numeric
