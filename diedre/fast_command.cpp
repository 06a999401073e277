#include "diedre/fast_command.h"

#include "diedre/double_store.h"
#include "diedre/steps.h"
#include "numeric/extended.h"
#include "numeric/real6.h"
#include "numeric/real6_double.h"

namespace diedre::fast {
namespace {

namespace extended = numeric::extended;

// The stored value of a significand already rounded to 40 bits, with the
// biased exponent of the six-byte format, as a double.
constexpr DoubleBits PackDouble(bool negative, int biased, std::uint64_t significand40) {
  return (negative ? kSignBit : 0) |
         (static_cast<DoubleBits>(biased + nf::kDoubleBiasShift) << nf::kDoubleFractionBits) |
         ((significand40 & numeric::Real6::kFractionMask) << nf::kDroppedBits);
}

}  // namespace

DoubleBits RoundExactly(const extended::Bits& b) {
  const int biased = b.sign_exponent & extended::kExponentMask;
  if (b.significand == 0) return 0;
  if (biased == 0) return 1;  // an extended denormal: far below the stored range
  const numeric::RoundedSignificand rounded =
      numeric::RoundExtendedSignificand(b.significand, biased - extended::kExponentBias);
  const int e = rounded.exponent + numeric::Real6::kExponentBias;
  if (numeric::RangeOf(e) != numeric::StoredRange::kInside) return 1;  // infinities and NaNs too
  return PackDouble((b.sign_exponent & extended::kSignBit) != 0, e, rounded.significand);
}

bool TryComputeAngle(const CoordinateTexts& texts, char separator, Real6& angle) {
  DoubleStore<> store;
  const DoubleBits a = steps::Command(texts, separator, store);
  if (!store.Decided(a)) return false;
  angle = nf::Real6OfDoubleBits(a);
  return true;
}

bool TryComputeAngle(const StoredBoxes& boxes, Real6& angle) {
  DoubleStore<> store;
  const DoubleBits a = steps::CommandOnBoxes(boxes, store);
  if (!store.Decided(a)) return false;
  angle = nf::Real6OfDoubleBits(a);
  return true;
}

}  // namespace diedre::fast
