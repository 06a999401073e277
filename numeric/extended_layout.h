// The 80-bit extended format as it lies in memory: a 64-bit significand with
// an explicit leading bit, then 15 exponent bits and the sign; and the
// exception flags. This is the one place that knows the layout and the
// exponent bias. The type that carries the format is numeric/extended.h's.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

namespace numeric::extended {

inline constexpr int kExponentBias = 16383;
inline constexpr std::uint16_t kExponentMask = 0x7FFF;  // also the field of infinities and NaNs
inline constexpr std::uint16_t kSignBit = 0x8000;
inline constexpr int kSignificandBits = 64;
// The largest field of a finite number, and the smallest of a normal one
// (a field of 0 holds zeros and denormals, at the scale of field 1).
inline constexpr int kMaxFiniteField = kExponentMask - 1;
inline constexpr int kMinNormalField = 1;
// The explicit leading bit, set in every normal number, infinity and NaN;
// and the bit below it, which makes a NaN quiet.
inline constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << 63;
inline constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;

struct Bits {
  std::uint64_t significand;   // leading bit set for every normal number
  std::uint16_t sign_exponent; // sign in bit 15, biased exponent below it
};

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
// Where long double is this format: the bits of x, read as the 8 and 2 bytes
// that storing x writes. For the x87 engine and for the comparisons of the
// software engine with the unit, never for a digit elsewhere.
inline Bits BitsOf(long double x) {
  unsigned char image[sizeof(long double)];
  std::memcpy(image, &x, sizeof x);
  Bits b;
  std::memcpy(&b.significand, image, 8);
  std::memcpy(&b.sign_exponent, image + 8, 2);
  return b;
}
// The long double whose image holds b (the padding bytes zero).
inline long double LongDoubleOf(Bits b) {
  unsigned char image[sizeof(long double)] = {};
  std::memcpy(image, &b.significand, 8);
  std::memcpy(image + 8, &b.sign_exponent, 2);
  long double x;
  std::memcpy(&x, image, sizeof x);
  return x;
}
#endif

// The exception flags, with the bit values of the x87 status word. Invalid
// operation, division by zero and overflow are errors; underflow, denormal
// operands and inexact results are silent.
inline constexpr std::uint16_t kInvalidFlag = 0x0001;
inline constexpr std::uint16_t kDenormalFlag = 0x0002;
inline constexpr std::uint16_t kZeroDivideFlag = 0x0004;
inline constexpr std::uint16_t kOverflowFlag = 0x0008;
inline constexpr std::uint16_t kUnderflowFlag = 0x0010;
inline constexpr std::uint16_t kInexactFlag = 0x0020;
inline constexpr std::uint16_t kAllFlags = 0x003F;
inline constexpr std::uint16_t kErrorFlags = kInvalidFlag | kZeroDivideFlag | kOverflowFlag;

}  // namespace numeric::extended
