// The first version of the core's Real6 conversions, kept unchanged as the oracle
// for the fast one (see reference.h). Do not speed this one up.
#include "bench/core/reference/reference.h"
#include "numeric/real6.h"

#include <cstring>

#include "numeric/errors.h"
#include "numeric/fpu.h"

namespace reference {

using numeric::EOverflow;
using numeric::Real6;
namespace fpu = numeric::fpu;

namespace {

// The x87 extended format in memory: 64-bit significand with an explicit
// leading bit, then 15 exponent bits and the sign.
constexpr int kExtendedBias = 16383;
constexpr std::uint16_t kExtendedExponentMask = 0x7FFF;

struct ExtendedBits {
  std::uint64_t significand;
  std::uint16_t sign_exponent;
};

ExtendedBits BitsOf(long double x) {
  ExtendedBits b{};
  std::memcpy(&b.significand, &x, sizeof b.significand);
  std::memcpy(&b.sign_exponent, reinterpret_cast<const unsigned char*>(&x) + 8,
              sizeof b.sign_exponent);
  return b;
}

long double FromBits(ExtendedBits b) {
  long double x = 0.0L;
  std::memcpy(&x, &b.significand, sizeof b.significand);
  std::memcpy(reinterpret_cast<unsigned char*>(&x) + 8, &b.sign_exponent, sizeof b.sign_exponent);
  return x;
}

[[noreturn]] void RaiseOverflow() {
  fpu::LoadStartupSettings();
  throw EOverflow();
}

}  // namespace

long double ToExtended(Real6 r) {
  if (r.is_zero()) return 0.0L;
  ExtendedBits b{};
  b.significand = r.significand() << (64 - Real6::kSignificandBits);
  b.sign_exponent = static_cast<std::uint16_t>(r.biased_exponent() - Real6::kExponentBias +
                                               kExtendedBias);
  if (r.negative()) b.sign_exponent = static_cast<std::uint16_t>(b.sign_exponent | 0x8000);
  return FromBits(b);
}

Real6 FromExtended(long double x) {
  const ExtendedBits b = BitsOf(x);
  const int biased = b.sign_exponent & kExtendedExponentMask;
  const bool negative = (b.sign_exponent & 0x8000) != 0;

  // Infinity and NaN cannot be stored: the overflow error.
  if (biased == kExtendedExponentMask) RaiseOverflow();

  // 1. Zero stores as zero. A denormal extended (biased 0) is far below the
  //    six-byte range and goes the same way.
  if (biased == 0 || b.significand == 0) return Real6();

  // 2. Keep the top 40 bits of the significand; when the 41st bit is set add
  //    one unit in the 40th. Rounding is to nearest, ties away from zero: the
  //    41st bit alone decides, lower bits are not consulted.
  constexpr int kDropped = 64 - Real6::kSignificandBits;  // 24
  std::uint64_t kept = b.significand >> kDropped;
  const std::uint64_t round_bit = (b.significand >> (kDropped - 1)) & 1U;
  kept += round_bit;
  int exponent = biased - kExtendedBias;

  // 3. A carry out of the 40 bits makes the significand 1.0, one binade up.
  if (kept == (std::uint64_t{1} << Real6::kSignificandBits)) {
    kept = std::uint64_t{1} << Real6::kFractionBits;
    ++exponent;
  }

  // 4. Only now the range test: below the range is zero, silently (a negative
  //    value too becomes the one zero); above it is the overflow error.
  const int e = exponent + Real6::kExponentBias;
  if (e <= 0) return Real6();
  if (e > Real6::kMaxBiasedExponent) RaiseOverflow();

  // 5. Store e, the 39 fraction bits below the leading 1, and the sign.
  return Real6::FromFields(negative, static_cast<std::uint8_t>(e), kept & Real6::kFractionMask);
}

}  // namespace reference
