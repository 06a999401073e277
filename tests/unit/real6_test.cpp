#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "numeric/errors.h"
#include "numeric/extended.h"
#include "numeric/real6.h"
#include "support.h"
#include "support/messages.h"

namespace {

using numeric::EOverflow;
using numeric::FromExtended;
using numeric::Real6;
using numeric::ToExtended;
using testing_support::Ext;
using testing_support::Hex;
using testing_support::Ld;
using testing_support::Opaque;

using Bytes = Real6::Bytes;

struct StoreCase {
  const char* name;
  long double in;
  std::optional<Bytes> out;  // nullopt: "Débordement flottant"
};

const StoreCase kStoreCases[] = {
    {"zero", 0.0L, Bytes{}},
    {"negative_zero", -0.0L, Bytes{}},
    {"one", 1.0L, Bytes{0x81, 0, 0, 0, 0, 0}},
    {"minus_one", -1.0L, Bytes{0x81, 0, 0, 0, 0, 0x80}},
    {"half", 0.5L, Bytes{0x80, 0, 0, 0, 0, 0}},
    {"one_eighty", 180.0L, Bytes{0x88, 0, 0, 0, 0, 0x34}},
    // Ties go away from zero: the 41st bit alone decides.
    {"tie_up", 0x1.0000000001p0L, Bytes{0x81, 0x01, 0, 0, 0, 0}},
    {"just_below_tie", 0x1.0000000000FFFFFEp0L, Bytes{0x81, 0, 0, 0, 0, 0}},
    {"negative_tie_away", -0x1.0000000001p0L, Bytes{0x81, 0x01, 0, 0, 0, 0x80}},
    {"above_tie", 0x1.0000000001FFFFFEp0L, Bytes{0x81, 0x01, 0, 0, 0, 0}},
    {"tie_on_odd_goes_up", 0x1.0000000003p0L, Bytes{0x81, 0x02, 0, 0, 0, 0}},
    // A carry out of the 40 bits: the significand becomes 1.0, one binade up.
    {"carry_to_two", 0x1.FFFFFFFFFFp0L, Bytes{0x82, 0, 0, 0, 0, 0}},
    // Rounding comes before the range test, at both ends.
    {"rounds_up_into_range", 0x1.FFFFFFFFFFp-129L, Bytes{0x01, 0, 0, 0, 0, 0}},
    {"smallest", 0x1p-128L, Bytes{0x01, 0, 0, 0, 0, 0}},
    {"below_range_is_zero", 0x1.FFFFFFFFFEp-129L, Bytes{}},
    {"negative_below_range_is_zero", -0x1p-129L, Bytes{}},
    {"extended_denormal_is_zero", 0x1p-16440L, Bytes{}},
    {"largest", 0x1.FFFFFFFFFEp126L, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
    {"largest_negative", -0x1.FFFFFFFFFEp126L, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"rounds_up_out_of_range", 0x1.FFFFFFFFFFp126L, std::nullopt},
    {"two_to_127", 0x1p127L, std::nullopt},
    {"extended_max", std::numeric_limits<long double>::max(), std::nullopt},
    {"infinity", std::numeric_limits<long double>::infinity(), std::nullopt},
    {"minus_infinity", -std::numeric_limits<long double>::infinity(), std::nullopt},
    {"nan", std::numeric_limits<long double>::quiet_NaN(), std::nullopt},
    {"one_e38", 1e38L, Bytes{0xFF, 0xB5, 0x50, 0x99, 0x76, 0x16}},
    {"two_e38", 2e38L, std::nullopt},
};

class FromExtendedTable : public ::testing::TestWithParam<StoreCase> {};

TEST_P(FromExtendedTable, StoresTheExpectedBytes) {
  const StoreCase& c = GetParam();
  const numeric::Extended in = Ext(Opaque(c.in));
  if (c.out) {
    const Real6 r = FromExtended(in);
    EXPECT_EQ(r, Real6::FromBytes(*c.out)) << "in = " << Hex(in);
  } else {
    EXPECT_THROW(FromExtended(in), EOverflow) << "in = " << Hex(in);
  }
  EXPECT_TRUE(numeric::AtStartupSettings());
}

INSTANTIATE_TEST_SUITE_P(Rows, FromExtendedTable, ::testing::ValuesIn(kStoreCases), testing_support::RowName());

TEST(FromExtended, OverflowLeavesTheDestinationUntouched) {
  Real6 destination = Real6::FromBytes({0x85, 1, 2, 3, 4, 5});
  const Real6 before = destination;
  EXPECT_THROW(destination = FromExtended(Ext(Opaque(0x1p200L))), EOverflow);
  EXPECT_EQ(destination, before);
}

// The encodings no operation gives: an unnormal is refused (counted from its
// leading 1 it would store as another value); a pseudo-denormal, like the
// denormals, stores as zero; an unnormal zero significand is a zero.
TEST(FromExtended, UnnormalIsRefusedAndPseudoDenormalStoresAsZero) {
  const struct {
    const char* what;
    numeric::extended::Bits in;
    bool refused;
  } rows[] = {
      {"unnormal 1.0 exponent, half significand", {0x4000000000000000ULL, 0x3FFF}, true},
      {"unnormal, low bit only", {0x0000000000000001ULL, 0x4005}, true},
      {"negative unnormal", {0x7FFFFFFFFFFFFFFFULL, 0xBFFE}, true},
      {"pseudo-denormal", {0x8000000000000000ULL, 0x0000}, false},
      {"unnormal zero", {0, 0x3FFF}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const numeric::Extended in = numeric::Extended::FromBits(row.in);
    if (row.refused) {
      EXPECT_THROW((void)FromExtended(in), numeric::EInvalidOp);
    } else {
      EXPECT_EQ(FromExtended(in), Real6());
    }
    EXPECT_TRUE(numeric::AtStartupSettings());
  }
}

TEST(FromExtended, OverflowMessageIsFrench) {
  try {
    (void)FromExtended(Ext(Opaque(1e39L)));
    FAIL() << "no error";
  } catch (const EOverflow& e) {
    EXPECT_EQ(e.Message(), test_messages::kOverflow);
  }
}

TEST(ToExtended, ZeroExponentIsZeroWhateverTheOtherBytes) {
  const Real6 r = Real6::FromBytes({0x00, 0xFF, 0x12, 0x34, 0x56, 0xFF});
  const numeric::Extended x = ToExtended(r);
  EXPECT_EQ(Ld(x), 0.0L);
  EXPECT_FALSE(std::signbit(Ld(x)));
  EXPECT_EQ(FromExtended(x), Real6());
}

TEST(ToExtended, IsExactForEveryExponentAndFractionPattern) {
  // Round trip of boundary patterns: the lowest and highest exponents, one bit
  // in each fraction position, all ones; both signs.
  for (int e : {1, 2, 64, 128, 129, 130, 200, 254, 255}) {
    for (int bit = -1; bit <= Real6::kFractionBits; ++bit) {
      std::uint64_t f = 0;
      if (bit == Real6::kFractionBits) {
        f = Real6::kFractionMask;
      } else if (bit >= 0) {
        f = std::uint64_t{1} << bit;
      }
      for (bool negative : {false, true}) {
        const Real6 r = Real6::FromFields(negative, static_cast<std::uint8_t>(e), f);
        const long double x = Ld(ToExtended(r));
        ASSERT_EQ(FromExtended(Ext(Opaque(x))), r) << "e=" << e << " bit=" << bit << " x=" << Hex(x);
        const long double expected =
            std::ldexp(1.0L + std::ldexp(static_cast<long double>(f), -39), e - 129);
        ASSERT_EQ(x, negative ? -expected : expected) << Hex(x);
      }
    }
  }
}

TEST(Constants, HalfPiIsTheSixByteValueJustBelowHalfPi) {
  const long double half_pi = 0x1.921fb54442d18469898cc51701b8p0L;
  const long double p = Ld(ToExtended(numeric::kStoredHalfPi));
  EXPECT_LT(p, half_pi);
  EXPECT_LT(half_pi - p, 1e-12L);
  // It is the nearest: one step up is farther away.
  const Real6 up = Real6::FromFields(false, numeric::kStoredHalfPi.biased_exponent(),
                                     numeric::kStoredHalfPi.fraction() + 1);
  EXPECT_GT(Ld(ToExtended(up)) - half_pi, half_pi - p);
}

TEST(Constants, OneEightyIsExact) { EXPECT_EQ(Ld(ToExtended(numeric::k180)), 180.0L); }

}  // namespace
