/*
 * Checks the text of numeric errors: a table drives the rule that ends a displayed message with a
 * period, and one plain test reads messages, and the quoted part of a conversion error, from the
 * error objects.
 */
#include <gtest/gtest.h>

#include <optional>

#include <string>

#include "numeric/errors.h"
#include "support.h"
#include "support/messages.h"

namespace {

struct DisplayCase {
  const char* name;
  std::string message;
  std::string shown;
};

// The last byte alone decides: a period is added when its unsigned value exceeds 46, the code of
// '.'. Byte 0xA9 is 169 and gets one; read as signed it would be -87 and get none.
const DisplayCase kDisplayCases[] = {
    {"empty_stays_empty", "", ""},
    {"letter_gets_period", "Débordement flottant", "Débordement flottant."},
    {"period_kept_single", "Fin.", "Fin."},
    {"hyphen_below_period", "a-", "a-"},        // '-' is 45
    {"slash_above_period", "a/", "a/."},        // '/' is 47
    {"quote_below_period", "'x'", "'x'"},       // '\'' is 39
    {"high_byte_counts_unsigned", "caractère", "caractère."},
    {"last_byte_of_utf8_sequence", "\xC3\xA9", "\xC3\xA9."},
};

class DisplayTextTable : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayTextTable, AppendsPeriodByTheMessageBoxRule) {
  EXPECT_EQ(numeric::DisplayText(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Rows, DisplayTextTable, ::testing::ValuesIn(kDisplayCases), testing_support::RowName());

TEST(ErrorClasses, CarryTheirFrenchMessages) {
  EXPECT_EQ(numeric::EOverflow().Message(), test_messages::kOverflow);
  EXPECT_EQ(numeric::EInvalidOp().Message(), test_messages::kInvalidOp);
  EXPECT_EQ(numeric::EZeroDivide().Message(), test_messages::kZeroDivide);
  const numeric::EConvertError quoting("'x' ...", 1, 1);
  // Read through the base, as a handler catching EError would see it.
  const numeric::EError& base = quoting;
  EXPECT_STREQ(base.what(), "'x' ...");
  EXPECT_EQ(quoting.QuotedText(), "x");
  // Built without the two numbers, the error yields no value, not an empty string.
  EXPECT_EQ(numeric::EConvertError("long").QuotedText(), std::nullopt);
}

}  // namespace
