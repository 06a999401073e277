#include "api/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace diedre::api::detail {
namespace {

// Fast path: coordinates are most often integers or have a few decimals
// (files of three-decimal coordinates), whose shortest text is found with
// one division instead of the general digit search. Measured: 22 ns a
// number of three decimals instead of 46 for std::to_chars; a case of twelve
// such numbers on one thread, 595 ns instead of 930.
//
// A magnitude below 2^40 that is m / 10^d for d <= 3: the double nearest to
// the decimal m * 10^-d is the correctly rounded quotient m / 10^d (both are
// exact doubles), so the text of m with d decimals reads back as the value.
// Below 2^40 two doubles are less than 2^-12 apart and such decimals 10^-3
// at least, so no other decimal of d decimals or fewer reads back as it: for
// the smallest d, these are the shortest digits.
constexpr double kLimit = 1099511627776.0;  // 2^40
constexpr std::uint64_t kPowers[] = {1, 10, 100, 1000};

int DigitCount(std::uint64_t n) {
  int count = 1;
  while (n >= 10) {
    n /= 10;
    ++count;
  }
  return count;
}

// Writes n's digits ending at `end`; returns where they start.
char* WriteDigitsBackwards(std::uint64_t n, char* end) {
  do {
    *--end = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  return end;
}

char* WriteDigits(std::uint64_t n, char* out) {
  const int count = DigitCount(n);
  WriteDigitsBackwards(n, out + count);
  return out + count;
}

std::size_t FewDecimals(double value, char* out) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < kLimit)) return 0;  // NaN too
  // The integer nearest to magnitude * 1000 (below 2^50, where adding 0.5
  // is exact and no candidate that reads back lies near a half), then the
  // fewest decimals: each trailing zero of it is one decimal less, which is
  // the same decimal and so the same quotient.
  const auto thousandths = static_cast<std::uint64_t>(magnitude * 1000 + 0.5);
  if (static_cast<double>(thousandths) / 1000 != magnitude) return 0;
  std::uint64_t m = thousandths;
  int d = 3;
  while (d > 0 && m % 10 == 0) {
    m /= 10;
    --d;
  }
  char* p = out;
  if (std::signbit(value)) *p++ = '-';
  const int digits = DigitCount(m);
  // The significant digits without their trailing zeros, and the decimal
  // exponent of the first.
  std::uint64_t significant = m;
  int zeros = 0;
  while (significant != 0 && significant % 10 == 0) {
    significant /= 10;
    ++zeros;
  }
  if (m == 0) significant = 0;
  const int exponent = digits - 1 - d;
  const int significant_digits = digits - zeros;
  // Fixed: the integer part (at least "0"), then the point and d decimals.
  const int fixed = (d == 0 ? digits : (digits > d ? digits - d : 1) + 1 + d);
  // Scientific: d[.ddd]e+XX, the exponent of two digits at least.
  const int exponent_magnitude = exponent < 0 ? -exponent : exponent;
  const int scientific =
      significant_digits + (significant_digits > 1 ? 1 : 0) + 2 + (exponent_magnitude >= 100 ? 3 : 2);
  if (m == 0 || fixed <= scientific) {
    if (d == 0) return static_cast<std::size_t>(WriteDigits(m, p) - out);
    const std::uint64_t scale = kPowers[d];
    p = WriteDigits(m / scale, p);
    *p++ = '.';
    WriteDigitsBackwards(m % scale, p + d);
    for (int i = 0; i < d - DigitCount(m % scale); ++i) p[i] = '0';  // leading zeros of the decimals
    return static_cast<std::size_t>(p + d - out);
  }
  // Scientific.
  char digits_text[24];
  char* const end = digits_text + sizeof digits_text;
  const char* first = WriteDigitsBackwards(significant, end);
  *p++ = *first++;
  if (first != end) {
    *p++ = '.';
    while (first != end) *p++ = *first++;
  }
  *p++ = 'e';
  *p++ = exponent < 0 ? '-' : '+';
  if (exponent_magnitude < 10) *p++ = '0';
  p = WriteDigits(static_cast<std::uint64_t>(exponent_magnitude), p);
  return static_cast<std::size_t>(p - out);
}

}  // namespace

std::size_t ShortestText(double value, char* out) noexcept {
  const std::size_t n = FewDecimals(value, out);
  if (n != 0) return n;
  const std::to_chars_result written = std::to_chars(out, out + kMaxShortestText, value);
  return static_cast<std::size_t>(written.ptr - out);
}

}  // namespace diedre::api::detail
