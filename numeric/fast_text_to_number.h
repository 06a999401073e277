// The fast path of text to number: plain decimal texts on integers alone.
// GAIN
//
// It covers a text made of an optional sign, digits, and optionally the
// separator and more digits, 19 digits at most in all, nothing else (no
// space, no exponent). Such a number is a whole number below 10^19 divided by
// at most one exact power of ten, so the procedure's extended value is that
// quotient rounded once, and it always lies inside the stored range. Anything
// else is left to the procedure (numeric::plain::TextToReal6), which then
// gives the same errors in the same order.
//
// Written out here, inline, so that the command's fast path takes it into its
// own code.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "numeric/real6.h"

namespace numeric::fast {

namespace detail {

__extension__ typedef unsigned __int128 u128;  // GCC and Clang both have it

inline constexpr std::size_t kExactDigits = 19;  // below 10^19 < 2^64: exact
inline constexpr int kMostFractionDigits = 19;

struct PowerOfFive {
  std::uint64_t five;          // 5^k
  std::uint64_t top;           // 5^k with its leading bit at bit 63
  int bits;                    // its bit length
  std::uint64_t reciprocal[2]; // floor(2^(63 + s) / 5^k), s = bits - 1 + j
};

struct PowersOfFive {
  PowerOfFive of[kMostFractionDigits + 1];
};

constexpr PowersOfFive MakePowersOfFive() {
  PowersOfFive p{};
  std::uint64_t five = 1;
  for (int k = 0; k <= kMostFractionDigits; ++k) {
    PowerOfFive& f = p.of[k];
    f.five = five;
    f.bits = static_cast<int>(std::bit_width(five));
    f.top = five << (64 - f.bits);
    for (int j = 0; j < 2; ++j) {
      const int shift = f.bits - 1 + j;
      f.reciprocal[j] = static_cast<std::uint64_t>((u128{1} << (63 + shift)) / five);
    }
    five *= 5;
  }
  return p;
}
inline constexpr PowersOfFive kPowersOfFive = MakePowersOfFive();

// The stored word of (-1)^negative x significand x 2^(exponent - 63), the
// significand having its leading bit set: FromExtended's rounding, keeping 40
// bits, the 41st alone deciding. The value lies far inside the range.
inline std::uint64_t Stored(bool negative, std::uint64_t significand, int exponent) {
  const std::uint64_t kept = (significand >> 24) + ((significand >> 23) & 1U);
  // A carry out of the 40 bits leaves the fraction zero, one binade up.
  const auto carry = static_cast<int>(kept >> Real6::kSignificandBits);
  const auto e = static_cast<std::uint64_t>(exponent + carry + Real6::kExponentBias);
  return e | ((kept & Real6::kFractionMask) << 8) | (std::uint64_t{negative} << 47);
}

// whole / 10^k (whole != 0, 0 <= k <= 19) rounded once to 64 bits, nearest,
// as significand x 2^(exponent - 63) with the leading bit set: the very
// value of the extended division by the exact 10^k.
struct Quotient {
  std::uint64_t significand;
  int exponent;
};

inline Quotient QuotientByPowerOfTen(std::uint64_t whole, int k) {
  // whole / 10^k = (whole / 5^k) x 2^-k, with the quotient rounded once to 64
  // bits, nearest; k = 0 goes the same way, 5^0 = 1 dividing exactly. The
  // dividend is shifted so that the quotient has exactly 64 bits; 5^k is odd,
  // so the exact quotient is never halfway and the rest alone decides.
  const PowerOfFive& f = kPowersOfFive.of[k];
  const int zeros = std::countl_zero(whole);
  const std::uint64_t top = whole << zeros;  // leading bit set
  const int below = top >= f.top ? 0 : 1;
  const int shift = f.bits - 1 + below;
  // The quotient floor(top x 2^shift / 5^k) by a multiplication with the
  // reciprocal, at most 2 too small, then made exact by its rest, computed
  // modulo 2^64 (the rest is below 3 x 5^k, far below 2^64).
  std::uint64_t quotient = static_cast<std::uint64_t>((u128{top} * f.reciprocal[below]) >> 63);
  std::uint64_t rest = (top << shift) - quotient * f.five;
  for (int fix = 0; fix < 2; ++fix) {
    const bool more = rest >= f.five;
    quotient += more ? 1 : 0;
    rest -= more ? f.five : 0;
  }
  // A whole number below 2^64 never comes within one unit below a power of
  // two in the quotient, so rounding up cannot carry out of the 64 bits.
  quotient += 2 * rest > f.five ? 1 : 0;
  return {quotient, 63 - shift - zeros - k};
}

}  // namespace detail

// True with the stored six bytes as a word (Real6::Word()), or false when the
// text is not a plain decimal text. Uses no floating-point instruction, so it
// never touches the extended unit.
inline bool PlainDecimalToReal6(std::string_view text, char separator,
                                std::uint64_t& word) noexcept {
  const char* p = text.data();
  const char* const end = p + text.size();
  if (static_cast<unsigned char>(separator) >= 0x80 || separator == '\0') return false;
  // The steps of the procedure in its order: sign, digits, separator, digits.
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }
  std::uint64_t whole = 0;
  const char* const digits_start = p;
  while (p != end && *p >= '0' && *p <= '9') whole = whole * 10 + static_cast<unsigned>(*p++ - '0');
  std::size_t count = static_cast<std::size_t>(p - digits_start);
  std::size_t fraction = 0;
  if (p != end && *p == separator) {
    const char* const fraction_start = ++p;
    while (p != end && *p >= '0' && *p <= '9') whole = whole * 10 + static_cast<unsigned>(*p++ - '0');
    fraction = static_cast<std::size_t>(p - fraction_start);
    count += fraction;
  }
  // Anything left, no digit at all, or too many digits for the integer.
  if (p != end || count == 0 || count > detail::kExactDigits) return false;
  if (whole == 0) {
    word = 0;
    return true;
  }
  const detail::Quotient q = detail::QuotientByPowerOfTen(whole, static_cast<int>(fraction));
  word = detail::Stored(negative, q.significand, q.exponent);
  return true;
}

}  // namespace numeric::fast
