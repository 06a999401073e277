#include "numeric/real6.h"

#include "numeric/extended.h"

namespace numeric {

Real6 FromExtended(const Extended& x) {
  ExtendedContext unit;
  return FromExtended(x, unit);
}

Real6 FromExtended(const Extended& x, ExtendedContext& unit) {
  const extended::Bits b = x.Bits();
  const int biased = b.sign_exponent & extended::kExponentMask;
  const bool negative = (b.sign_exponent & extended::kSignBit) != 0;

  // Infinity and NaN cannot be stored: the overflow error.
  if (biased == extended::kExponentMask) unit.Raise(extended::kOverflowFlag);

  // 1. Zero stores as zero. A denormal extended (biased 0) is far below the
  //    six-byte range and goes the same way.
  if (biased == 0 || b.significand == 0) return Real6();
  // The precondition: from here on the significand is normalised, its
  // leading 1 in bit 63, where the rounding counts the 40 bits from.
  if ((b.significand >> (extended::kSignificandBits - 1)) == 0) unit.Raise(extended::kInvalidFlag);

  // 2. Keep the top 40 bits of the significand; when the 41st bit is set add
  //    one unit in the 40th. Rounding is to nearest, ties away from zero: the
  //    41st bit alone decides, lower bits are not consulted.
  // 3. A carry out of the 40 bits makes the significand 1.0, one binade up.
  const RoundedSignificand rounded = RoundExtendedSignificand(
      b.significand, biased - extended::kExponentBias);

  // 4. Only now the range test: below the range is zero, silently (a negative
  //    value too becomes the one zero); above it is the overflow error.
  const int e = rounded.exponent + Real6::kExponentBias;
  switch (RangeOf(e)) {
    case StoredRange::kBelow: return Real6();
    case StoredRange::kAbove: unit.Raise(extended::kOverflowFlag);
    case StoredRange::kInside: break;
  }

  // 5. Store e, the 39 fraction bits below the leading 1, and the sign.
  return Real6::FromFields(negative, static_cast<std::uint8_t>(e),
                           rounded.significand & Real6::kFractionMask);
}

}  // namespace numeric
