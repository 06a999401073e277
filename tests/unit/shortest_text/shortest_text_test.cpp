// The library's shortest text of a double without std::to_chars (what the
// WebAssembly build uses) against libstdc++'s std::to_chars: the forms' edges
// in a table, then random bit patterns and random values near 1.
#include "api/shortest_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

using diedre::api::detail::kShortestTextRoom;
using diedre::api::detail::ShortestText;
using diedre::api::detail::ShortestTextBySearch;

std::string BySearch(double value) {
  char out[kShortestTextRoom];
  return std::string(out, ShortestTextBySearch(value, out));
}

std::string ToChars(double value) {
  char out[64];
  const std::to_chars_result written = std::to_chars(out, out + sizeof out, value);
  return std::string(out, written.ptr);
}

TEST(ShortestText, TheFormsEdgesAsToCharsWritesThem) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {0.5, "0.5"},
      {100, "100"},
      {1200, "1200"},
      {1e5, "1e+05"},
      {123456, "123456"},
      {1e20, "1e+20"},
      {1e21, "1e+21"},
      {123456789012345680000.0, "123456789012345683968"},  // a whole number: all its digits
      {1e-4, "1e-04"},
      {0.00012, "0.00012"},
      {1e-7, "1e-07"},
      {0.1, "0.1"},
      {1.0 / 3, "0.3333333333333333"},
      {5e-324, "5e-324"},
      {2.2250738585072014e-308, "2.2250738585072014e-308"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {-4.35, "-4.35"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BySearch(c.value), c.text) << c.text;
    char out[kShortestTextRoom];
    EXPECT_EQ(std::string(out, ShortestText(c.value, out)), c.text) << c.text;
  }
}

TEST(ShortestText, BySearchIsToCharsForRandomDoubles) {
  std::mt19937_64 random(20270104);
  int mismatches = 0;
  for (int i = 0; i < 100000; ++i) {
    std::uint64_t bits = random();
    // A third near 1, where the fixed and scientific forms meet.
    if (i % 3 == 0) bits = (bits & 0x800FFFFFFFFFFFFFULL) | (static_cast<std::uint64_t>(1023 + random() % 80 - 40) << 52);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (value != value) continue;  // NaN's sign is std::to_chars's own
    const std::string expected = ToChars(value);
    if (BySearch(value) != expected && ++mismatches <= 10) {
      ADD_FAILURE() << std::hex << bits << ": " << BySearch(value) << " instead of " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
