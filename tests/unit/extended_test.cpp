// The Extended type and its context, as the routines use them, on the engine
// this build has chosen.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

#include "diedre/geometry.h"
#include "numeric/errors.h"
#include "numeric/extended.h"
#include "numeric/real6.h"
#include "support.h"

namespace {

using numeric::Extended;
using numeric::ExtendedContext;
using numeric::extended::Bits;
using testing_support::Ext;
using testing_support::Ld;
using testing_support::Opaque;

namespace images {
using namespace numeric;
#include "numeric/pow10_table.inc"
}  // namespace images

// A constant built at compile time from its image (the x87 engine builds it
// by arithmetic, the software one by copying) is the number the image stands
// for, as the compiler reads the same number written in decimal: the long
// double literal, rounded once to nearest. The tables themselves are what
// their generator writes on MPFR (the test tables.pow10).
template <std::size_t N>
constexpr std::array<Extended, N> Values(const Bits (&b)[N]) {
  std::array<Extended, N> v{};
  for (std::size_t i = 0; i < N; ++i) v[i] = Extended::FromBits(b[i]);
  return v;
}

// The ten bytes of the x87 format, so that -0 is not +0.
bool SameImage(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

template <std::size_t N>
void ExpectNumbers(const std::array<Extended, N>& values, const long double (&numbers)[N], const char* table) {
  for (std::size_t i = 0; i < N; ++i) {
    EXPECT_TRUE(SameImage(Ld(values[i]), numbers[i]))
        << table << "[" << i << "]: " << testing_support::Hex(values[i]) << " against "
        << testing_support::Hex(numbers[i]);
  }
}

TEST(Extended, ConstantsAreTheNumbersTheirImagesStandFor) {
  constexpr auto small = Values(images::kPow10Small);
  constexpr auto medium = Values(images::kPow10Medium);
  constexpr auto large = Values(images::kPow10Large);
  constexpr long double kSmall[] = {
    1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L,
    1e8L, 1e9L, 1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L,
    1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L,
    1e24L, 1e25L, 1e26L, 1e27L, 1e28L, 1e29L, 1e30L, 1e31L,
  };
  constexpr long double kMedium[] = {
    1e0L, 1e32L, 1e64L, 1e96L, 1e128L, 1e160L, 1e192L, 1e224L,
    1e256L, 1e288L, 1e320L, 1e352L, 1e384L, 1e416L, 1e448L, 1e480L,
  };
  constexpr long double kLarge[] = {
    1e0L, 1e512L, 1e1024L, 1e1536L, 1e2048L,
    1e2560L, 1e3072L, 1e3584L, 1e4096L, 1e4608L,
  };
  ExpectNumbers(small, kSmall, "10^k");
  ExpectNumbers(medium, kMedium, "10^(32 j)");
  ExpectNumbers(large, kLarge, "10^(512 j)");
  constexpr Bits kOthers[] = {
      {0, 0x0000},                      // +0
      {0, 0x8000},                      // -0
      {0x8000000000000000ULL, 0x7FFF},  // +infinity
      {0x0000000000000001ULL, 0x0000},  // the least denormal
      {0xFFFFFFFFFFFFFFFFULL, 0x7FFE},  // the largest finite
      {0x8000000000000000ULL, 0x0001},  // the least normal
  };
  using limits = std::numeric_limits<long double>;
  const long double others[] = {0.0L, -0.0L, limits::infinity(), limits::denorm_min(), limits::max(), limits::min()};
  ExpectNumbers(Values(kOthers), others, "others");
}

TEST(Extended, InvPiIsTheNearestToOneOverPi) {
  EXPECT_EQ(Ld(diedre::kInvPi), 0xA2F9836E4E44152Ap-65L);
  EXPECT_GT(Ld(diedre::kInvPi), 0.318309886183790671L);
  EXPECT_LT(Ld(diedre::kInvPi), 0.318309886183790672L);
}

TEST(Extended, ScaledAndFromIntAreExact) {
  const struct {
    std::int64_t m;
    int e;
    long double value;
  } rows[] = {
      {1, 0, 1.0L},
      {-1, 0, -1.0L},
      {(std::int64_t{1} << 40) - 1, -168, 0x1.fffffffffep-129L},
      {-((std::int64_t{1} << 40) - 1), 87, -0x1.fffffffffep126L},
      {0x123456789, -20, 0x123456789p-20L},
      {3, 1, 6.0L},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Ld(Extended::Scaled(row.m, row.e)), row.value) << row.m << " " << row.e;
  }
  EXPECT_TRUE(numeric::SameBits(Extended::Scaled(0, 5).Bits(), Bits{0, 0}));
  EXPECT_EQ(Ld(Extended::FromInt(-7)), -7.0L);
  EXPECT_TRUE(numeric::SameBits(Extended::FromInt(0).Bits(), Bits{0, 0}));
  EXPECT_TRUE(numeric::SameBits((-Extended::FromInt(0)).Bits(), Bits{0, 0x8000}));
}

// The errors by precedence, the unit reset before the throw, and the silent
// flags never an error.
TEST(Extended, CheckErrorsRaisesByPrecedenceAndResets) {
  enum Error { kNone, kInvalid, kZeroDivide, kOverflow };
  const struct {
    const char* what;
    bool invalid, zero_divide, overflow;
    Error expected;
  } rows[] = {
      {"inexact only", false, false, false, kNone},
      {"overflow", false, false, true, kOverflow},
      {"zero divide and overflow", false, true, true, kZeroDivide},
      {"all three", true, true, true, kInvalid},
      {"invalid and overflow", true, false, true, kInvalid},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Every operand read at run time, here, and every result read with the
    // flags: the x87 engine's operations are then computed, and in their
    // place, not moved ahead of the flags' clearing.
    const Extended one = Ext(Opaque(1.0L));
    const Extended minus_one = Ext(Opaque(-1.0L));
    const Extended zero = Ext(Opaque(0.0L));
    const Extended big = Ext(Opaque(0x1p16000L));
    ExtendedContext unit;
    unit.ClearFlags();
    Extended v = unit.Div(one, Ext(Opaque(3.0L)));  // inexact
    (void)unit.FlagsAfter(v);
    if (row.overflow) (void)unit.FlagsAfter(v = unit.Mul(big, big));
    if (row.zero_divide) (void)unit.FlagsAfter(v = unit.Div(one, zero));
    if (row.invalid) (void)unit.FlagsAfter(v = unit.Sqrt(minus_one));
    Error got = kNone;
    try {
      unit.CheckErrors(v);
    } catch (const numeric::EInvalidOp&) {
      got = kInvalid;
    } catch (const numeric::EZeroDivide&) {
      got = kZeroDivide;
    } catch (const numeric::EOverflow&) {
      got = kOverflow;
    }
    EXPECT_EQ(got, row.expected);
    if (got != kNone) {
      EXPECT_EQ(unit.FlagsAfter(v), 0) << "reset before the throw";
    } else {
      EXPECT_EQ(unit.FlagsAfter(v), numeric::extended::kInexactFlag);
    }
    EXPECT_TRUE(unit.AtStartupSettings());
    numeric::LoadStartupSettings();
  }
}

TEST(Extended, TheMaskedComputationClearsAndRestores) {
  ExtendedContext unit;
  const Extended one = Ext(Opaque(1.0L));
  const Extended pending = unit.Div(one, Ext(Opaque(0.0L)));
  ASSERT_EQ(unit.FlagsAfter(pending), numeric::extended::kZeroDivideFlag);
  const ExtendedContext::Settings saved = unit.EnterMaskedComputation();
  EXPECT_EQ(unit.FlagsAfter(one), 0) << "pending flags cleared on entry";
  const Extended v = unit.Div(one, Ext(Opaque(0.0L)));
  EXPECT_EQ(unit.FlagsAfter(v), numeric::extended::kZeroDivideFlag);
  unit.LeaveMaskedComputation(saved);
  EXPECT_EQ(unit.FlagsAfter(v), 0) << "cleared on leaving";
  EXPECT_TRUE(numeric::AtStartupSettings());
}

}  // namespace
