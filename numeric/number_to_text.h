// Number to text: the general format with 15 significant digits.
#pragma once

#include <cstdint>
#include <string>

#include "numeric/real6.h"

namespace numeric {

// The magnitude as 0.d1d2...d18 x 10^exponent: `digits` is the 18-digit
// integer d1...d18 (10^17 <= digits < 10^18), rounded from the exact value to
// nearest with ties to even. Zero is not accepted.
struct Digits18 {
  std::uint64_t digits;
  int exponent;
};
Digits18 ToDigits18(Real6 magnitude);

// "0" for zero; otherwise up to 15 significant digits, fixed notation when
// -3 <= E <= 15, scientific ("d,dddE-5") otherwise, with `separator`.
std::string NumberToText(Real6 value, char separator);

// The same into a caller's buffer of at least kMaxNumberText bytes; returns the
// length. No allocation: the batch companion writes straight into its output.
inline constexpr std::size_t kMaxNumberText = 32;
std::size_t NumberToText(Real6 value, char separator, char* out) noexcept;

}  // namespace numeric
