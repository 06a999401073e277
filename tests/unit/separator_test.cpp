// The one rule for the decimal separator: what may be one, and what a
// setting gives, for every program.
#include <gtest/gtest.h>

#include <string>

#include "numeric/separator.h"
#include "support.h"

namespace {

TEST(UsableSeparator, EveryByte) {
  // The visible ASCII characters, less the space, the digits, '+', '-', ';',
  // 'e' and 'E', written out.
  const std::string usable =
      "!\"#$%&'()*,./:<=>?@ABCDFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdfghijklmnopqrstuvwxyz{|}~";
  ASSERT_EQ(usable.size(), 94u - 10 - 5);
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    EXPECT_EQ(numeric::IsUsableSeparator(c), usable.find(c) != std::string::npos) << "byte 0x" << std::hex << b;
  }
}

struct SettingCase {
  const char* name;
  const char* setting;
  char separator;
  bool refused;
};

const SettingCase kSettingCases[] = {
    {"point", ".", '.', false},
    {"comma", ",", ',', false},
    {"any_usable_character", "x", 'x', false},
    {"empty_setting", "", '.', false},
    {"unreadable_setting", nullptr, '.', false},
    {"two_characters", ",,", '.', false},
    {"arabic_decimal_separator_two_bytes", "\xD9\xAB", '.', false},
    {"lone_high_byte", "\xB7", '.', false},
    // One character the batch cannot use: refused, never taken.
    {"field_separator", ";", '.', true},
    {"digit", "1", '.', true},
    {"plus", "+", '.', true},
    {"minus", "-", '.', true},
    {"exponent_lower", "e", '.', true},
    {"exponent_upper", "E", '.', true},
    {"space", " ", '.', true},
    {"tab", "\t", '.', true},
};

class SettingRule : public ::testing::TestWithParam<SettingCase> {};

TEST_P(SettingRule, OneUsableCharacterElsePoint) {
  const SettingCase& row = GetParam();
  const numeric::SettingSeparator got = numeric::SeparatorFromSetting(row.setting);
  EXPECT_EQ(got.separator, row.separator);
  EXPECT_EQ(got.refused, row.refused);
  if (row.refused) {
    EXPECT_EQ(got.refused_character, row.setting[0]);
  }
  // A setting of one character gives the same by its code.
  if (row.setting != nullptr && row.setting[0] != '\0' && row.setting[1] == '\0') {
    const numeric::SettingSeparator by_code =
        numeric::SeparatorFromCharacter(static_cast<unsigned char>(row.setting[0]));
    EXPECT_EQ(by_code.separator, got.separator);
    EXPECT_EQ(by_code.refused, got.refused);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, SettingRule, ::testing::ValuesIn(kSettingCases), testing_support::RowName());

TEST(SettingRule, CharacterCodesOutsideAsciiGivePoint) {
  // The page's and Windows' settings come as UTF-16 code units.
  for (const long code : {0L, -1L, 0x80L, 0xB7L, 0x66BL, 0x2396L, 0xFF0CL, 0x10FFFFL}) {
    const numeric::SettingSeparator got = numeric::SeparatorFromCharacter(code);
    EXPECT_EQ(got.separator, '.') << "code " << code;
    EXPECT_FALSE(got.refused) << "code " << code;
  }
  EXPECT_EQ(numeric::SeparatorFromCharacter(',').separator, ',');
}

}  // namespace
