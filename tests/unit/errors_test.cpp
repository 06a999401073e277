#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "numeric/errors.h"
#include "numeric/separator.h"
#include "support.h"

namespace {

struct DisplayCase {
  const char* name;
  std::string message;
  std::string shown;
};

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
  EXPECT_EQ(numeric::EOverflow().Message(), "Débordement flottant");
  EXPECT_EQ(numeric::EInvalidOp().Message(), "Opération flottante incorrecte");
  EXPECT_EQ(numeric::EZeroDivide().Message(), "Division flottante par zéro");
  const numeric::EError& base = numeric::EConvertError("x");
  EXPECT_STREQ(base.what(), "x");
}

struct SeparatorCase {
  const char* name;
  const char* setting;
  char separator;
};

const SeparatorCase kSeparatorCases[] = {
    {"point", ".", '.'},
    {"comma", ",", ','},
    {"any_one_character", "x", 'x'},
    {"empty_setting", "", '.'},
    {"unreadable_setting", nullptr, '.'},
    {"two_characters", ",,", '.'},
    {"arabic_decimal_separator_two_bytes", "\xD9\xAB", '.'},
    {"lone_high_byte", "\xB7", '.'},
};

class SeparatorRule : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(SeparatorRule, OneCharacterSettingElsePoint) {
  EXPECT_EQ(numeric::SeparatorFromSetting(GetParam().setting), GetParam().separator);
}

INSTANTIATE_TEST_SUITE_P(Rows, SeparatorRule, ::testing::ValuesIn(kSeparatorCases), testing_support::RowName());

#ifndef _WIN32  // POSIX locales named by LC_ALL and LC_NUMERIC; Windows reads its regional settings
// Reads the locale named by the environment, as the program's edges do.
class UserSeparator : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("LC_ALL");
    unsetenv("LC_NUMERIC");
    std::setlocale(LC_ALL, "C");
  }
  static bool Available(const char* name) {
    const bool ok = std::setlocale(LC_ALL, name) != nullptr;
    std::setlocale(LC_ALL, "C");
    return ok;
  }
};

TEST_F(UserSeparator, FollowsLcAllThenLcNumeric) {
  if (!Available("fr_FR.UTF-8") || !Available("en_US.UTF-8")) {
    GTEST_SKIP() << "fr_FR.UTF-8 or en_US.UTF-8 not installed (package locales-all)";
  }
  unsetenv("LC_ALL");
  setenv("LC_NUMERIC", "fr_FR.UTF-8", 1);
  EXPECT_EQ(numeric::ReadUserSeparator(), ',');
  setenv("LC_ALL", "en_US.UTF-8", 1);  // LC_ALL wins over LC_NUMERIC
  EXPECT_EQ(numeric::ReadUserSeparator(), '.');
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(numeric::ReadUserSeparator(), '.');
}

TEST_F(UserSeparator, UnknownLocaleGivesPoint) {
  setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
  EXPECT_EQ(numeric::ReadUserSeparator(), '.');
}
#endif

}  // namespace
