// The 80-bit extended format as it lies in memory: a 64-bit significand with
// an explicit leading bit, then 15 exponent bits and the sign. This is the
// one place that knows the layout and the exponent bias.
#pragma once

#include <cstdint>
#include <cstring>

namespace numeric::extended {

inline constexpr int kExponentBias = 16383;
inline constexpr std::uint16_t kExponentMask = 0x7FFF;
inline constexpr std::uint16_t kSignBit = 0x8000;
inline constexpr int kSignificandBits = 64;

struct Bits {
  std::uint64_t significand;   // leading bit set for every normal number
  std::uint16_t sign_exponent; // sign in bit 15, biased exponent below it
};

// The bits of x, read as the 8 and 2 bytes that storing x writes.
inline Bits BitsOf(long double x) {
  unsigned char image[sizeof(long double)];
  std::memcpy(image, &x, sizeof x);
  Bits b;
  std::memcpy(&b.significand, image, 8);
  std::memcpy(&b.sign_exponent, image + 8, 2);
  return b;
}

}  // namespace numeric::extended
