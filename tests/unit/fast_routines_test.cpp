// The fast path's store (diedre/double_store.h) against the procedure's, on
// the same steps (diedre/steps.h): where the fast store decides a step, it
// must give the procedure's six bytes. On both engines it decides the
// difference of two stored values by the double subtraction where that is
// exact, and each routine whose result is stored at once by the routine in
// double precision with a bound on its distance from the procedure's result,
// when no midpoint between two stored values lies within the bound; the rest
// goes to the line's extended unit. The cases that matter are those whose
// double result lies a few places from such a midpoint, where a bound too
// tight lets the double's error cross it: each routine runs on ordinary
// operands, on operands picked for a result that close to a midpoint, and on
// a table of operands found where a bound of zero gives a wrong store. And
// on the benchmark's lines each step's double path must decide at least as
// often as its floor: a double path that never decides would otherwise pass,
// its line being decided by the unit.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "bench/cli/case_lines.h"
#include "diedre/command.h"
#include "diedre/double_store.h"
#include "diedre/geometry.h"
#include "diedre/procedure_store.h"
#include "diedre/steps.h"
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

double D(Real6 r) { return nf::DoubleOfBits(nf::DoubleBitsOf(r)); }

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
  Real6 Draw(int spread) {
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
  const bool taken = nf::ExactDifference(nf::DoubleBitsOf(p.a), nf::DoubleBitsOf(p.b), stored);
  if (p.must_take) {
    EXPECT_TRUE(taken);
  }
  if (!taken) return;
  const std::optional<Real6> expected = ProcedureDifference(p.a, p.b);
  ASSERT_TRUE(expected.has_value());
  EXPECT_EQ(Hex(nf::Real6OfDoubleBits(stored)), Hex(*expected));
  EXPECT_EQ(stored, nf::DoubleBitsOf(*expected)) << "a zero must be +0";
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
      const bool fast = nf::ExactDifference(nf::DoubleBitsOf(a), nf::DoubleBitsOf(b), stored);
      const std::optional<Real6> expected = ProcedureDifference(a, b);
      ASSERT_TRUE(expected.has_value());
      // Close enough, and stored as a value or as an exact zero (not as a
      // difference below the range), it must be taken.
      if (k <= nf::kExactApart && (!expected->is_zero() || a == b)) {
        ASSERT_TRUE(fast) << "k = " << k << ": " << Hex(a) << " - " << Hex(b) << " left over";
      }
      if (!fast) continue;
      ++taken;
      ASSERT_EQ(Hex(nf::Real6OfDoubleBits(stored)), Hex(*expected))
          << "k = " << k << ": " << Hex(a) << " - " << Hex(b);
    }
  }
  std::printf("[exact difference] %d of %d pairs taken, all equal to the procedure\n", taken,
              17 * kPerDistance);
}


// ------------------------------------------------ the routines

using diedre::fast::DoubleStore;
using diedre::fast::DoubleVector;
using diedre::fast::StepTally;
using diedre::steps::Step;

DoubleVector ToDouble(const TVector& v) {
  return {nf::DoubleBitsOf(v.x), nf::DoubleBitsOf(v.y), nf::DoubleBitsOf(v.z)};
}

// One step on the fast store, in a line of its own.
struct FastOutcome {
  std::optional<Real6> value;  // nothing: the line is left to the procedure
  bool by_double = false;      // decided by the double routine, not by the unit
};

template <class Run>
FastOutcome Fast(Step step, Run run) {
  DoubleStore<StepTally> store;
  const std::uint64_t r = run(store);
  FastOutcome o;
  if (store.Decided(r)) o.value = nf::Real6OfDoubleBits(r);
  o.by_double = store.tally().decided[static_cast<std::size_t>(step)] != 0;
  return o;
}

// The procedure's step itself, on its own store.
template <class Run>
Real6 Procedure(Run run) {
  numeric::ExtendedContext unit;
  diedre::ProcedureStore store(unit);
  return run(store);
}

// Places of the double x from the nearest midpoint between stored values.
std::uint64_t PlacesFromMidpoint(double x) {
  const std::uint64_t low = nf::BitsOfDouble(x) & 0x1FFF;
  return low >= 4096 ? low - 4096 : 4096 - low;
}

// One routine: `operands` draws operands and gives the routine's result in
// plain double arithmetic (to pick the operands near a midpoint), `fast` the
// step on the fast store and `procedure` on the procedure's, which may throw.
struct Routine {
  const char* name;
  std::function<double(Rng&)> operands;
  std::function<FastOutcome()> fast;
  std::function<Real6()> procedure;
};

struct Tally {
  int compared = 0;
  int by_double = 0;  // decided by the double routine
  int by_unit = 0;    // decided by the line's unit, the bound being in doubt
};

void Compare(const Routine& r, const char* kind, Tally& tally) {
  std::optional<Real6> expected;
  try {
    expected = r.procedure();
  } catch (const numeric::EError&) {
  }
  numeric::LoadStartupSettings();
  const FastOutcome got = r.fast();
  numeric::LoadStartupSettings();
  ++tally.compared;
  if (!got.value) return;
  ++(got.by_double ? tally.by_double : tally.by_unit);
  ASSERT_TRUE(expected.has_value()) << r.name << " (" << kind << "): decided where the procedure raises";
  ASSERT_EQ(Hex(*got.value), Hex(*expected))
      << r.name << " (" << kind << "), decided by the " << (got.by_double ? "double" : "unit");
}

// Each routine on 4,000 ordinary operand sets, then on 2,000 whose double
// result lies within 12 places of a midpoint (where the bounds decide) and
// 2,000 within 2 (where the double and the procedure fall on either side of
// it now and then), each among at most 10^7 drawn. On ordinary operands the
// double decides most of them (all but the cross terms picked to cancel).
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
  EXPECT_GE(ordinary.by_double, ordinary.compared / 4)
      << r.name << ": the double routine decides too seldom on ordinary operands";
  const auto show = [](const Tally& t) {
    return std::to_string(t.by_double) + " by the double, " + std::to_string(t.by_unit) +
           " by the unit, " + std::to_string(t.compared - t.by_double - t.by_unit) + " left, of " +
           std::to_string(t.compared);
  };
  std::printf("[%s] ordinary: %s; near a midpoint: %s; next to one: %s; all as the procedure\n",
              r.name, show(ordinary).c_str(), show(near).c_str(), show(nearest).c_str());
}

TEST(FastRoutines, NormEqualsTheProcedure) {
  TVector v;
  Sweep({"norm",
         [&](Rng& g) {
           v = {g.Draw(20), g.Draw(20), g.Draw(20)};
           double t = D(v.x) * D(v.x);
           t = D(v.y) * D(v.y) + t;
           t = D(v.z) * D(v.z) + t;
           return std::sqrt(t);
         },
         [&] { return Fast(Step::kNorm, [&](auto& s) { return diedre::steps::Norm(ToDouble(v), s); }); },
         [&] { return diedre::VecNorm(v); }});
}

// Cross terms a b - c d, half of them with c d close to a b, where the
// difference cancels and only the bound on the terms keeps it honest.
TEST(FastRoutines, CrossTermEqualsTheProcedure) {
  Real6 a, b, c, d;
  const auto term = [&](auto& s) {
    using V = typename std::remove_reference_t<decltype(s)>::Stored;
    if constexpr (std::is_same_v<V, Real6>) {
      return diedre::steps::CrossTerm(a, b, c, d, s);
    } else {
      return diedre::steps::CrossTerm(nf::DoubleBitsOf(a), nf::DoubleBitsOf(b),
                                      nf::DoubleBitsOf(c), nf::DoubleBitsOf(d), s);
    }
  };
  Sweep({"cross term",
         [&](Rng& g) {
           a = g.Draw(20);
           b = g.Draw(20);
           if ((g.Next() & 1) != 0) {
             c = Real6::FromFields(a.negative(), a.biased_exponent(),
                                   (a.fraction() + g.Next() % 64) & Real6::kFractionMask);
             d = b;
           } else {
             c = g.Draw(20);
             d = g.Draw(20);
           }
           return D(a) * D(b) - D(c) * D(d);
         },
         [&] { return Fast(Step::kCrossTerm, term); }, [&] { return Procedure(term); }});
}

TEST(FastRoutines, DotEqualsTheProcedure) {
  TVector u, v;
  Sweep({"dot",
         [&](Rng& g) {
           u = {g.Draw(20), g.Draw(20), g.Draw(20)};
           v = {g.Draw(20), g.Draw(20), g.Draw(20)};
           double t = D(u.x) * D(v.x);
           t = D(u.y) * D(v.y) + t;
           return D(u.z) * D(v.z) + t;
         },
         [&] {
           return Fast(Step::kDot,
                       [&](auto& s) { return diedre::steps::Dot(ToDouble(u), ToDouble(v), s); });
         },
         [&] { return diedre::VecDot(u, v); }});
}

TEST(FastRoutines, CosineEqualsTheProcedure) {
  Real6 d, nv, nu;
  Sweep({"cosine",
         [&](Rng& g) {
           d = g.Draw(20);
           nv = Real6::FromFields(false, g.Draw(10).biased_exponent(), g.Next() & Real6::kFractionMask);
           nu = Real6::FromFields(false, g.Draw(10).biased_exponent(), g.Next() & Real6::kFractionMask);
           return D(d) / (D(nv) * D(nu));
         },
         [&] {
           return Fast(Step::kCosine, [&](auto& s) {
             return diedre::steps::Cosine(nf::DoubleBitsOf(d), nf::DoubleBitsOf(nv),
                                          nf::DoubleBitsOf(nu), s);
           });
         },
         [&] { return diedre::VecCosine(d, nv, nu); }});
}

TEST(FastRoutines, RadToDegEqualsTheProcedure) {
  Real6 r;
  Sweep({"radians to degrees",
         [&](Rng& g) {
           r = g.Draw(3);
           return D(r) * 180.0 / 3.14159265358979323846;
         },
         [&] {
           return Fast(Step::kRadToDeg,
                       [&](auto& s) { return diedre::steps::RadToDeg(nf::DoubleBitsOf(r), s); });
         },
         [&] { return diedre::RadToDeg(r); }});
}



// ------------------------------------------------ where a bound of zero errs

// Operands whose double result lies a place or two from a midpoint between
// stored values, on the other side of it from the procedure's result: a
// bound of zero would let the double decide them, with the wrong store. They
// were found once by a search among the sweeps' operands, a few for each
// routine (the norm's among some 10^6 vectors), and are kept here so that
// each bound is put to the test whatever the sweeps happen to draw.
struct NormCase {
  TVector v;
};
constexpr NormCase kNormCases[] = {
    {{Make(false, 138, 0x3D741022AA), Make(false, 131, 0x20386BC9F9), Make(true, 120, 0x323EAF6321)}},
    {{Make(false, 146, 0x4B51732468), Make(false, 121, 0x530E356752), Make(true, 145, 0x0ECE6BE409)}},
    {{Make(false, 139, 0x30E7CBFA55), Make(false, 144, 0x35A79D131A), Make(false, 114, 0x67AA51083B)}},
    {{Make(true, 138, 0x36BCC2C1A1), Make(false, 125, 0x5CD3CFAC25), Make(false, 132, 0x3259F784A8)}},
};
struct CrossCase {
  Real6 a, b, c, d;
};
constexpr CrossCase kCrossCases[] = {
    {Make(true, 139, 0x7B43FBB03C), Make(true, 118, 0x0445174B82), Make(true, 109, 0x32A03DFBBF), Make(true, 145, 0x74307A3D1C)},
    {Make(true, 146, 0x34D70F0FA9), Make(true, 116, 0x35A7CFA59B), Make(false, 113, 0x5BC977AF9C), Make(false, 146, 0x4FF25AB7A5)},
    {Make(true, 137, 0x17C0C02353), Make(true, 118, 0x59A35CFADE), Make(true, 127, 0x16DA0817AF), Make(true, 122, 0x70CCA0CE50)},
    {Make(false, 113, 0x263D03250B), Make(false, 145, 0x46C1F768DA), Make(true, 123, 0x7CC1BCEE05), Make(true, 136, 0x17CC9ED678)},
};
struct DotCase {
  TVector u, v;
};
constexpr DotCase kDotCases[] = {
    {{Make(false, 148, 0x7AF35D8D72), Make(false, 139, 0x21F68923AD), Make(false, 112, 0x620679DB5C)},
     {Make(false, 127, 0x4637558736), Make(false, 139, 0x4DC4B39C97), Make(false, 132, 0x6B0D8B5835)}},
    {{Make(true, 131, 0x02122F6EB0), Make(false, 124, 0x21BBE2597F), Make(false, 145, 0x76C1E9D92C)},
     {Make(false, 141, 0x56418E9222), Make(false, 147, 0x7D176786FD), Make(true, 109, 0x27AF3CB482)}},
    {{Make(true, 130, 0x36A24A5125), Make(true, 130, 0x48AB7089C7), Make(true, 124, 0x1C29AC1F26)},
     {Make(true, 142, 0x524F9041BB), Make(true, 143, 0x531C1ACD24), Make(true, 109, 0x6FC94478F7)}},
    {{Make(true, 115, 0x574E103376), Make(true, 111, 0x0B840F4388), Make(true, 130, 0x1F6E22254D)},
     {Make(false, 142, 0x75BD6AAACF), Make(true, 147, 0x0481C62BA8), Make(true, 123, 0x37F3FDFDB0)}},
};
struct CosineCase {
  Real6 d, nv, nu;
};
constexpr CosineCase kCosineCases[] = {
    {Make(false, 114, 0x0505B2C832), Make(false, 136, 0x38F80813D0), Make(false, 138, 0x3D3D661C9C)},
    {Make(false, 119, 0x5774EA2849), Make(false, 132, 0x4AD89B2CD5), Make(false, 132, 0x31D5D42AA7)},
    {Make(true, 117, 0x352787442E), Make(false, 130, 0x5EA9758A87), Make(false, 120, 0x529A4FAEC7)},
    {Make(false, 135, 0x2521E4A7A7), Make(false, 125, 0x761E35B8C3), Make(false, 122, 0x2BFB465266)},
};
constexpr Real6 kRadToDegCases[] = {
    Make(true, 126, 0x0CD76350BB), Make(false, 129, 0x0538657E59), Make(false, 128, 0x064C621FBE),
    Make(false, 130, 0x08F9605B1D)};

void ExpectSame(const FastOutcome& fast, Real6 procedure, const char* routine, std::size_t i) {
  numeric::LoadStartupSettings();
  ASSERT_TRUE(fast.value.has_value()) << routine << " case " << i << ": left to the procedure";
  EXPECT_EQ(Hex(*fast.value), Hex(procedure))
      << routine << " case " << i << ", decided by the " << (fast.by_double ? "double" : "unit");
}

TEST(FastRoutinesNextToAMidpoint, NormNeedsItsBound) {
  for (std::size_t i = 0; i < std::size(kNormCases); ++i) {
    const TVector& v = kNormCases[i].v;
    ExpectSame(Fast(Step::kNorm, [&](auto& s) { return diedre::steps::Norm(ToDouble(v), s); }),
               diedre::VecNorm(v), "norm", i);
  }
}

TEST(FastRoutinesNextToAMidpoint, CrossTermNeedsItsBound) {
  for (std::size_t i = 0; i < std::size(kCrossCases); ++i) {
    const CrossCase& c = kCrossCases[i];
    TVector w;
    diedre::VecCross({Real6(), c.a, c.c}, {Real6(), c.d, c.b}, w);  // w.x = a b - c d
    ExpectSame(Fast(Step::kCrossTerm,
                    [&](auto& s) {
                      return diedre::steps::CrossTerm(nf::DoubleBitsOf(c.a), nf::DoubleBitsOf(c.b),
                                                      nf::DoubleBitsOf(c.c), nf::DoubleBitsOf(c.d), s);
                    }),
               w.x, "cross term", i);
  }
}

TEST(FastRoutinesNextToAMidpoint, DotNeedsItsBound) {
  for (std::size_t i = 0; i < std::size(kDotCases); ++i) {
    const DotCase& c = kDotCases[i];
    ExpectSame(Fast(Step::kDot,
                    [&](auto& s) { return diedre::steps::Dot(ToDouble(c.u), ToDouble(c.v), s); }),
               diedre::VecDot(c.u, c.v), "dot", i);
  }
}

TEST(FastRoutinesNextToAMidpoint, CosineNeedsItsBound) {
  for (std::size_t i = 0; i < std::size(kCosineCases); ++i) {
    const CosineCase& c = kCosineCases[i];
    ExpectSame(Fast(Step::kCosine,
                    [&](auto& s) {
                      return diedre::steps::Cosine(nf::DoubleBitsOf(c.d), nf::DoubleBitsOf(c.nv),
                                                   nf::DoubleBitsOf(c.nu), s);
                    }),
               diedre::VecCosine(c.d, c.nv, c.nu), "cosine", i);
  }
}

TEST(FastRoutinesNextToAMidpoint, RadToDegNeedsItsBound) {
  for (std::size_t i = 0; i < std::size(kRadToDegCases); ++i) {
    const Real6 r = kRadToDegCases[i];
    ExpectSame(Fast(Step::kRadToDeg,
                    [&](auto& s) { return diedre::steps::RadToDeg(nf::DoubleBitsOf(r), s); }),
               diedre::RadToDeg(r), "radians to degrees", i);
  }
}

// ------------------------------------------------ how often the double decides, on the benchmark's lines

namespace floor_lines {

constexpr int kLines = 20000;

struct StepFloor {
  Step step;
  const char* name;
  double floor;  // the least share of its tries that the double path decides
};

// Each step of the command whose double path decides on the benchmark's lines
// (bench/cli/case_lines.h), with the least share it must decide there:
// measured on both engines, then lowered a little. A double path that never
// decides, or that decides far less often than it did, fails here, even
// though every line it leaves is decided by the unit with the right bytes.
constexpr StepFloor kFloors[] = {
    {Step::kDifference, "difference", 0.95},
    {Step::kCrossTerm, "cross term", 0.95},
    {Step::kNorm, "norm", 0.95},
    {Step::kDot, "dot", 0.95},
    {Step::kCosine, "cosine", 0.95},
    {Step::kRadToDeg, "radians to degrees", 0.95},
    {Step::kSum, "sum (a negative angle + 180)", 0.95},
};
static_assert(std::size(kFloors) == static_cast<std::size_t>(Step::kCount), "every step has a floor");

TEST(FastPathFloor, EachStepsDoublePathDecidesOnTheBenchmarksLines) {
  CaseLines g = CaseLinesStart();
  StepTally all;
  int decided_lines = 0;
  for (int i = 0; i < kLines; ++i) {
    char line[256];
    const std::size_t n = CaseLinesLine(&g, line, sizeof line);
    // The twelve fields, each in a slot with room after it (diedre::Padded).
    char slots[diedre::kCoordinateCount][64] = {};
    diedre::CoordinateTexts texts;
    std::size_t field = 0, start = 0;
    for (std::size_t k = 0; k <= n; ++k) {
      if (k < n && line[k] != ';') continue;
      ASSERT_LT(field, diedre::kCoordinateCount);
      std::memcpy(slots[field], line + start, k - start);
      texts[field] = std::string_view(slots[field], k - start);
      ++field;
      start = k + 1;
    }
    ASSERT_EQ(field, diedre::kCoordinateCount);
    DoubleStore<StepTally> store;
    const std::uint64_t angle = diedre::steps::Command(texts, '.', store);
    const bool decided = store.Decided(angle);
    numeric::LoadStartupSettings();
    for (std::size_t k = 0; k < all.tried.size(); ++k) {
      all.tried[k] += store.tally().tried[k];
      all.decided[k] += store.tally().decided[k];
    }
    if (!decided) continue;
    ++decided_lines;
    ASSERT_EQ(Hex(nf::Real6OfDoubleBits(angle)), Hex(diedre::plain::ComputeAngle(texts, '.')))
        << "line " << i << ": " << std::string_view(line, n);
  }
  std::printf("[double path] %d lines of the benchmark's input, %d decided by the fast path\n",
              kLines, decided_lines);
  for (const StepFloor& f : kFloors) {
    const auto k = static_cast<std::size_t>(f.step);
    const double share =
        all.tried[k] == 0 ? 0.0 : static_cast<double>(all.decided[k]) / static_cast<double>(all.tried[k]);
    std::printf("[double path] %-30s %8llu of %8llu decided by the double (%.4f), floor %.2f\n", f.name,
                static_cast<unsigned long long>(all.decided[k]),
                static_cast<unsigned long long>(all.tried[k]), share, f.floor);
    EXPECT_GT(all.tried[k], 0u) << f.name << ": never tried on the benchmark's lines";
    EXPECT_GE(share, f.floor) << f.name << ": its double path decides too seldom";
  }
}

}  // namespace floor_lines

}  // namespace
