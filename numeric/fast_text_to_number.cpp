#include "numeric/fast_text_to_number.h"

#include <array>
#include <bit>
#include <cstddef>

#include "numeric/real6.h"

namespace numeric::fast {
namespace {

// 19 digits always make a whole number below 2^64: there the procedure's
// steps v * 10 + d are exact, so the integer is the extended value.
constexpr std::size_t kExactDigits = 19;

constexpr std::array<std::uint64_t, kExactDigits + 1> PowersOfFive() {
  std::array<std::uint64_t, kExactDigits + 1> p{};
  p[0] = 1;
  for (std::size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 5;
  return p;
}
constexpr auto kPow5 = PowersOfFive();

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The stored word of (-1)^negative x significand x 2^(exponent - 63), the
// significand having its leading bit set: FromExtended's rounding, keeping 40
// bits, the 41st alone deciding. The value lies far inside the range.
std::uint64_t Stored(bool negative, std::uint64_t significand, int exponent) {
  std::uint64_t kept = (significand >> 24) + ((significand >> 23) & 1U);
  if (kept == (std::uint64_t{1} << Real6::kSignificandBits)) {
    kept = std::uint64_t{1} << Real6::kFractionBits;
    ++exponent;
  }
  const auto e = static_cast<std::uint64_t>(exponent + Real6::kExponentBias);
  return e | ((kept & Real6::kFractionMask) << 8) | (negative ? std::uint64_t{1} << 47 : 0);
}

}  // namespace

bool PlainDecimalToReal6(std::string_view text, char separator, std::uint64_t& word) noexcept {
  const char* p = text.data();
  const char* const end = p + text.size();
  if (static_cast<unsigned char>(separator) >= 0x80 || separator == '\0') return false;
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }
  std::uint64_t whole = 0;
  const char* const digits_start = p;
  while (p != end && IsDigit(*p)) whole = whole * 10 + static_cast<unsigned>(*p++ - '0');
  std::size_t count = static_cast<std::size_t>(p - digits_start);
  std::size_t fraction = 0;
  if (p != end && *p == separator) {
    const char* const fraction_start = ++p;
    while (p != end && IsDigit(*p)) whole = whole * 10 + static_cast<unsigned>(*p++ - '0');
    fraction = static_cast<std::size_t>(p - fraction_start);
    count += fraction;
  }
  // Anything left, no digit at all, or too many digits for the integer.
  if (p != end || count == 0 || count > kExactDigits) return false;

  if (whole == 0) {
    word = 0;
    return true;
  }
  const int zeros = std::countl_zero(whole);
  const std::uint64_t top = whole << zeros;  // leading bit set
  if (fraction == 0) {
    word = Stored(negative, top, 63 - zeros);
    return true;
  }
  // whole / 10^k = (whole / 5^k) x 2^-k, with the quotient rounded once to 64
  // bits, nearest. The dividend is shifted so that the quotient has exactly
  // 64 bits; 5^k is odd, so the exact quotient is never halfway and the rest
  // alone decides the rounding.
  const int k = static_cast<int>(fraction);
  const std::uint64_t five = kPow5[static_cast<std::size_t>(k)];
  const int five_zeros = std::countl_zero(five);
  const int five_bits = 64 - five_zeros;
  const int shift = top >= (five << five_zeros) ? five_bits - 1 : five_bits;
  const std::uint64_t high = top >> (64 - shift);
  const std::uint64_t low = top << shift;
  std::uint64_t quotient;
  std::uint64_t rest;
  asm("divq %4" : "=a"(quotient), "=d"(rest) : "a"(low), "d"(high), "rm"(five) : "cc");
  int exponent = 63 - shift - zeros - k;
  if (2 * rest > five) {
    ++quotient;
    // A carry out of the 64 bits would make it 1.0, one binade up.
    if (quotient == 0) {
      quotient = std::uint64_t{1} << 63;
      ++exponent;
    }
  }
  word = Stored(negative, quotient, exponent);
  return true;
}

}  // namespace numeric::fast
