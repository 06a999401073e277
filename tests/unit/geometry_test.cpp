#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "diedre/geometry.h"
#include "numeric/errors.h"
#include "numeric/extended.h"
#include "numeric/number_to_text.h"
#include "support.h"
#include "support/messages.h"

namespace {

using diedre::TVector;
using numeric::Real6;
using numeric::ToExtended;
using testing_support::Hex;
using testing_support::R6;
using testing_support::Vec;

// 60 + 2^-34: one six-byte step above 60.
const Real6 kSixtyPlus = Real6::FromFields(false, 134, 0x7000000001);
const Real6 kMinusSixtyPlus = Real6::FromFields(true, 134, 0x7000000001);

enum class Outcome { kValue, kInvalid, kOverflow };

struct AngleCase {
  const char* name;
  TVector u;
  TVector v;
  Outcome outcome;
  Real6 angle;
};

std::vector<AngleCase> AngleCases() {
  return {
      {"zero_first", Vec("0", "0", "0"), Vec("1", "2", "3"), Outcome::kValue, Real6()},
      {"zero_second", Vec("1", "2", "3"), Vec("0", "0", "0"), Outcome::kValue, Real6()},
      {"zero_first_second_unexamined", Vec("0", "0", "0"), Vec("1e38", "1e38", "1e38"),
       Outcome::kValue, Real6()},
      {"right_angle", Vec("0", "1", "0"), Vec("1", "0", "0"), Outcome::kValue, R6("90")},
      {"opposite", Vec("0", "0", "1"), Vec("0", "0", "-1"), Outcome::kValue, R6("180")},
      {"same_direction", Vec("0", "0", "1"), Vec("0", "0", "2"), Outcome::kValue, Real6()},
      {"hundred_thirty_five", Vec("0", "1", "0"), Vec("1", "-1", "0"), Outcome::kValue,
       R6("135")},
      {"sixty_one_step_above", Vec("1", "1", "0"), Vec("0", "1", "1"), Outcome::kValue,
       kSixtyPlus},
      // -(60 + 2^-34) + 180 lies halfway between two six-byte values and
      // rounds away from zero, to 120.
      {"one_twenty_by_tie", Vec("1", "1", "0"), Vec("0", "-1", "1"), Outcome::kValue,
       R6("120")},
      {"itself_exact_cosine", Vec("1", "2", "3"), Vec("1", "2", "3"), Outcome::kValue, Real6()},
      // The cosine stores as 1 + 2^-39: no clamping.
      {"cosine_above_one", Vec("0", "3", "-3"), Vec("0", "3", "-3"), Outcome::kInvalid, Real6()},
      {"dot_overflows", Vec("1e19", "0", "0"), Vec("1e20", "0", "0"), Outcome::kOverflow,
       Real6()},
      {"norm_overflows", Vec("1.5e38", "1.5e38", "0"), Vec("1", "0", "0"), Outcome::kOverflow,
       Real6()},
  };
}

class VecAngleTable : public ::testing::TestWithParam<AngleCase> {};

TEST_P(VecAngleTable, AngleOrError) {
  const AngleCase& c = GetParam();
  switch (c.outcome) {
    case Outcome::kValue:
      EXPECT_EQ(diedre::VecAngle(c.u, c.v), c.angle);
      break;
    case Outcome::kInvalid:
      EXPECT_THROW(diedre::VecAngle(c.u, c.v), numeric::EInvalidOp);
      break;
    case Outcome::kOverflow:
      EXPECT_THROW(diedre::VecAngle(c.u, c.v), numeric::EOverflow);
      break;
  }
  EXPECT_TRUE(numeric::AtStartupSettings());
}

INSTANTIATE_TEST_SUITE_P(Rows, VecAngleTable, ::testing::ValuesIn(AngleCases()), testing_support::RowName());

// The smallest non-zero angle. The cosine of (3, -6, 3) with itself, 54 over
// the square of its stored length, stores as 1 - 2^-40 (80 FF FF FF FF 7F),
// the largest six-byte value below 1; its angle, arccos(1 - 2^-40) in
// degrees, stores as 73 CF 6A 93 0E 22 (about 7.7274769262e-5). The next
// cosine down, 1 - 2^-39, already gives about 1.0928e-4, and 1 gives 0. The
// bytes were worked out step by step at 64-bit precision with another
// arithmetic library, apart from this code.
TEST(VecAngle, SmallestAngleComesFromLargestCosineBelowOne) {
  const Real6 largest_below_one = Real6::FromBytes({0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
  const Real6 next_down = Real6::FromBytes({0x80, 0xFE, 0xFF, 0xFF, 0xFF, 0x7F});
  const Real6 one = Real6::FromBytes({0x81, 0x00, 0x00, 0x00, 0x00, 0x00});
  const Real6 smallest = Real6::FromBytes({0x73, 0xCF, 0x6A, 0x93, 0x0E, 0x22});
  const Real6 next_angle = Real6::FromBytes({0x73, 0x1E, 0xD3, 0xE0, 0x2E, 0x65});

  const TVector u = Vec("3", "-6", "3");
  const Real6 angle = diedre::VecAngle(u, u);
  EXPECT_EQ(angle, smallest) << Hex(ToExtended(angle));
  EXPECT_EQ(diedre::CosToDeg(largest_below_one), smallest);
  EXPECT_EQ(diedre::CosToDeg(next_down), next_angle);
  EXPECT_EQ(diedre::CosToDeg(one), Real6());
  EXPECT_EQ(numeric::NumberToText(angle, '.'), "7.72747692624476E-5");
}

struct CosCase {
  const char* name;
  Real6 cosine;
  Outcome outcome;
  Real6 degrees;
};

std::vector<CosCase> CosCases() {
  return {
      {"half", R6("0.5"), Outcome::kValue, kSixtyPlus},
      {"minus_half", R6("-0.5"), Outcome::kValue, kMinusSixtyPlus},
      {"zero_is_ninety", Real6(), Outcome::kValue, R6("90")},
      {"one", R6("1"), Outcome::kValue, Real6()},
      {"minus_one_by_constant", R6("-1"), Outcome::kValue, numeric::k180},
      {"tiny_negative_is_minus_ninety", R6("-7.888609052210118e-31"), Outcome::kValue,
       R6("-90")},
      {"above_one", Real6::FromFields(false, 129, 1), Outcome::kInvalid, Real6()},
      {"below_minus_one", Real6::FromFields(true, 129, 1), Outcome::kInvalid, Real6()},
      {"far_beyond", R6("1e30"), Outcome::kInvalid, Real6()},
  };
}

class CosToDegTable : public ::testing::TestWithParam<CosCase> {};

TEST_P(CosToDegTable, DegreesOrInvalid) {
  const CosCase& c = GetParam();
  if (c.outcome == Outcome::kValue) {
    EXPECT_EQ(diedre::CosToDeg(c.cosine), c.degrees)
        << Hex(ToExtended(diedre::CosToDeg(c.cosine)));
  } else {
    try {
      (void)diedre::CosToDeg(c.cosine);
      FAIL() << "no error";
    } catch (const numeric::EInvalidOp& e) {
      EXPECT_EQ(e.Message(), test_messages::kInvalidOp);
    }
  }
  EXPECT_TRUE(numeric::AtStartupSettings());
}

INSTANTIATE_TEST_SUITE_P(Rows, CosToDegTable, ::testing::ValuesIn(CosCases()), testing_support::RowName());

TEST(ArcCosRaw, SpecialValues) {
  EXPECT_EQ(diedre::ArcCosRaw(Real6()), numeric::kStoredHalfPi);
  EXPECT_EQ(diedre::ArcCosRaw(R6("-1")), Real6()) << "the arctangent of -0";
  EXPECT_EQ(diedre::ArcCosRaw(R6("1e-35")), numeric::kStoredHalfPi);
  const Real6 minus_p = Real6::FromFields(true, numeric::kStoredHalfPi.biased_exponent(),
                                          numeric::kStoredHalfPi.fraction());
  EXPECT_EQ(diedre::ArcCosRaw(R6("-1e-35")), minus_p);
  EXPECT_EQ(diedre::RadToDeg(numeric::kStoredHalfPi), R6("90"));
}

struct CrossCase {
  const char* name;
  TVector u;
  TVector v;
  std::optional<TVector> w;  // nullopt: overflow
};

std::vector<CrossCase> CrossCases() {
  return {
      {"unit_axes", Vec("1", "0", "0"), Vec("0", "1", "0"), Vec("0", "0", "1")},
      {"anticommutes", Vec("0", "1", "0"), Vec("1", "0", "0"), Vec("0", "0", "-1")},
      {"large_but_in_range", Vec("1e19", "0", "0"), Vec("0", "1e19", "0"),
       TVector{Real6(), Real6(), numeric::FromExtended(testing_support::Ext(1e19L * 1e19L))}},
      {"component_overflows", Vec("1e20", "0", "0"), Vec("0", "1e20", "0"), std::nullopt},
      {"two_products_add_up", Vec("1e19", "-1e19", "1e19"), Vec("1e19", "1e19", "-1e19"),
       std::nullopt},
      {"underflows_to_zero_vector", Vec("1e-30", "0", "0"), Vec("0", "1e-30", "0"),
       Vec("0", "0", "0")},
  };
}

class VecCrossTable : public ::testing::TestWithParam<CrossCase> {};

TEST_P(VecCrossTable, ProductOrOverflow) {
  const CrossCase& c = GetParam();
  TVector w = Vec("7", "8", "9");
  const TVector before = w;
  if (c.w) {
    diedre::VecCross(c.u, c.v, w);
    EXPECT_EQ(w, *c.w);
  } else {
    EXPECT_THROW(diedre::VecCross(c.u, c.v, w), numeric::EOverflow);
    EXPECT_EQ(w, before) << "an overflow writes nothing";
  }
  EXPECT_TRUE(numeric::AtStartupSettings());
}

INSTANTIATE_TEST_SUITE_P(Rows, VecCrossTable, ::testing::ValuesIn(CrossCases()), testing_support::RowName());

TEST(VecCross, OutputMayBeAnInput) {
  const TVector u = Vec("1", "2", "3");
  const TVector v = Vec("4", "5", "6");
  TVector expected;
  diedre::VecCross(u, v, expected);
  TVector first = u;
  diedre::VecCross(first, v, first);
  EXPECT_EQ(first, expected);
  TVector second = v;
  diedre::VecCross(u, second, second);
  EXPECT_EQ(second, expected);
}

TEST(VecCross, EachComponentIsRoundedOnce) {
  // x = (2^39 + 2^15)^2 - 2^39 (2^39 + 2^16) = 2^30. Both products need 49
  // bits: exact as extended numbers, but stored as six-byte values they would
  // both lose their low part and the difference would be 0.
  const TVector u = Vec("0", "549755846656", "549755813888");
  const TVector v = Vec("0", "549755879424", "549755846656");
  TVector w;
  diedre::VecCross(u, v, w);
  EXPECT_EQ(w, Vec("1073741824", "0", "0"));
}

TEST(VecNorm, OverflowOfTheStoredLengthOnly) {
  EXPECT_THROW(diedre::VecNorm(Vec("1.5e38", "1.5e38", "0")), numeric::EOverflow);
  EXPECT_EQ(diedre::VecNorm(Vec("3", "4", "0")), R6("5"));
  EXPECT_EQ(diedre::VecNorm(Vec("1e-30", "0", "0")), R6("1e-30"));
}

TEST(VecDot, OverflowAndSum) {
  EXPECT_THROW(diedre::VecDot(Vec("1e19", "0", "0"), Vec("1e20", "0", "0")),
               numeric::EOverflow);
  EXPECT_EQ(diedre::VecDot(Vec("1", "2", "3"), Vec("4", "5", "6")), R6("32"));
}

// Rows where a six-byte store of an intermediate value would show in the
// result: the products and their running sum (and, for the length, the sum
// of the squares before its root) stay extended, and only the result is
// stored. Storing the partial sum after each product gives another last
// byte in each row. The operands were drawn at random among those where it
// does; each expected result was computed apart from this code, with GNU MPFR:
// each product, sum and root rounded to 64 bits (to nearest, ties to even, as
// the extended unit does), then the result to 40 bits, to nearest with ties
// away from zero.
struct RoundedOnceCase {
  const char* name;
  TVector u;
  TVector v;  // the dot product's second operand; unused for the length
  Real6 expected;
};

TVector Bytes3(const Real6::Bytes& x, const Real6::Bytes& y, const Real6::Bytes& z) {
  return {Real6::FromBytes(x), Real6::FromBytes(y), Real6::FromBytes(z)};
}

std::vector<RoundedOnceCase> DotCases() {
  return {
      {"first_term_negative",
       Bytes3({0x81, 0x8E, 0xB5, 0x6F, 0x2D, 0xF0}, {0x80, 0x3C, 0x0D, 0x2F, 0x95, 0x54},
              {0x84, 0xA5, 0x14, 0xD4, 0xE9, 0x7B}),
       Bytes3({0x85, 0x57, 0xCE, 0x79, 0x1E, 0x67}, {0x82, 0x7F, 0xE1, 0x7D, 0x7C, 0x65},
              {0x83, 0x57, 0xE0, 0xD8, 0xE3, 0x31}),
       Real6::FromBytes({0x86, 0xE4, 0x9D, 0x38, 0x2D, 0x11})},
      {"terms_of_both_signs",
       Bytes3({0x83, 0xEB, 0x9C, 0x97, 0x23, 0xAB}, {0x82, 0x29, 0xFD, 0x2E, 0xED, 0x50},
              {0x84, 0x94, 0x3F, 0x10, 0xD4, 0xB2}),
       Bytes3({0x86, 0xE1, 0x4A, 0xC8, 0xA5, 0xFE}, {0x80, 0xD5, 0x14, 0x39, 0x80, 0x8A},
              {0x84, 0xAA, 0x06, 0x17, 0x0B, 0x4F}),
       Real6::FromBytes({0x88, 0xB5, 0x30, 0xEE, 0x12, 0x42})},
  };
}

std::vector<RoundedOnceCase> NormCases() {
  return {
      {"length_rounded_once",
       Bytes3({0x82, 0x0D, 0x27, 0xF0, 0xA0, 0x81}, {0x83, 0x00, 0x52, 0x28, 0x97, 0x21},
              {0x80, 0xEE, 0xE9, 0x30, 0x99, 0x15}),
       TVector{}, Real6::FromBytes({0x83, 0xEC, 0x98, 0x18, 0x1B, 0x2F})},
      {"one_negative_component",
       Bytes3({0x86, 0xC7, 0x0C, 0x4A, 0x41, 0x06}, {0x81, 0x92, 0x71, 0xAB, 0x38, 0xB8},
              {0x86, 0x42, 0xA0, 0x9D, 0xF7, 0x1E}),
       TVector{}, Real6::FromBytes({0x86, 0xFF, 0x41, 0x75, 0x27, 0x50})},
  };
}

class VecDotTable : public ::testing::TestWithParam<RoundedOnceCase> {};

TEST_P(VecDotTable, OnlyTheResultIsStored) {
  const RoundedOnceCase& c = GetParam();
  EXPECT_EQ(diedre::VecDot(c.u, c.v), c.expected);
  EXPECT_EQ(diedre::VecDot(c.v, c.u), c.expected);
  EXPECT_TRUE(numeric::AtStartupSettings());
}

INSTANTIATE_TEST_SUITE_P(Rows, VecDotTable, ::testing::ValuesIn(DotCases()), testing_support::RowName());

class VecNormTable : public ::testing::TestWithParam<RoundedOnceCase> {};

TEST_P(VecNormTable, OnlyTheLengthIsStored) {
  const RoundedOnceCase& c = GetParam();
  EXPECT_EQ(diedre::VecNorm(c.u), c.expected);
  EXPECT_TRUE(numeric::AtStartupSettings());
}

INSTANTIATE_TEST_SUITE_P(Rows, VecNormTable, ::testing::ValuesIn(NormCases()), testing_support::RowName());

}  // namespace
