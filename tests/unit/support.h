// Small helpers shared by the unit tests: hex printing and values the
// compiler cannot fold.
#pragma once

#include <cfloat>
#include <cstdio>
#include <cstring>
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

#if !((defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64)
#error "these tests write their extended values as x87 long double literals"
#endif

// The tests write their values as long double literals, which on the x86
// hosts they run on are the x87 format: its bit image is the Extended of
// either engine.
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
