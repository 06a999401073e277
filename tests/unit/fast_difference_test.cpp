// The stored difference of two stored values by the double subtraction,
// against the procedure's step: the extended subtraction, then the store.
// Where the short cut takes a pair it must give the procedure's six bytes;
// where the exponents are close enough it must take it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "numeric/errors.h"
#include "numeric/extended.h"
#include "numeric/real6.h"
#include "numeric/real6_double.h"

namespace {

namespace nf = numeric::fast;
using numeric::Real6;

// The procedure's difference, or nothing when the store overflows.
std::optional<Real6> ProcedureDifference(Real6 a, Real6 b) {
  numeric::ExtendedContext unit;
  try {
    return numeric::FromExtended(
        numeric::InUnit(unit, numeric::ToExtended(a)) - numeric::ToExtended(b), unit);
  } catch (const numeric::EOverflow&) {
    return std::nullopt;
  }
}

std::string Hex(Real6 r) {
  std::string s;
  char byte[4];
  for (const std::uint8_t b : r.bytes()) {
    std::snprintf(byte, sizeof byte, "%02X", b);
    s += byte;
  }
  return s;
}

struct NamedPair {
  const char* name;
  Real6 a, b;
  bool must_take;  // the short cut must decide it; otherwise it may
};

void PrintTo(const NamedPair& p, std::ostream* os) { *os << p.name; }

constexpr Real6 Make(bool negative, std::uint8_t e, std::uint64_t fraction) {
  return Real6::FromFields(negative, e, fraction);
}
constexpr std::uint64_t kAllFraction = Real6::kFractionMask;

class ExactDifferenceTable : public testing::TestWithParam<NamedPair> {};

TEST_P(ExactDifferenceTable, TheProcedureStore) {
  const NamedPair& p = GetParam();
  std::uint64_t stored = 0;
  const bool taken = nf::ExactDifference(nf::AsDouble(p.a), nf::AsDouble(p.b), stored);
  if (p.must_take) {
    EXPECT_TRUE(taken);
  }
  if (!taken) return;
  const std::optional<Real6> expected = ProcedureDifference(p.a, p.b);
  ASSERT_TRUE(expected.has_value());
  EXPECT_EQ(Hex(nf::FromDouble(stored)), Hex(*expected));
  EXPECT_EQ(stored, nf::AsDouble(*expected)) << "a zero must be +0";
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, ExactDifferenceTable,
    testing::Values(
        NamedPair{"zero_minus_value", Real6(), Make(false, 130, 12345), true},
        NamedPair{"value_minus_zero", Make(true, 140, 777), Real6(), true},
        NamedPair{"zero_minus_zero", Real6(), Real6(), true},
        NamedPair{"equal_values", Make(true, 135, 99), Make(true, 135, 99), true},
        // Twelve apart, the sum of the magnitudes carrying: 53 bits, exact.
        NamedPair{"twelve_apart_carrying", Make(false, 150, kAllFraction),
                  Make(true, 138, kAllFraction), true},
        // Thirteen apart, the sum carrying to 54 bits, the last a tie that
        // rounds up and carries into the 41st: the double cannot hold it.
        NamedPair{"thirteen_apart_carrying_into_the_deciding_bit",
                  Make(false, 151, 0x7FFFFFFFFE), Make(true, 138, 0x1FFF), false},
        // The top of the range: the sum of the two largest overflows.
        NamedPair{"overflowing", Make(false, 255, kAllFraction), Make(true, 255, kAllFraction), false},
        // The bottom: two neighbours differ by less than the smallest value.
        NamedPair{"below_the_range", Make(false, 1, 5), Make(false, 1, 4), false},
        NamedPair{"just_inside_the_bottom", Make(false, 2, 0), Make(false, 1, 0), true}),
    [](const testing::TestParamInfo<NamedPair>& pair) { return std::string(pair.param.name); });

// splitmix64, seeded: the same pairs on every run.
struct Rng {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
};

// Pairs k = 0 to 16 exponents apart, with both signs and either operand the
// larger. Half of them have the smaller one's low bits chosen so that the
// exact difference's bits below its 41st are all ones and the 41st zero:
// where the double cannot hold every bit, its rounding then carries into the
// deciding bit, and only the procedure's store gives the right value.
TEST(ExactDifference, EqualsTheProcedureAcrossTheDistance) {
  Rng rng{0x20261225};
  constexpr int kPerDistance = 40000;
  int taken = 0;
  for (int k = 0; k <= 16; ++k) {
    for (int i = 0; i < kPerDistance; ++i) {
      const std::uint64_t r = rng.Next();
      const bool negative_a = (r & 1) != 0, negative_b = (r & 2) != 0;
      const auto low_exponent = static_cast<std::uint8_t>(2 + (r >> 8) % 230);
      const std::uint64_t big = rng.Next() & kAllFraction;
      std::uint64_t small = rng.Next() & kAllFraction;
      if ((r & 4) != 0 && k > 0) {
        // The difference's low k bits: -small (a true subtraction) or +small.
        const std::uint64_t low = (std::uint64_t{1} << (k - 1)) - 1;
        const std::uint64_t mask = (std::uint64_t{1} << k) - 1;
        const std::uint64_t significand = (std::uint64_t{1} << 39) | small;
        const std::uint64_t wanted = negative_a == negative_b ? (0 - low) & mask : low;
        small = ((significand & ~mask) | wanted) & kAllFraction;
      }
      Real6 a = Make(negative_a, static_cast<std::uint8_t>(low_exponent + k), big);
      Real6 b = Make(negative_b, low_exponent, small);
      if ((r & 8) != 0) std::swap(a, b);
      std::uint64_t stored = 0;
      const bool fast = nf::ExactDifference(nf::AsDouble(a), nf::AsDouble(b), stored);
      const std::optional<Real6> expected = ProcedureDifference(a, b);
      ASSERT_TRUE(expected.has_value());
      // Close enough, and stored as a value or as an exact zero (not as a
      // difference below the range), it must be taken.
      if (k <= nf::kExactApart && (!expected->is_zero() || a == b)) {
        ASSERT_TRUE(fast) << "k = " << k << ": " << Hex(a) << " - " << Hex(b) << " left over";
      }
      if (!fast) continue;
      ++taken;
      ASSERT_EQ(Hex(nf::FromDouble(stored)), Hex(*expected))
          << "k = " << k << ": " << Hex(a) << " - " << Hex(b);
    }
  }
  std::printf("[exact difference] %d of %d pairs taken, all equal to the procedure\n", taken,
              17 * kPerDistance);
}

}  // namespace
