// Where the standard library has std::to_chars for double it writes the text;
// elsewhere (the WebAssembly build's C++ library has none) the digits are the
// fewest, from 1 to 17, whose correctly rounded decimal reads back as the
// value, with the nearest such string of that length taken, as std::to_chars
// takes it; a whole number in the fixed form has all its digits, exactly.
#include "api/shortest_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <version>

namespace diedre::api::detail {

namespace {

// The digits of `digits` (p of them, no point) times 10^exponent, where
// exponent is that of the first digit, as a double.
double ReadBack(const char* digits, int p, int exponent) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*se%d", p, digits, exponent - p + 1);
  return std::strtod(text, nullptr);
}

// Adds `step` (+1 or -1) to the p-digit string in place; false when it
// carries out of the first digit or goes below 1 followed by zeros.
bool StepDigits(char* digits, int p, int step) {
  for (int i = p - 1; i >= 0; --i) {
    if (step > 0) {
      if (digits[i] != '9') {
        ++digits[i];
        return true;
      }
      digits[i] = '0';
    } else {
      if (digits[i] != '0') {
        --digits[i];
        return !(i == 0 && digits[0] == '0');
      }
      digits[i] = '9';
    }
  }
  return false;
}

std::size_t Put(char* out, const char* text, std::size_t size) {
  std::memcpy(out, text, size);
  return size;
}

}  // namespace

std::size_t ShortestTextBySearch(double value, char* out) {
  std::size_t at = 0;
  if (std::signbit(value)) out[at++] = '-';
  if (std::isnan(value)) return at + Put(out + at, "nan", 3);
  if (std::isinf(value)) return at + Put(out + at, "inf", 3);
  const double magnitude = std::fabs(value);
  if (magnitude == 0) return at + Put(out + at, "0", 1);

  // The fewest digits that read back: the nearest decimal of p digits, else
  // its neighbour on either side (the gap below a power of two is half the
  // gap above it, so the nearest may miss where a neighbour does not).
  char digits[24] = {};
  int p = 0;
  int exponent = 0;
  for (int precision = 1; precision <= 17 && p == 0; ++precision) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*e", precision - 1, magnitude);
    char nearest[24] = {};
    int n = 0;
    for (const char* c = text; *c != 'e'; ++c) {
      if (*c != '.') nearest[n++] = *c;
    }
    const int e = std::atoi(std::strchr(text, 'e') + 1);
    if (ReadBack(nearest, n, e) == magnitude) {
      std::memcpy(digits, nearest, sizeof digits);
      p = n;
      exponent = e;
      break;
    }
    for (const int step : {1, -1}) {
      char other[24];
      std::memcpy(other, nearest, sizeof other);
      if (StepDigits(other, n, step) && ReadBack(other, n, e) == magnitude) {
        std::memcpy(digits, other, sizeof digits);
        p = n;
        exponent = e;
        break;
      }
    }
  }
  while (p > 1 && digits[p - 1] == '0') --p;

  // Both forms; the shorter is written.
  char scientific[40];
  int s = 0;
  scientific[s++] = digits[0];
  if (p > 1) {
    scientific[s++] = '.';
    for (int i = 1; i < p; ++i) scientific[s++] = digits[i];
  }
  s += std::snprintf(scientific + s, sizeof scientific - static_cast<std::size_t>(s), "e%c%02d",
                     exponent < 0 ? '-' : '+', std::abs(exponent));
  // The fixed form's length: digits, zeros and the point.
  const int fixed_size = exponent >= 0 ? (p <= exponent + 1 ? exponent + 1 : p + 1) : 1 + 1 + (-exponent - 1) + p;
  if (s < fixed_size) return at + Put(out + at, scientific, static_cast<std::size_t>(s));
  if (exponent >= p - 1) {
    // A whole number: all its digits, exactly, as std::to_chars writes it.
    return at + static_cast<std::size_t>(std::snprintf(out + at, kShortestTextRoom - at, "%.0f", magnitude));
  }
  if (exponent >= 0) {
    for (int i = 0; i <= exponent || i < p; ++i) {
      if (i == exponent + 1) out[at++] = '.';
      out[at++] = i < p ? digits[i] : '0';
    }
  } else {
    out[at++] = '0';
    out[at++] = '.';
    for (int i = 0; i < -exponent - 1; ++i) out[at++] = '0';
    for (int i = 0; i < p; ++i) out[at++] = digits[i];
  }
  return at;
}

std::size_t ShortestText(double value, char* out) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  const std::to_chars_result written = std::to_chars(out, out + kShortestTextRoom, value);
  return static_cast<std::size_t>(written.ptr - out);
#else
  return ShortestTextBySearch(value, out);
#endif
}

}  // namespace diedre::api::detail
