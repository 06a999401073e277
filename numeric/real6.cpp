#include "numeric/real6.h"

#include <emmintrin.h>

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

// Both routines below run for every stored value and every operand, so the
// way the 80 bits go between the unit and the integer registers matters. A
// load that the processor cannot serve from a store still in flight waits for
// that store to reach the cache: reading 8 bytes over the 2 bytes of sign and
// exponent that the caller stored, or loading the 10 bytes from two separate
// stores, costs several times the work itself. So the bits are read as
// exactly the 8 and 2 bytes that were stored, and written as one 16-byte
// store that the 10-byte load lies inside.

ExtendedBits BitsOf(const long double& x) {
  const auto* p = reinterpret_cast<const unsigned char*>(&x);
  ExtendedBits b{};
  std::uint32_t sign_exponent = 0;
  asm("movq %1, %0" : "=r"(b.significand) : "m"(*reinterpret_cast<const unsigned char(*)[8]>(p)));
  asm("movzwl %1, %0" : "=r"(sign_exponent) : "m"(*reinterpret_cast<const unsigned char(*)[2]>(p + 8)));
  b.sign_exponent = static_cast<std::uint16_t>(sign_exponent);
  return b;
}

long double FromBits(ExtendedBits b) {
  alignas(16) unsigned char image[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(image),
                  _mm_set_epi64x(static_cast<long long>(b.sign_exponent),
                                 static_cast<long long>(b.significand)));
  long double x;
  asm("fldt %1" : "=t"(x) : "m"(image));
  return x;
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

long double ToExtended(Real6 r) {
  // The six bytes as one little-endian word: exponent in bits 0-7, fraction
  // in bits 8-46, sign in bit 47. Read as 4 and 2 bytes, which the compiler
  // takes straight from the register the value arrives in.
  std::uint32_t low = 0;
  std::uint16_t high = 0;
  std::memcpy(&low, r.bytes().data(), sizeof low);
  std::memcpy(&high, r.bytes().data() + sizeof low, sizeof high);
  const std::uint64_t packed = low | (std::uint64_t{high} << 32);
  const auto biased = static_cast<unsigned>(packed & 0xFF);
  if (biased == 0) return 0.0L;
  ExtendedBits b{};
  const std::uint64_t significand =
      (std::uint64_t{1} << Real6::kFractionBits) | ((packed >> 8) & Real6::kFractionMask);
  b.significand = significand << (64 - Real6::kSignificandBits);
  const auto sign = static_cast<unsigned>((packed >> 47) & 1U);
  b.sign_exponent = static_cast<std::uint16_t>(
      (biased - Real6::kExponentBias + kExtendedBias) | (sign << 15));
  return FromBits(b);
}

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
