// The fast path of text to number, for the command's fast path: a plain
// decimal text read sixteen bytes at a time, its digits as one whole number,
// and one division in double precision.
//
// Measured gain (10^6 lines of the companion's benchmark input, one thread,
// the rest of the fast path in place): about 1,600 ns a line, the twelve
// conversions by the procedure taking some 2,250 ns a line in all.
//
// It covers an optional sign, then at most 16 bytes: at most 8 digits,
// optionally the separator and at most 8 more digits, at least one digit in
// all, nothing else (no space, no exponent), with the digits as a whole number
// below 2^53. Such a number is that whole number divided by an exact power of
// ten, so the procedure's extended value is the quotient rounded once to 64
// bits, inside the stored range. Anything else is left to the procedure
// (numeric::TextToReal6), which then gives the same errors in the same
// order.
//
// The result is the stored value as a double: every Real6 is a double, and
// the command's fast path keeps its values that way (numeric/real6_double.h).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "numeric/byte_bits.h"
#include "numeric/real6_double.h"

namespace numeric::fast {

// ------------------------------------------------ the conversion

namespace detail {

inline constexpr int kMostDigits = 8;  // on each side of the separator
inline constexpr std::uint64_t kExactWhole = std::uint64_t{1} << 53;

inline constexpr std::uint64_t kZeros = 0x3030303030303030;  // "00000000"

inline constexpr std::uint64_t kPow10[kMostDigits + 1] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
inline constexpr double kPow10Double[kMostDigits + 1] = {1e0, 1e1, 1e2, 1e3, 1e4,
                                                         1e5, 1e6, 1e7, 1e8};

// For the test "5^k divides n" with one multiplication (n x the inverse of
// 5^k modulo 2^64 is at most (2^64 - 1) / 5^k exactly for the multiples).
struct Divisibility {
  std::uint64_t inverse;
  std::uint64_t most;
};
constexpr Divisibility DivisibilityBy(std::uint64_t odd) {
  std::uint64_t inverse = odd;  // Newton's iteration, each step doubling the bits
  for (int i = 0; i < 5; ++i) inverse *= 2 - odd * inverse;
  return {inverse, ~std::uint64_t{0} / odd};
}
inline constexpr Divisibility kByPowerOfFive[kMostDigits + 1] = {
    DivisibilityBy(1),     DivisibilityBy(5),      DivisibilityBy(25),
    DivisibilityBy(125),   DivisibilityBy(625),    DivisibilityBy(3125),
    DivisibilityBy(15625), DivisibilityBy(78125),  DivisibilityBy(390625)};

// The digits are read eight at a time as one word, the first in its low byte.
static_assert(std::endian::native == std::endian::little, "Load8 puts the first byte lowest");
inline std::uint64_t Load8(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The value of the first n (0 to 8) digits of x, x being the bytes xor
// "00000000" with the first in the low byte: moved to the top, the bytes
// below them are leading zeros; then pairs, fours and eights are combined by
// multiplications.
inline std::uint64_t LeadingDigits(std::uint64_t x, std::size_t n) {
  x = n == 0 ? 0 : x << (64 - 8 * n);
  x = x * 10 + (x >> 8);
  x = (((x & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
       (((x >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
      32;
  return x & 0xFFFFFFFF;
}


}  // namespace detail

// The readable bytes that PlainDecimal needs after the end of a text, and the
// longest text it reads (longer ones it leaves at once).
inline constexpr std::size_t kTextPadding = 16;
inline constexpr std::size_t kLongestText = 17;

// True with the stored value as a double (see DoubleBitsOf), or false when the
// text is not one that this path covers. At least kTextPadding bytes after
// the text must be readable when it holds 1 to kLongestText bytes; what they
// hold does not matter. Uses no extended-unit instruction, so it leaves the
// extended unit untouched.
inline bool PlainDecimal(std::string_view text, char separator, std::uint64_t& value) noexcept {
  const std::size_t n = text.size();
  // A separator that is a digit, a sign or a space (which the procedure
  // skips first at the start) is left to the procedure's order; one outside
  // ASCII or NUL never matches.
  if (n == 0 || n > kLongestText || (separator >= '0' && separator <= '9') || separator == '-' ||
      separator == '+' || separator == ' ' || static_cast<unsigned char>(separator) >= 0x80 ||
      separator == '\0') {
    return false;
  }
  const char* p = text.data();
  const bool negative = *p == '-';
  const bool sign = negative || *p == '+';
  p += sign ? 1 : 0;
  const std::size_t length = n - (sign ? 1 : 0);
  if (length > 16) return false;
  // Bytes 0 to 15 from p lie inside the text and its padding. Sixteen bytes
  // at once rather than a loop over the digits, whose end no branch
  // prediction follows: the texts of a line come in every mixture of lengths.
  const bytes::Bits16 scanned = bytes::Match16(p, separator);
  const unsigned digits = scanned.digits;
  const unsigned in_text = (1U << length) - 1;
  const unsigned found = scanned.equal & in_text;
  const std::size_t at = found != 0 ? static_cast<std::size_t>(std::countr_zero(found)) : length;
  const std::size_t fraction = found != 0 ? length - at - 1 : 0;
  // Digits and at most one separator, at least one digit, at most 8 digits
  // on each side.
  if ((found & (found - 1)) != 0 || ((digits | found) & in_text) != in_text ||
      at > detail::kMostDigits || fraction > detail::kMostDigits || at + fraction == 0) {
    return false;
  }
  // The integer digits at p, the fraction digits after the separator; the
  // second load ends at most 9 bytes past the text.
  const std::uint64_t whole =
      detail::LeadingDigits(detail::Load8(p) ^ detail::kZeros, at) * detail::kPow10[fraction] +
      detail::LeadingDigits(detail::Load8(p + at + 1) ^ detail::kZeros, fraction);
  if (whole >= detail::kExactWhole) return false;
  // The quotient, rounded once to 53 bits: its top 41 bits are those of the
  // exact quotient, and so those of the procedure's 64-bit quotient, unless
  // the rounding carried into them, which leaves the low 12 bits zero. That
  // happens for an exact quotient too (5^k divides the whole number), which
  // is kept; an inexact one with those bits zero goes to the procedure. This
  // holds in any rounding mode of the SSE unit: the quotient is one of the
  // two doubles around the exact one.
  //
  // Rounding downwards or toward zero (the quotient is positive, its sign
  // comes after), the double never carries, so its top 41 bits are always
  // the exact quotient's, and they are the procedure's only if the
  // procedure's own rounding to 64 bits, to nearest, never carries into the
  // 41st bit either. It never does. With E the exponent of the leading bit of
  // q = whole / 10^k, such a carry needs the exact quotient's bits 42 to 64
  // all ones and a rounding up: the fraction f of q / 2^(E - 40) at least
  // 1 - 2^-24 and below 1. But f is a fraction whose denominator divides
  // 5^k x 2^max(0, E + k - 40): that is 5^k <= 5^8 < 2^19 when the power of
  // two is 1, and otherwise 10^k x 2^(E - 40) <= whole x 2^-40 < 2^13, since
  // 2^E <= q. A fraction that is not whole is then at most 1 - 2^-19.
  const double quotient = static_cast<double>(whole) / detail::kPow10Double[fraction];
  const std::uint64_t bits = BitsOfDouble(quotient);
  const detail::Divisibility& by = detail::kByPowerOfFive[fraction];
  if ((bits & 0xFFF) == 0 && whole * by.inverse > by.most) return false;
  // Stored: the value lies between 10^-8 and 2^53, inside the range. Zero is
  // +0, whatever its sign.
  value = RoundToReal6(bits) | (std::uint64_t{negative && whole != 0} << 63);
  return true;
}

}  // namespace numeric::fast
