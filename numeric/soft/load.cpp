// FLD of a double (the integer load, FILD, is constexpr in
// numeric/engine_soft.h).
#include <cstring>

#include "numeric/soft/pack.h"

namespace numeric::soft {

// The binary64 layout, which only this load reads.
namespace {
constexpr int kDoubleFractionBits = 52;
constexpr int kDoubleBias = 1023;
constexpr int kDoubleInfinityField = 0x7FF;
constexpr int kDoubleMinDenormalExponent = -1074;  // of the smallest denormal, 2^-1074
}  // namespace

Value FromDouble(double d, Flags& flags) {
  using namespace internal;
  // memcpy rather than std::bit_cast, which the C++ library of Debian's
  // emscripten lacks.
  u64 bits;
  std::memcpy(&bits, &d, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int field = static_cast<int>((bits >> kDoubleFractionBits) & kDoubleInfinityField);
  const u64 fraction = bits & ((u64{1} << kDoubleFractionBits) - 1);
  const std::uint16_t sign = SignWord(negative);
  // The fraction's top bit goes to bit 62, below the explicit leading bit.
  constexpr int kToExtended = 63 - kDoubleFractionBits;
  if (field == kDoubleInfinityField) {
    if (fraction == 0) return Infinity(negative);
    u64 s = kLeadingBit | (fraction << kToExtended);
    if ((s & kQuietBit) == 0) {
      flags.Raise(kInvalid);
      s |= kQuietBit;
    }
    return {s, static_cast<std::uint16_t>(sign | kInfinityField)};
  }
  if (field == 0) {
    if (fraction == 0) return Zero(negative);
    flags.Raise(kDenormal);
    const int shift = std::countl_zero(fraction);
    // value = fraction * 2^-1074; the leading bit goes to bit 63.
    const int exponent = kDoubleMinDenormalExponent + 63 - shift;
    return {fraction << shift, static_cast<std::uint16_t>(sign | (exponent + kBias))};
  }
  return {kLeadingBit | (fraction << kToExtended),
          static_cast<std::uint16_t>(sign | (field - kDoubleBias + kBias))};
}

}  // namespace numeric::soft
