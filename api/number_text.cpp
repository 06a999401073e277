#include "api/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <version>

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

// Whether std::to_chars's plain form of `count` significant digits, the
// first at 10^exponent, is fixed: fixed or scientific, whichever is
// shorter, fixed on a tie.
bool FixedIsShorter(int count, int exponent) {
  const int exponent_magnitude = exponent < 0 ? -exponent : exponent;
  // Fixed: the integer digits (at least "0"), then the point and the rest.
  const int fixed = exponent >= 0 ? (count <= exponent + 1 ? exponent + 1 : count + 1)
                                  : 2 + (exponent_magnitude - 1) + count;
  // Scientific: d[.ddd]e+XX, the exponent of two digits at least.
  const int scientific = count + (count > 1 ? 1 : 0) + 2 + (exponent_magnitude >= 100 ? 3 : 2);
  return fixed <= scientific;
}

// Writes a decimal in std::to_chars's plain form: fixed or scientific,
// whichever is shorter, fixed on a tie. `significant` has `count` digits
// and no trailing zero (0 for zero); the first digit stands at
// 10^exponent.
std::size_t WritePlain(bool negative, std::uint64_t significant, int count, int exponent, char* out) {
  char* p = out;
  if (negative) *p++ = '-';
  if (significant == 0) {
    *p++ = '0';
    return static_cast<std::size_t>(p - out);
  }
  const int exponent_magnitude = exponent < 0 ? -exponent : exponent;
  char digits[20];
  char* const end = digits + sizeof digits;
  const char* first = WriteDigitsBackwards(significant, end);
  if (FixedIsShorter(count, exponent)) {
    if (exponent < 0) {
      *p++ = '0';
      *p++ = '.';
      for (int i = 1; i < exponent_magnitude; ++i) *p++ = '0';
      while (first != end) *p++ = *first++;
    } else {
      for (int i = 0; i <= exponent; ++i) *p++ = first != end ? *first++ : '0';
      if (first != end) {
        *p++ = '.';
        while (first != end) *p++ = *first++;
      }
    }
    return static_cast<std::size_t>(p - out);
  }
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

std::size_t FewDecimals(double value, char* out) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < kLimit)) return 0;  // NaN too
  // The integer nearest to magnitude * 1000 (below 2^50, where adding 0.5
  // is exact and no candidate that reads back lies near a half), then the
  // fewest decimals: each trailing zero of it is one decimal less, which is
  // the same decimal and so the same quotient.
  const auto thousandths = static_cast<std::uint64_t>(magnitude * 1000 + 0.5);
  if (static_cast<double>(thousandths) / 1000 != magnitude) return 0;
  if (thousandths == 0) return WritePlain(std::signbit(value), 0, 1, 0, out);
  std::uint64_t significant = thousandths;
  while (significant % 10 == 0) significant /= 10;
  const int count = DigitCount(significant);
  return WritePlain(std::signbit(value), significant, count, DigitCount(thousandths) - 1 - 3, out);
}

// The decimal "<digits>e<exponent>" read as a double, as the window's
// reading is not: only to find which texts read back.
double ReadBack(std::uint64_t digits, int exponent) {
  char text[48];
  std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(digits), exponent);
  return std::strtod(text, nullptr);
}

}  // namespace

std::size_t ShortestTextByPrintf(double value, char* out) noexcept {
  const bool negative = std::signbit(value);
  char* p = out;
  if (std::isnan(value) || std::isinf(value)) {
    if (negative) *p++ = '-';
    for (const char* name = std::isnan(value) ? "nan" : "inf"; *name != 0; ++name) *p++ = *name;
    return static_cast<std::size_t>(p - out);
  }
  const double magnitude = std::fabs(value);
  if (magnitude == 0) return WritePlain(negative, 0, 1, 0, out);
  int binary_exponent;
  const bool power_of_two = std::frexp(magnitude, &binary_exponent) == 0.5;
  for (int precision = 1; precision <= 17; ++precision) {
    // printf's %e is the decimal of `precision` digits nearest to the value:
    // when any of that many digits reads back, this one does, except below
    // a power of two, where the doubles above are twice as far apart as
    // those below: there the next decimal up may read back instead.
    char text[48];
    std::snprintf(text, sizeof text, "%.*e", precision - 1, magnitude);
    std::uint64_t digits = 0;
    const char* c = text;
    for (; *c != 'e'; ++c) {
      if (*c != '.') digits = digits * 10 + static_cast<std::uint64_t>(*c - '0');
    }
    int exponent = static_cast<int>(std::strtol(c + 1, nullptr, 10)) - (precision - 1);
    const double back = ReadBack(digits, exponent);
    if (back != magnitude) {
      if (!power_of_two || back > magnitude) continue;
      ++digits;
      if (ReadBack(digits, exponent) != magnitude) continue;
    }
    while (digits % 10 == 0) {
      digits /= 10;
      ++exponent;
    }
    const int count = DigitCount(digits);
    const int first = exponent + count - 1;
    if (first >= count && FixedIsShorter(count, first)) {
      // An integer longer than its significant digits: in fixed notation
      // std::to_chars writes its exact digits, as printf's %.0f does, not
      // zeros after the significant ones.
      if (negative) *p++ = '-';
      const int n = std::snprintf(p, kMaxShortestText, "%.0f", magnitude);
      return static_cast<std::size_t>(p + n - out);
    }
    return WritePlain(negative, digits, count, first, out);
  }
  return 0;  // not reached: 17 digits always read back
}

std::size_t ShortestText(double value, char* out) noexcept {
  const std::size_t n = FewDecimals(value, out);
  if (n != 0) return n;
#if defined(__cpp_lib_to_chars)
  const std::to_chars_result written = std::to_chars(out, out + kMaxShortestText, value);
  return static_cast<std::size_t>(written.ptr - out);
#else
  // A C++ library without the floating-point std::to_chars (that of
  // Debian's emscripten).
  return ShortestTextByPrintf(value, out);
#endif
}

}  // namespace diedre::api::detail
