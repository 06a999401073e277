// Small helpers shared by the unit tests: hex printing and values the
// compiler cannot fold.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "diedre/geometry.h"
#include "numeric/real6.h"
#include "numeric/text_to_number.h"

namespace numeric {
// GoogleTest prints Real6 values with this: the six bytes in hex, byte 0 first.
inline void PrintTo(const Real6& r, std::ostream* os) {
  char buf[3 * Real6::kSize + 1];
  for (int i = 0; i < Real6::kSize; ++i) {
    std::snprintf(buf + 3 * i, 4, "%02X ", r.bytes()[static_cast<std::size_t>(i)]);
  }
  buf[3 * Real6::kSize - 1] = '\0';
  *os << "Real6{" << buf << "}";
}
}  // namespace numeric

namespace diedre {
inline void PrintTo(const TVector& v, std::ostream* os) {
  *os << "(";
  numeric::PrintTo(v.x, os);
  *os << ", ";
  numeric::PrintTo(v.y, os);
  *os << ", ";
  numeric::PrintTo(v.z, os);
  *os << ")";
}
}  // namespace diedre

namespace testing_support {

// The tests write their values as long double literals, which on x86 hosts
// are the x87 format: its bit image is the Extended of either engine.
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
inline numeric::Extended Ext(long double x) {
  numeric::extended::Bits b;
  unsigned char image[sizeof x];
  std::memcpy(image, &x, sizeof x);
  std::memcpy(&b.significand, image, 8);
  std::memcpy(&b.sign_exponent, image + 8, 2);
  return numeric::Extended::FromBits(b);
}
inline long double Ld(const numeric::Extended& x) {
  const numeric::extended::Bits b = x.Bits();
  long double v = 0.0L;
  std::memcpy(&v, &b.significand, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(&v) + 8, &b.sign_exponent, 2);
  return v;
}

#elif LDBL_MANT_DIG == 113
// Where long double is the 113-bit quad (AArch64), it holds every extended
// value exactly, over the same exponents, and the product or sum of two
// short literals exactly too (1e19L * 1e19L): such a value is rounded once
// to 64 bits, to nearest with ties to even, as the x87 rounds the same
// operation. The tests whose literals the x87 itself rounds (0.1L) or that
// name its limits build on x86 only (tests/unit/CMakeLists.txt).
inline numeric::Extended Ext(long double x) {
  numeric::extended::Bits b{};
  const std::uint16_t sign = std::signbit(x) ? 0x8000 : 0;
  if (std::isnan(x)) {
    b.sign_exponent = static_cast<std::uint16_t>(sign | 0x7FFF);
    b.significand = 0xC000000000000000ULL;
  } else if (std::isinf(x)) {
    b.sign_exponent = static_cast<std::uint16_t>(sign | 0x7FFF);
    b.significand = 0x8000000000000000ULL;
  } else if (x != 0.0L) {
    int e = 0;
    const long double m = std::frexp(std::fabs(x), &e);  // in [1/2, 1)
    int biased = e - 1 + 16383;
    // Normal values: the integer bit is bit 63; denormal ones: units of 2^-16445.
    long double units = std::nearbyint(biased > 0 ? std::ldexp(m, 64) : std::ldexp(std::fabs(x), 16445));
    if (biased > 0 && units == 0x1p64L) {  // rounded up to the next power of two
      units = 0x1p63L;
      ++biased;
    } else if (biased <= 0 && units == 0x1p63L) {  // rounded up to the smallest normal
      biased = 1;
    }
    EXPECT_LT(biased, 0x7FFF) << "beyond the extended range: " << static_cast<double>(x);
    b.significand = static_cast<std::uint64_t>(units);
    b.sign_exponent = static_cast<std::uint16_t>(sign | (biased > 0 ? biased : 0));
  } else {
    b.sign_exponent = sign;
  }
  return numeric::Extended::FromBits(b);
}
inline long double Ld(const numeric::Extended& x) {
  const numeric::extended::Bits b = x.Bits();
  const int biased = b.sign_exponent & 0x7FFF;
  long double v = 0.0L;
  if (biased == 0x7FFF) {
    v = (b.significand << 1) == 0 ? std::numeric_limits<long double>::infinity()
                                  : std::numeric_limits<long double>::quiet_NaN();
  } else {
    v = std::ldexp(static_cast<long double>(b.significand), (biased == 0 ? 1 : biased) - 16383 - 63);
  }
  return (b.sign_exponent & 0x8000) != 0 ? -v : v;
}
#else
#error "the tests need long double to be the x87 format or the 113-bit quad"
#endif

// Either format prints exactly in hexadecimal.
inline std::string Hex(long double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%La", x);
  return buf;
}
inline std::string Hex(const numeric::Extended& x) { return Hex(Ld(x)); }

// A value read back through a volatile, so that the arithmetic under test runs
// on the unit at run time and raises its flags there.
inline long double Opaque(long double x) {
  volatile long double v = x;
  return v;
}

// A coordinate as the window would give it: text through the conversion.
inline numeric::Real6 R6(const char* text) { return numeric::TextToReal6(text, '.'); }

inline diedre::TVector Vec(const char* x, const char* y, const char* z) {
  return {R6(x), R6(y), R6(z)};
}

}  // namespace testing_support

namespace testing_support {
// Names each row of a table test after its `name` field.
struct RowName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& row) const {
    return row.param.name;
  }
};
}  // namespace testing_support
