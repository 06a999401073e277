#include "numeric/real6.h"

#include <cstring>

#include "numeric/errors.h"
#include "numeric/fpu.h"

namespace numeric {
namespace {

// The x87 extended format in memory: 64-bit significand with an explicit
// leading bit, then 15 exponent bits and the sign.
constexpr int kExtendedBias = 16383;
constexpr std::uint16_t kExtendedExponentMask = 0x7FFF;

struct ExtendedBits {
  std::uint64_t significand;
  std::uint16_t sign_exponent;
};

// FromExtended runs for every stored value, so the way the 80 bits go from
// the unit to the integer registers matters. A load that the processor cannot
// serve from a store still in flight waits for that store to reach the cache:
// reading 8 bytes over the 2 bytes of sign and exponent that the caller
// stored costs several times the work itself. So the bits are read as exactly
// the 8 and 2 bytes that were stored.

ExtendedBits BitsOf(const long double& x) {
  const auto* p = reinterpret_cast<const unsigned char*>(&x);
  ExtendedBits b{};
  std::uint32_t sign_exponent = 0;
  asm("movq %1, %0" : "=r"(b.significand) : "m"(*reinterpret_cast<const unsigned char(*)[8]>(p)));
  asm("movzwl %1, %0" : "=r"(sign_exponent) : "m"(*reinterpret_cast<const unsigned char(*)[2]>(p + 8)));
  b.sign_exponent = static_cast<std::uint16_t>(sign_exponent);
  return b;
}

// The six bytes from one little-endian word (exponent in bits 0-7, fraction
// in bits 8-46, sign in bit 47), copied out at once.
Real6 FromPacked(std::uint64_t packed) {
  Real6::Bytes bytes;
  std::memcpy(bytes.data(), &packed, Real6::kSize);
  return Real6::FromBytes(bytes);
}

[[noreturn]] void RaiseOverflow() {
  fpu::LoadStartupSettings();
  throw EOverflow();
}

}  // namespace

namespace {

// FromExtended's procedure on the bits, giving the six bytes as one word
// (exponent in bits 0-7, fraction in bits 8-46, sign in bit 47). Kept apart
// so that every way out yields a word, and the result leaves in a register.
std::uint64_t RoundedWord(const ExtendedBits& b) {
  const int biased = b.sign_exponent & kExtendedExponentMask;
  const bool negative = (b.sign_exponent & 0x8000) != 0;

  // Infinity and NaN cannot be stored: the overflow error.
  if (biased == kExtendedExponentMask) RaiseOverflow();

  // 1. Zero stores as zero. A denormal extended (biased 0) is far below the
  //    six-byte range and goes the same way.
  if (biased == 0 || b.significand == 0) return 0;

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
  if (e <= 0) return 0;
  if (e > Real6::kMaxBiasedExponent) RaiseOverflow();

  // 5. Store e, the 39 fraction bits below the leading 1, and the sign.
  return static_cast<std::uint64_t>(e) | ((kept & Real6::kFractionMask) << 8) |
         (negative ? std::uint64_t{Real6::kSignBit} << 40 : 0);
}

}  // namespace

Real6 FromExtended(long double x) { return FromPacked(RoundedWord(BitsOf(x))); }

}  // namespace numeric
