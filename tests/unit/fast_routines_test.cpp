// The fast path's routines, each alone, against the procedure's: where the
// fast way decides, it must give the procedure's six bytes. The difference
// of two stored values by the double subtraction, where that is exact, on
// both engines; on the software
// engine a routine is first computed in double precision with a bound on its
// distance from the procedure's result, and decides when no midpoint between
// two stored values lies within the bound: the cases that matter are those
// whose double result lies a few places from such a midpoint, where a bound
// too tight lets the double's error cross it. So each routine runs on
// ordinary operands and on operands picked for a result that close to a
// midpoint.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "diedre/fast_command.h"
#include "diedre/geometry.h"
#include "numeric/errors.h"
#include "numeric/extended.h"
#include "numeric/real6.h"
#include "numeric/real6_double.h"
#include "support.h"

namespace {

namespace nf = numeric::fast;
using diedre::TVector;
using numeric::Real6;

std::string Hex(Real6 r) { return testing::PrintToString(r); }

double D(Real6 r) { return nf::DoubleOfBits(nf::AsDouble(r)); }

// ------------------------------------------------ the store of an interval

struct WithinCase {
  const char* name;
  std::uint64_t approx;  // a double's bits
  double error;          // in places of approx
  bool decided;
};
void PrintTo(const WithinCase& c, std::ostream* os) { *os << c.name; }

class StoreWithinTable : public testing::TestWithParam<WithinCase> {};

// One place of 1.0 is 2^-52; a cell of 8192 places holds each stored value,
// its midpoint 4096 places up.
constexpr std::uint64_t kOne = 0x3FF0000000000000;

TEST_P(StoreWithinTable, DecidesOnlyAwayFromMidpoints) {
  const WithinCase& c = GetParam();
  const double approx = nf::DoubleOfBits(c.approx);
  const double place = std::ldexp(1.0, std::ilogb(approx) - 52);
  std::uint64_t stored = 0;
  const bool decided = nf::StoreWithin(approx, c.error * place, stored);
  EXPECT_EQ(decided, c.decided);
  if (decided) {
    EXPECT_EQ(stored, nf::RoundToReal6(c.approx));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreWithinTable,
    testing::Values(
        WithinCase{"on_a_midpoint_exactly", kOne + 4096, 0.0, false},
        WithinCase{"ten_places_below_a_midpoint_error_nine", kOne + 4086, 9.0, true},
        WithinCase{"ten_places_below_a_midpoint_error_ten", kOne + 4086, 10.0, false},
        WithinCase{"ten_places_above_a_midpoint_error_nine", kOne + 4106, 9.0, true},
        WithinCase{"ten_places_above_a_midpoint_error_ten", kOne + 4106, 10.0, false},
        // At the foot of a binade the one below, of half-width places, has a
        // midpoint 2048 places down: a larger error reaches it.
        WithinCase{"foot_of_a_binade_error_2047", kOne, 2047.0, true},
        WithinCase{"foot_of_a_binade_error_2048", kOne, 2048.0, false},
        WithinCase{"stored_value_exactly", kOne + 8192, 0.0, true},
        WithinCase{"negative_value", kOne + 8192 + 100 + (std::uint64_t{1} << 63), 50.0, true},
        // Inside the stored range only: 2^127 and up overflow the store.
        WithinCase{"beyond_the_range", 0x47F0000000000000, 1.0, false},
        WithinCase{"below_the_range", 0x37E0000000000000, 1.0, false}));

TEST(StoreWithin, ZeroOnlyWithNoError) {
  std::uint64_t stored = 1;
  EXPECT_TRUE(nf::StoreWithin(0.0, 0.0, stored));
  EXPECT_EQ(stored, 0u);
  EXPECT_FALSE(nf::StoreWithin(0.0, 1e-300, stored));
  EXPECT_TRUE(nf::StoreWithin(-0.0, 0.0, stored));
  EXPECT_EQ(stored, 0u) << "negative zero stores as the one zero";
}

// ------------------------------------------------ the difference of two stored values

// splitmix64, seeded: the same operands on every run.
struct Rng {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Any 40 bits, an exponent within `spread` of 1.0's, either sign.
  Real6 Value(int spread) {
    const std::uint64_t r = Next();
    const auto width = static_cast<std::uint64_t>(2 * spread + 1);
    const auto e = static_cast<std::uint8_t>(Real6::kExponentBias - spread +
                                             static_cast<int>((r >> 1) % width));
    return Real6::FromFields((r & 1) != 0, e, Next() & Real6::kFractionMask);
  }
};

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


// ------------------------------------------------ the routines

// Places of the double x from the nearest midpoint between stored values.
std::uint64_t PlacesFromMidpoint(double x) {
  const std::uint64_t low = nf::BitsOfDouble(x) & 0x1FFF;
  return low >= 4096 ? low - 4096 : 4096 - low;
}

// One routine: `operands` draws operands and gives the routine's result in
// plain double arithmetic (to pick the operands near a midpoint), `fast` the
// fast path's routine and `procedure` the procedure's, which may throw.
struct Routine {
  const char* name;
  std::function<double(Rng&)> operands;
  std::function<std::optional<Real6>()> fast;
  std::function<Real6()> procedure;
};

struct Tally {
  int compared = 0;
  int decided = 0;
};

void Compare(const Routine& r, const char* kind, Tally& tally) {
  std::optional<Real6> expected;
  try {
    expected = r.procedure();
  } catch (const numeric::EError&) {
  }
  numeric::LoadStartupSettings();
  const std::optional<Real6> got = r.fast();
  numeric::LoadStartupSettings();
  ++tally.compared;
  if (!got) return;
  ++tally.decided;
  ASSERT_TRUE(expected.has_value()) << r.name << " (" << kind << "): decided where the procedure raises";
  ASSERT_EQ(Hex(*got), Hex(*expected)) << r.name << " (" << kind << ")";
}

// Each routine on 4,000 ordinary operand sets, then on 2,000 whose double
// result lies within 12 places of a midpoint (where the bounds decide) and
// 2,000 within 2 (where the double and the procedure fall on either side of
// it now and then), each among at most 10^7 drawn.
void Sweep(const Routine& r) {
  Rng rng{0x20261225};
  Tally ordinary, near, nearest;
  for (int i = 0; i < 4000; ++i) {
    r.operands(rng);
    Compare(r, "ordinary", ordinary);
    if (testing::Test::HasFatalFailure()) return;
  }
  for (int i = 0; i < 10000000 && (near.compared < 2000 || nearest.compared < 2000); ++i) {
    const std::uint64_t places = PlacesFromMidpoint(r.operands(rng));
    if (places <= 2 && nearest.compared < 2000) {
      Compare(r, "within 2 places of a midpoint", nearest);
    } else if (places <= 12 && near.compared < 2000) {
      Compare(r, "within 12 places of a midpoint", near);
    }
    if (testing::Test::HasFatalFailure()) return;
  }
  EXPECT_EQ(near.compared, 2000) << r.name << ": too few operands near a midpoint";
  EXPECT_EQ(nearest.compared, 2000) << r.name << ": too few operands next to a midpoint";
  std::printf("[%s] %d of %d ordinary, %d of %d near and %d of %d next to a midpoint decided, all "
              "as the procedure\n",
              r.name, ordinary.decided, ordinary.compared, near.decided, near.compared,
              nearest.decided, nearest.compared);
}

TEST(FastRoutines, NormEqualsTheProcedure) {
  TVector v;
  Sweep({"norm",
         [&](Rng& g) {
           v = {g.Value(20), g.Value(20), g.Value(20)};
           double t = D(v.x) * D(v.x);
           t = D(v.y) * D(v.y) + t;
           t = D(v.z) * D(v.z) + t;
           return std::sqrt(t);
         },
         [&] { return diedre::fast::detail::Norm(v); }, [&] { return diedre::VecNorm(v); }});
}

// Cross terms a b - c d, half of them with c d close to a b, where the
// difference cancels and only the bound on the terms keeps it honest.
TEST(FastRoutines, CrossTermEqualsTheProcedure) {
  Real6 a, b, c, d;
  Sweep({"cross term",
         [&](Rng& g) {
           a = g.Value(20);
           b = g.Value(20);
           if ((g.Next() & 1) != 0) {
             c = Real6::FromFields(a.negative(), a.biased_exponent(),
                                   (a.fraction() + g.Next() % 64) & Real6::kFractionMask);
             d = b;
           } else {
             c = g.Value(20);
             d = g.Value(20);
           }
           return D(a) * D(b) - D(c) * D(d);
         },
         [&] { return diedre::fast::detail::CrossTerm(a, b, c, d); },
         [&] {
           // The first component of (0, a, c) x (0, d, b).
           TVector w;
           diedre::VecCross({Real6(), a, c}, {Real6(), d, b}, w);
           return w.x;
         }});
}

TEST(FastRoutines, DotEqualsTheProcedure) {
  TVector u, v;
  Sweep({"dot",
         [&](Rng& g) {
           u = {g.Value(20), g.Value(20), g.Value(20)};
           v = {g.Value(20), g.Value(20), g.Value(20)};
           double t = D(u.x) * D(v.x);
           t = D(u.y) * D(v.y) + t;
           return D(u.z) * D(v.z) + t;
         },
         [&] { return diedre::fast::detail::Dot(u, v); }, [&] { return diedre::VecDot(u, v); }});
}

TEST(FastRoutines, CosineEqualsTheProcedure) {
  Real6 d, nv, nu;
  Sweep({"cosine",
         [&](Rng& g) {
           d = g.Value(20);
           nv = Real6::FromFields(false, g.Value(10).biased_exponent(), g.Next() & Real6::kFractionMask);
           nu = Real6::FromFields(false, g.Value(10).biased_exponent(), g.Next() & Real6::kFractionMask);
           return D(d) / (D(nv) * D(nu));
         },
         [&] { return diedre::fast::detail::Cosine(d, nv, nu); },
         [&] {
           // The procedure's step: the lengths' product, then the quotient, stored.
           numeric::ExtendedContext unit;
           const numeric::InUnit p =
               numeric::InUnit(unit, numeric::ToExtended(nv)) * numeric::ToExtended(nu);
           return numeric::FromExtended(numeric::ToExtended(d) / p, unit);
         }});
}

TEST(FastRoutines, RadToDegEqualsTheProcedure) {
  Real6 r;
  Sweep({"radians to degrees",
         [&](Rng& g) {
           r = g.Value(3);
           return D(r) * 180.0 / 3.14159265358979323846;
         },
         [&] { return diedre::fast::detail::RadToDeg(r); }, [&] { return diedre::RadToDeg(r); }});
}

}  // namespace
