// Real6 values carried as doubles, for the fast paths.
//
// A Real6's 40-bit significand and its exponent fit in a double, so the fast
// paths carry each stored value as the bits of the double of the same value:
// zero as +0, the fraction in the top 39 of the 52 fraction bits, the low 13
// bits zero. The rounding and the range test are the store's own (real6.h),
// applied to that layout.
#pragma once

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "numeric/real6.h"

// The fast paths' bounds take each double operation rounded once, to double.
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must be evaluated in double (SSE2, not the x87)");

namespace numeric::fast {

inline constexpr int kDoubleFractionBits = 52;
inline constexpr std::uint64_t kDoubleExponentMask = 0x7FF;
// A double's biased exponent is a Real6's plus this.
inline constexpr int kDoubleBiasShift = 1023 - Real6::kExponentBias;
// The double fraction bits below a Real6's 39.
inline constexpr int kDroppedBits = kDoubleFractionBits - Real6::kFractionBits;  // 13

// A double's bits, both ways, by memcpy rather than std::bit_cast, which the
// C++ library of Debian's emscripten lacks; compilers make the same single
// move of it.
inline std::uint64_t BitsOfDouble(double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}
inline double DoubleOfBits(std::uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// The double's bits of a stored value: of its six bytes read as a
// little-endian word, or of the Real6 itself.
inline constexpr std::uint64_t DoubleBitsOf(std::uint64_t word) {
  const std::uint64_t e = word & 0xFF;
  if (e == 0) return 0;
  return ((word >> 47) << 63) | ((e + kDoubleBiasShift) << kDoubleFractionBits) |
         (((word >> 8) & Real6::kFractionMask) << kDroppedBits);
}
inline constexpr std::uint64_t DoubleBitsOf(Real6 r) {
  std::uint64_t word = 0;
  for (int i = Real6::kSize - 1; i >= 0; --i) word = (word << 8) | r.bytes()[static_cast<std::size_t>(i)];
  return DoubleBitsOf(word);
}

// The Real6 of such a double's bits (not a conversion of any double: the
// bits must be those of a stored value, as DoubleBitsOf gives them).
inline Real6 Real6OfDoubleBits(std::uint64_t bits) {
  const std::uint64_t e = (bits >> kDoubleFractionBits) & kDoubleExponentMask;
  if (e == 0) return Real6();
  return Real6::FromFields((bits >> 63) != 0, static_cast<std::uint8_t>(e - kDoubleBiasShift),
                           (bits >> kDroppedBits) & Real6::kFractionMask);
}

// FromExtended's rounding on a double whose top 41 bits are those of the
// extended value (its rounding to the double did not carry into them). The
// exponent lies right above the fraction, so a carry out of the 40 bits goes
// one binade up by itself.
inline constexpr std::uint64_t RoundToReal6(std::uint64_t bits) {
  return RoundOffDecidingBit<kDroppedBits - 1>(bits);
}

// The store's range test on the magnitude of a double already rounded to 40
// bits (the sign bit clear). Zero, too, is below the range.
inline constexpr StoredRange RangeOfMagnitude(std::uint64_t magnitude) {
  return RangeOf(static_cast<int>(magnitude >> kDoubleFractionBits) - kDoubleBiasShift);
}

// The store of the difference a - b of two stored values (their doubles'
// bits), when it can be had without the extended unit: true with it when one
// is zero (the other, or its negation, exactly) or when their exponents lie
// within kExactApart of each other, and the result is inside the stored range
// or zero; false otherwise, for the extended subtraction and store. Within
// that distance the exact difference has at most 53 significant bits (40,
// the distance, and one for a carry), so the double subtraction gives it
// exactly, whatever the rounding mode, as the extended one does; its store
// is then the double's rounding, as for the fast conversion's quotient.
inline constexpr int kExactApart = kDoubleFractionBits + 1 - Real6::kSignificandBits - 1;  // 12

inline bool ExactDifference(std::uint64_t a, std::uint64_t b, std::uint64_t& stored) {
  constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
  if ((a & ~kSign) == 0) {
    stored = (b & ~kSign) == 0 ? 0 : b ^ kSign;
    return true;
  }
  if ((b & ~kSign) == 0) {
    stored = a;
    return true;
  }
  const auto apart = static_cast<int>((a >> kDoubleFractionBits) & kDoubleExponentMask) -
                     static_cast<int>((b >> kDoubleFractionBits) & kDoubleExponentMask);
  if (apart > kExactApart || apart < -kExactApart) return false;
  const std::uint64_t exact = BitsOfDouble(DoubleOfBits(a) - DoubleOfBits(b));
  if ((exact & ~kSign) == 0) {  // +0 or, rounding downwards, -0: the one zero
    stored = 0;
    return true;
  }
  stored = RoundToReal6(exact);
  return RangeOfMagnitude(stored & ~kSign) == StoredRange::kInside;
}

// The store of every value within `error` of `approx`, when they all store
// alike: true with it when no midpoint between two stored values (where the
// 41st bit of the significand turns) lies that close to `approx`, and the
// store is inside the range; false otherwise. `error` is an upper bound, not
// negative; `approx` lies well inside the double range, between 2^-960 and
// 2^1020, or is zero, which only an error of zero decides. The command's
// fast path keeps to it: each value it stores is zero or inside the stored
// range, one out of the range being replaced by 1 once it is noted
// (diedre/double_store.h), and its routines on such values stay between
// 2^-400 and 2^400.
//
// In the double's last places, the 41st bit is bit 12 of the fraction: the
// midpoint of the cell of 2^13 places that holds `approx` lies 4096 places
// up from the cell's foot, the others a cell further. A cell at the foot of
// a binade meets the binade below, whose places are half as wide: its
// nearest midpoint there lies 2048 places down from the foot. So no midpoint
// lies within min(|low - 4096|, 2048) places of `approx`, `low` being its
// place in the cell.
inline bool StoreWithin(double approx, double error, std::uint64_t& stored) {
  constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
  constexpr std::uint64_t kCell = std::uint64_t{1} << kDroppedBits;  // 8192 places
  const std::uint64_t bits = BitsOfDouble(approx);
  const std::uint64_t magnitude = bits & ~kSign;
  if (magnitude == 0) {
    stored = 0;
    return error == 0;
  }
  const std::uint64_t low = magnitude & (kCell - 1);
  const std::uint64_t from_midpoint = low >= kCell / 2 ? low - kCell / 2 : kCell / 2 - low;
  const std::uint64_t room = from_midpoint < kCell / 4 ? from_midpoint : kCell / 4;
  // One place of `approx`: 2^(exponent - 52), a power of two exactly.
  const std::uint64_t exponent = magnitude >> kDoubleFractionBits;
  const double place = DoubleOfBits((exponent - kDoubleFractionBits) << kDoubleFractionBits);
  if (!(error < static_cast<double>(room) * place)) return false;
  stored = RoundToReal6(bits);
  return RangeOfMagnitude(stored & ~kSign) == StoredRange::kInside;
}

}  // namespace numeric::fast
