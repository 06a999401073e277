// A number's stored value, had without writing its text, where it is sure to
// be what the text gives (the library's fast path for numbers).
#pragma once

#include <cstdint>

#include "numeric/real6_double.h"
#include "numeric/separator.h"

namespace diedre::api::detail {

// What the window stores for a number's shortest text is, nearly always, the
// number itself rounded to the stored format: its 40-bit significand, nearest
// with ties away from zero, then the range test (below the range is zero,
// above it the overflow error). StoredOfNumber gives that value, as the bits
// of its double (numeric/real6_double.h), where it is sure to be the text's;
// elsewhere it says so and the case goes through the texts, the reference.
//
// Why. Let x be a normal double, 2^E <= |x| < 2^(E+1), p = 2^(E-52) one unit
// in its last place, and d the decimal of its shortest text (any text that
// reads back as x under correct rounding to nearest: std::to_chars's, that of
// the few-decimals path, ShortestTextByPrintf's). Then |d - x| <= p/2.
//
// The window reads d (numeric/text_to_number.cpp) with 64-bit significands,
// rounding to nearest (the conversion's own control word on the x87; the
// software engine's only precision). Either the text's digits make a whole
// number below 2^63, taken exactly (any text of at most 17 significant
// digits, whatever its leading zeros), which is then scaled by at most three
// factors, each the extended number nearest to its power of ten, each product
// or quotient rounded: six relative errors of at most 2^-64 (a quotient's by
// an inexact factor 2^-64 / (1 - 2^-64)). Or the text is an integer written
// in full (std::to_chars's fixed form writes an integer's exact digits), with
// no point and no exponent, of at most 24 digits: the first 18 taken exactly,
// each later one a product by ten and a sum, rounded, all of one sign: at
// most twelve relative errors of at most 2^-64. Either way the extended value
// v is within (1 + 2^-63)^12 - 1 < 2^-59 of d relatively, so within p/256,
// |d| being below 2^(E+1). Nothing overflows or comes near the ends of the
// extended range: a double's digits and powers of ten up to 10^340 stay far
// inside it. So |v - x| < p/2 + p/256 < p, and v has x's sign.
//
// The stored format rounds v with its 41st significant bit alone (FromExtended
// in numeric/real6.cpp): the same as rounding v's exact value to 40 bits,
// nearest, ties away from zero. That rounding is constant between two
// successive midpoints of 40-bit values (a midpoint itself going away from
// zero). Around x, those midpoints are doubles of x's grid of places p:
// inside x's binade, those whose low 13 fraction bits are 0x1000; the nearest
// in the binade below lies 2048 places under 2^E, the nearest above 2^(E+1)
// 8192 places over it. So when x itself is no midpoint (its low 13 bits are
// not 0x1000), every midpoint is at least p from x, and v, less than p from
// x, lies between the same two midpoints: v and x round to the same 40-bit
// value, with the same exponent, so the range test too gives the same: the
// value stored, zero, or the overflow error.
//
// A denormal double x is below 2^-1022, and d and v with it: both store as
// zero (so does RoundToReal6 of its bits, whose exponent field stays 0 or
// becomes 1). A zero, of either sign, is read as a zero ("-0" too) and stored
// as the one zero. NaNs and infinities are written "nan" and "inf", which the
// window refuses.
//
// So StoredOfNumber leaves to the texts: a double exactly on a midpoint (one
// in 2^13 of the doubles with random low bits; no integer below 2^40, no
// decimal of few digits kept exact), one beyond the stored range (the
// overflow error is raised by the command, in its order), a NaN and an
// infinity.
//
// The texts with a separator other than '.' read the same only where the
// separator plays the point's part alone: ReadsAsPoint.
inline bool StoredOfNumber(double value, std::uint64_t& stored) noexcept {
  constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
  constexpr std::uint64_t kLow = (std::uint64_t{1} << numeric::fast::kDroppedBits) - 1;
  constexpr std::uint64_t kMidpoint = std::uint64_t{1} << (numeric::fast::kDroppedBits - 1);
  constexpr std::uint64_t kNotFinite = numeric::fast::kDoubleExponentMask << numeric::fast::kDoubleFractionBits;
  const std::uint64_t bits = numeric::fast::BitsOfDouble(value);
  const std::uint64_t magnitude = bits & ~kSign;
  if ((magnitude & kLow) == kMidpoint || magnitude >= kNotFinite) return false;
  const std::uint64_t rounded = numeric::fast::RoundToReal6(magnitude);
  switch (numeric::fast::RangeOfMagnitude(rounded)) {
    case numeric::StoredRange::kBelow: stored = 0; return true;
    case numeric::StoredRange::kInside: stored = rounded | (bits & kSign); return true;
    case numeric::StoredRange::kAbove: break;
  }
  return false;
}

// True when a text with `separator` in place of '.' reads as the text with
// '.': the separator is the point there and nothing else, as for each
// separator the programs take (numeric::IsUsableSeparator). A shortest text
// holds only digits, '-', '.', 'e' and '+' (or "nan" and "inf", which
// StoredOfNumber leaves to the texts).
inline bool ReadsAsPoint(char separator) noexcept {
  return separator == '.' || numeric::IsUsableSeparator(separator);
}

}  // namespace diedre::api::detail
