// Small helpers shared by the unit tests: hex printing and values the
// compiler cannot fold.
#pragma once

#include <cstdio>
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

inline std::string Hex(long double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%La", x);
  return buf;
}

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
