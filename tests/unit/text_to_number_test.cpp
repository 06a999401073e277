#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "numeric/errors.h"
#include "numeric/extended.h"
#include "numeric/text_to_number.h"
#include "support.h"
#include "support/messages.h"

namespace {

using numeric::ParseNumber;
using numeric::Rejection;
using testing_support::Ext;
using testing_support::Hex;
using testing_support::Ld;

struct ParseCase {
  const char* name;
  std::string text;
  char separator;
  Rejection rejection;
  long double value;  // when accepted
};

constexpr Rejection kOk = Rejection::kNone;
constexpr Rejection kNoDigits = Rejection::kNoDigits;
constexpr Rejection kTrailing = Rejection::kTrailingCharacters;
constexpr Rejection kRange = Rejection::kOutOfExtendedRange;
constexpr Rejection kInvalid = Rejection::kInvalidOperation;

const ParseCase kParseCases[] = {
    {"integer", "12", '.', kOk, 12.0L},
    {"spaces_around", " 12 ", '.', kOk, 12.0L},
    {"many_spaces", "   -7   ", '.', kOk, -7.0L},
    {"plus_sign", "+5", '.', kOk, 5.0L},
    {"decimal_point", "1.5", '.', kOk, 1.5L},
    {"one_tenth_is_one_division", "0.1", '.', kOk, 0.1L},
    {"three_decimals", "123.456", '.', kOk, 123.456L},
    {"comma_with_point_setting", "12,5", '.', kTrailing, 0},
    {"comma_with_comma_setting", "12,5", ',', kOk, 12.5L},
    {"point_with_comma_setting", "12.5", ',', kTrailing, 0},
    {"no_thousands_separator", "1,000", ',', kOk, 1.0L},
    {"bare_e", "1e", '.', kOk, 1.0L},
    {"e_minus", "1e-", '.', kOk, 1.0L},
    {"e_plus", "1e+", '.', kOk, 1.0L},
    {"capital_e", "25E-1", '.', kOk, 2.5L},
    {"separator_then_exponent", ".e5", '.', kOk, 0.0L},
    {"separator_alone", ".", '.', kOk, 0.0L},
    {"signed_separator_alone", "-,", ',', kOk, 0.0L},
    {"trailing_separator", "7.", '.', kOk, 7.0L},
    {"leading_separator", ".25", '.', kOk, 0.25L},
    {"sign_alone", "-", '.', kNoDigits, 0},
    {"exponent_alone", "e5", '.', kNoDigits, 0},
    {"two_signs", "--5", '.', kNoDigits, 0},
    {"plus_minus", "+-5", '.', kNoDigits, 0},
    {"empty", "", '.', kNoDigits, 0},
    {"spaces_only", "   ", '.', kNoDigits, 0},
    {"inner_space", "1 2", '.', kTrailing, 0},
    {"fractional_exponent", "1e2.5", '.', kTrailing, 0},
    {"hexadecimal", "0x10", '.', kTrailing, 0},
    {"leading_tab", "\t1", '.', kNoDigits, 0},
    {"trailing_tab", "1\t", '.', kTrailing, 0},
    {"inner_tab", "1\t2", '.', kTrailing, 0},
    {"exponent_of_500", "1e500", '.', kOk, 1e500L},
    {"limit_is_on_value_not_digit_count", "1e0500", '.', kOk, 1e500L},
    {"exponent_digit_left_over", "1e5000", '.', kTrailing, 0},
    {"negative_exponent_digit_left_over", "1e-5000", '.', kTrailing, 0},
    {"exponent_499_takes_next_digit", "1e4999", '.', kRange, 0},
    {"extended_max_region", "1e4932", '.', kOk, 1e4932L},
    {"beyond_extended", "2e4932", '.', kRange, 0},
    {"underflow_is_silent", "1e-4999", '.', kOk, 0.0L},
    // The digits overflow to infinity, and 10^5120 has no extended value
    // either: the scaling divides infinity by infinity, an invalid operation.
    {"infinity_over_infinity", "0." + std::string(5120, '9'), '.', kInvalid, 0},
    {"into_extended_denormals", "1e-4940", '.', kOk, 1e-4940L},
    // Outside ASCII nothing is a digit, a sign, a space or the separator.
    {"fullwidth_digits", "\xEF\xBC\x91\xEF\xBC\x92", '.', kNoDigits, 0},
    {"no_break_space_before", "\xC2\xA0" "12", '.', kNoDigits, 0},
    {"no_break_space_after", "12\xC2\xA0", '.', kTrailing, 0},
    {"minus_sign_character", "\xE2\x88\x92" "5", '.', kNoDigits, 0},
    {"separator_outside_ascii", "1\xB7" "5", '\xB7', kTrailing, 0},
    {"nul_inside", std::string("1\0" "2", 3), '.', kTrailing, 0},
};

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, AcceptsOrRejectsWithReason) {
  const ParseCase& c = GetParam();
  const numeric::ParsedNumber p = ParseNumber(c.text, c.separator);
  EXPECT_EQ(p.rejection, c.rejection);
  if (c.rejection == kOk) {
    EXPECT_EQ(Ld(p.value), c.value) << "got " << Hex(p.value) << " want " << Hex(c.value);
  }
  EXPECT_TRUE(numeric::AtStartupSettings());
}

INSTANTIATE_TEST_SUITE_P(Rows, ParseTable, ::testing::ValuesIn(kParseCases), testing_support::RowName());

TEST(ParseNumber, MinusZeroIsZero) {
  const numeric::ParsedNumber p = ParseNumber("-0", '.');
  ASSERT_EQ(p.rejection, kOk);
  EXPECT_EQ(Ld(p.value), 0.0L);
  EXPECT_EQ(numeric::FromExtended(p.value), numeric::Real6());
}

TEST(ParseNumber, DigitsBeyondTheExtendedRangeAreRejected) {
  // 5000 significant digits overflow the accumulation itself.
  EXPECT_EQ(ParseNumber(std::string(5000, '9'), '.').rejection, kRange);
  EXPECT_EQ(ParseNumber("0." + std::string(5000, '9'), '.').rejection, kRange);
}

TEST(ParseNumber, LeadingZerosAndLongFractionsStayFinite) {
  // Leading zeros add nothing to the accumulated integer, only to the
  // number of fraction digits: 10^-6001 underflows to zero.
  const numeric::ParsedNumber tiny = ParseNumber("0." + std::string(6000, '0') + "1", '.');
  ASSERT_EQ(tiny.rejection, kOk);
  EXPECT_EQ(Ld(tiny.value), 0.0L);
  // Every digit is accumulated, trailing zeros too: 42 followed by 5000
  // zeros leaves the extended range before the division by 10^5000.
  EXPECT_EQ(ParseNumber("42." + std::string(5000, '0'), '.').rejection, kRange);
}

#if DIEDRE_EXTENDED_ENGINE_X87
TEST(ParseNumber, ComputesAtFullPrecisionWhateverSettingsAreInForce) {
  using namespace numeric::x87;
  // Rounding toward zero and a 53-bit precision in force before the call.
  const std::uint16_t foreign = 0x0E3F;  // PC = 53 bits, RC = toward zero, all masked
  LoadControlWord(foreign);
  const numeric::ParsedNumber p = ParseNumber("0.1", '.');
  const std::uint16_t after = ControlWord();
  LoadStartupSettings();
  ASSERT_EQ(p.rejection, kOk);
  EXPECT_EQ(Ld(p.value), 0.1L) << Hex(p.value);
  EXPECT_EQ(after, foreign) << "the saved settings are restored";
}

#endif

TEST(ParseNumber, LeavesNoFlagBehindInItsUnit) {
  // Pending flags, an inexact one and errors, are cleared first and do not
  // count as the text's.
  numeric::ExtendedContext unit;
  const numeric::Extended one = Ext(1.0L);
  for (const char* text : {"1e4999", "1e-4999", "0.1", "0.1e-4990"}) {
    // Each result is read with the flags, so that the x87 engine computes it.
    const numeric::Extended third = unit.Div(one, Ext(testing_support::Opaque(3.0L)));
    ASSERT_NE(unit.FlagsAfter(third) & numeric::extended::kInexactFlag, 0);
    const numeric::Extended infinity = unit.Div(one, Ext(testing_support::Opaque(0.0L)));
    ASSERT_NE(unit.FlagsAfter(infinity) & numeric::extended::kZeroDivideFlag, 0);
    const numeric::Extended nan = unit.Sqrt(Ext(testing_support::Opaque(-1.0L)));
    ASSERT_NE(unit.FlagsAfter(nan) & numeric::extended::kInvalidFlag, 0);
    const numeric::ParsedNumber p = ParseNumber(text, '.', unit);
    // A pending invalid flag is not the text's.
    EXPECT_EQ(p.rejection, std::string_view(text) == "1e4999" ? kRange : kOk) << text;
    EXPECT_EQ(unit.FlagsAfter(p.value), 0) << text;
  }
  // A text rejected by its shape computes nothing and leaves the unit alone.
  const numeric::ParsedNumber rejected = ParseNumber("abc", '.', unit);
  EXPECT_EQ(unit.FlagsAfter(rejected.value), 0);
  numeric::LoadStartupSettings();
}

struct MessageCase {
  const char* name;
  std::string text;
  std::string message;
};

std::string Quoted(const std::string& text) {
  return test_messages::NotAFloat(text);
}
const std::string& kTooLong = test_messages::kFormatTooLong;
const std::string kE = "\xC3\xA9";  // é, two bytes, one code point

std::string Repeat(const std::string& s, std::size_t n) {
  std::string r;
  r.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) r += s;
  return r;
}

const MessageCase kMessageCases[] = {
    {"empty_box", "", Quoted("")},
    {"word", "abc", Quoted("abc")},
    {"spaces_kept", "  1 2  ", Quoted("  1 2  ")},
    {"format_directives_are_text", "%s%n%d", Quoted("%s%n%d")},
    {"utf8_as_typed", "x" + kE, Quoted("x" + kE)},
    {"longest_quoted", std::string(4054, 'x'), Quoted(std::string(4054, 'x'))},
    {"first_too_long", std::string(4055, 'x'), kTooLong},
    {"code_points_not_bytes_quoted", Repeat(kE, 4054), Quoted(Repeat(kE, 4054))},
    {"code_points_not_bytes_too_long", Repeat(kE, 4055), kTooLong},
    {"pasted_million", std::string(1'000'000, 'x'), kTooLong},
    // A byte outside any well-formed sequence counts as one character.
    {"stray_continuation_bytes_quoted", std::string(4054, '\x80'),
     Quoted(std::string(4054, '\x80'))},
    {"stray_continuation_bytes_too_long", std::string(4055, '\x80'), kTooLong},
    {"cut_sequences_too_long", Repeat("\xE2\x82", 2028), kTooLong},
};

class MessageTable : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessageTable, RejectedTextRaisesConvertError) {
  const MessageCase& c = GetParam();
  try {
    (void)numeric::TextToNumber(c.text, '.');
    FAIL() << "accepted";
  } catch (const numeric::EConvertError& e) {
    EXPECT_EQ(e.Message(), c.message);
    // The text whole when the message quotes it, else nothing.
    if (c.message == kTooLong) {
      EXPECT_FALSE(e.QuotedText().has_value());
    } else {
      EXPECT_EQ(e.QuotedText(), std::optional<std::string_view>(c.text));
    }
  }
  EXPECT_TRUE(numeric::AtStartupSettings());
}

INSTANTIATE_TEST_SUITE_P(Rows, MessageTable, ::testing::ValuesIn(kMessageCases), testing_support::RowName());

struct StoreCase {
  const char* name;
  const char* text;
  bool overflows;
};

const StoreCase kStoreCases[] = {
    {"one_e38_stores", "1e38", false},
    {"two_e38_overflows", "2e38", true},
    {"one_e39_overflows", "1e39", true},
    {"accepted_1e500_overflows", "1e500", true},
    {"accepted_1e4932_overflows", "1e4932", true},
    {"negative_beyond_overflows", "-3e38", true},
    {"tiny_stores_as_zero", "1e-40", false},
};

class StoreTable : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StoreTable, StoredAsSixByteReal) {
  const StoreCase& c = GetParam();
  if (c.overflows) {
    EXPECT_THROW(numeric::TextToReal6(c.text, '.'), numeric::EOverflow);
  } else {
    EXPECT_NO_THROW(numeric::TextToReal6(c.text, '.'));
  }
  EXPECT_TRUE(numeric::AtStartupSettings());
}

INSTANTIATE_TEST_SUITE_P(Rows, StoreTable, ::testing::ValuesIn(kStoreCases), testing_support::RowName());

}  // namespace
