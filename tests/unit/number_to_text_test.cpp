#include <gtest/gtest.h>

#include <string>

#include "numeric/number_to_text.h"
#include "support.h"

namespace {

using numeric::NumberToText;
using numeric::Real6;
using testing_support::R6;

struct TextCase {
  const char* name;
  Real6 value;
  const char* point;  // with '.' as separator
  const char* comma;  // with ','
};

Real6 Bits(bool negative, int e, std::uint64_t fraction) {
  return Real6::FromFields(negative, static_cast<std::uint8_t>(e), fraction);
}

// Expected texts come from exact rational arithmetic on the stored values.
const TextCase kTextCases[] = {
    {"zero", Real6(), "0", "0"},
    {"whole_degrees_have_no_separator", R6("90"), "90", "90"},
    {"one_eighty", R6("180"), "180", "180"},
    {"half", R6("0.5"), "0.5", "0,5"},
    {"negative", R6("-1.5"), "-1.5", "-1,5"},
    {"one_step_above_sixty", Bits(false, 134, 0x7000000001), "60.0000000000582",
     "60,0000000000582"},
    {"third_shows_stored_digits", R6("0.333333333333333"), "0.333333333333485",
     "0,333333333333485"},
    {"decimal_shows_stored_digits", R6("123.456"), "123.456000000006", "123,456000000006"},
    // E = -3: the last fixed layout, "0,000ddd".
    {"three_zeros_after_separator", R6("0.001"), "0.000999999999999446", "0,000999999999999446"},
    // E = -4: scientific.
    {"below_one_ten_thousandth", R6("0.0001"), "9.9999999999989E-5", "9,9999999999989E-5"},
    {"smallest_angle_shape", R6("0.00001"), "9.99999999999612E-6", "9,99999999999612E-6"},
    // E = 15: the last fixed layout for large values, padded with zeros.
    {"fifteen_digits_fixed", R6("562949953421312"), "562949953421312", "562949953421312"},
    {"padded_with_zeros", R6("1e14"), "100000000000000", "100000000000000"},
    // E = 16: scientific, exponent without "+" nor leading zeros.
    {"sixteen_digits_scientific", R6("1125899906842624"), "1.12589990684262E15",
     "1,12589990684262E15"},
    {"single_digit_scientific", R6("1e15"), "1E15", "1E15"},
    {"smallest_magnitude", Bits(false, 1, 0), "2.93873587705572E-39", "2,93873587705572E-39"},
    {"largest_magnitude", Bits(false, 255, Real6::kFractionMask), "1.70141183460314E38",
     "1,70141183460314E38"},
    {"largest_negative", Bits(true, 255, Real6::kFractionMask), "-1.70141183460314E38",
     "-1,70141183460314E38"},
};

class NumberToTextTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(NumberToTextTable, GeneralFormatFifteenDigits) {
  const TextCase& c = GetParam();
  EXPECT_EQ(NumberToText(c.value, '.'), c.point);
  EXPECT_EQ(NumberToText(c.value, ','), c.comma);
}

INSTANTIATE_TEST_SUITE_P(Rows, NumberToTextTable, ::testing::ValuesIn(kTextCases), testing_support::RowName());

TEST(ToDigits18, RoundsTheExactValueToEighteenDigits) {
  // 60 + 2^-34 = 60.0000000000582076609134674072265625
  const numeric::Digits18 d = numeric::ToDigits18(Bits(false, 134, 0x7000000001));
  EXPECT_EQ(d.digits, 600000000000582077ULL);
  EXPECT_EQ(d.exponent, 2);
  // 2^-128 = 2.938735877055718769921841343055614194546663891930218803771879265696043148636817932128906e-39
  const numeric::Digits18 small = numeric::ToDigits18(Bits(false, 1, 0));
  EXPECT_EQ(small.digits, 293873587705571877ULL);
  EXPECT_EQ(small.exponent, -38);
  // Exact values of eighteen digits or fewer come out unchanged.
  const numeric::Digits18 whole = numeric::ToDigits18(R6("180"));
  EXPECT_EQ(whole.digits, 180000000000000000ULL);
  EXPECT_EQ(whole.exponent, 3);
}

TEST(ToDigits18, TiesGoToEven) {
  // 2^-26 = 1.490116119384765625e-8: nineteen digits ending in 5, a true tie;
  // the 18th digit is even and stays.
  const numeric::Digits18 down = numeric::ToDigits18(Bits(false, 103, 0));
  EXPECT_EQ(down.digits, 149011611938476562ULL);
  EXPECT_EQ(down.exponent, -7);
  // 7 * 2^-25 = 2.086162567138671875e-7: the 18th digit is odd and goes up.
  const numeric::Digits18 up = numeric::ToDigits18(Bits(false, 106, 0x6000000000));
  EXPECT_EQ(up.digits, 208616256713867188ULL);
  EXPECT_EQ(up.exponent, -6);
}

}  // namespace
