// The Extended type and its context, as the routines use them, on the engine
// this build has chosen.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <iterator>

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

// A constant built at compile time from its image has that image: the x87
// engine builds it by arithmetic, the software one by copying.
template <std::size_t N>
constexpr std::array<Extended, N> Values(const Bits (&b)[N]) {
  std::array<Extended, N> v{};
  for (std::size_t i = 0; i < N; ++i) v[i] = Extended::FromBits(b[i]);
  return v;
}

template <std::size_t N>
void ExpectSameImages(const std::array<Extended, N>& values, const Bits (&b)[N], const char* table) {
  for (std::size_t i = 0; i < N; ++i) {
    EXPECT_TRUE(numeric::SameBits(values[i].Bits(), b[i])) << table << "[" << i << "]";
    EXPECT_TRUE(numeric::SameBits(Extended::FromBits(b[i]).Bits(), b[i])) << table << "[" << i << "]";
  }
}

TEST(Extended, ConstantsHaveTheirImages) {
  constexpr auto small = Values(images::kPow10Small);
  constexpr auto medium = Values(images::kPow10Medium);
  constexpr auto large = Values(images::kPow10Large);
  ExpectSameImages(small, images::kPow10Small, "small");
  ExpectSameImages(medium, images::kPow10Medium, "medium");
  ExpectSameImages(large, images::kPow10Large, "large");
  constexpr Bits kOthers[] = {
      {0, 0x0000},                      // +0
      {0, 0x8000},                      // -0
      {0x8000000000000000ULL, 0x7FFF},  // +infinity
      {0x0000000000000001ULL, 0x0000},  // the least denormal
      {0xFFFFFFFFFFFFFFFFULL, 0x7FFE},  // the largest finite
      {0x8000000000000000ULL, 0x0001},  // the least normal
  };
  ExpectSameImages(Values(kOthers), kOthers, "others");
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
