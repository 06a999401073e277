// The model's own character count, on literal texts: the sweeps take the
// long-message limit from it, so it is checked here against counts worked
// out by hand rather than against the core.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "model.h"

namespace {

// The text is a view built from a literal, so it ends at the first NUL byte; a row with an
// embedded NUL would need an explicit length. The name becomes part of the test's name, so it must
// be unique and keep to letters, digits and underscores.
struct CountRow {
  const char* name;
  std::string_view text;
  std::size_t characters;
};

// Some literals are split, as in "\x80" "7", because a hex escape takes in every hex digit that
// follows it. The mixed row adds up as 1 for C3 A9, 1 for the stray 80, 1 for E2 82 AC, 3 for the
// surrogate ED A0 80 and 1 for the 7, which makes 7.
const CountRow kCountRows[] = {
    {"empty", "", 0},
    {"ascii", "12,5e-3", 7},
    {"two_byte_e_acute", "\xC3\xA9", 1},
    {"three_byte_euro", "\xE2\x82\xAC", 1},
    {"four_byte_top_of_range", "\xF4\x8F\xBF\xBF", 1},
    {"four_byte_first", "\xF0\x90\x80\x80", 1},
    {"lowest_three_byte", "\xE0\xA0\x80", 1},
    {"last_before_surrogates", "\xED\x9F\xBF", 1},
    {"first_after_surrogates", "\xEE\x80\x80", 1},
    {"stray_continuation", "7\x80" "7", 3},
    {"stray_continuations_run", "\x80\xBF\x80", 3},
    {"lone_lead_two_byte", "\xC3" "7", 2},
    {"lone_lead_at_end", "7\xE2", 2},
    {"truncated_three_byte", "\xE2\x82", 2},
    {"truncated_four_byte", "\xF0\x90\x80" "7", 4},
    {"broken_third_byte", "\xE2\x82" "7", 3},
    {"overlong_c0", "\xC0\x80", 2},
    {"overlong_c1", "\xC1\xBF", 2},
    {"overlong_e0", "\xE0\x9F\xBF", 3},
    {"overlong_f0", "\xF0\x8F\xBF\xBF", 4},
    {"surrogate_low", "\xED\xA0\x80", 3},
    {"surrogate_high", "\xED\xBF\xBF", 3},
    {"above_10ffff", "\xF4\x90\x80\x80", 4},
    {"f5_with_continuations", "\xF5\x80\x80\x80", 4},
    {"f7_with_continuations", "\xF7\xBF\xBF\xBF", 4},
    {"ff_fe", "\xFF\xFE", 2},
    {"mixed", "\xC3\xA9\x80\xE2\x82\xAC\xED\xA0\x80" "7", 7},
};

class ModelCharacterCount : public ::testing::TestWithParam<CountRow> {};

TEST_P(ModelCharacterCount, CountsEachWellFormedSequenceAsOneAndEveryOtherByteAlone) {
  const CountRow& row = GetParam();
  EXPECT_EQ(reference::CharacterCount(row.text), row.characters);
}

INSTANTIATE_TEST_SUITE_P(Texts, ModelCharacterCount, ::testing::ValuesIn(kCountRows),
                         [](const ::testing::TestParamInfo<CountRow>& row) {
                           return std::string(row.param.name);
                         });

// The long message starts where the count reaches 4055, whatever the bytes.
TEST(ModelConvertMessage, LongMessageFromTheCountOf4055) {
  const std::string long_text =
      "R\xC3\xA9sultat de Format sup\xC3\xA9rieur \xC3\xA0 4096 caract\xC3\xA8res";
  // 4053 sevens and one stray continuation byte count as 4054, the last count that is still
  // quoted.
  const std::string quoted_4054 = std::string(4053, '7') + "\x80";
  EXPECT_EQ(reference::ConvertMessage(quoted_4054),
            "'" + quoted_4054 + "' n'est pas une valeur flottante correcte");
  // ED A0 is a cut-short sequence, so its two bytes count separately and bring the total to 4056.
  EXPECT_EQ(reference::ConvertMessage(quoted_4054 + "\xED\xA0"), long_text);
  // 4054 characters in 8108 bytes: still quoted.
  std::string two_byte;
  for (int i = 0; i < 4054; ++i) two_byte += "\xC3\xA9";
  EXPECT_NE(reference::ConvertMessage(two_byte), long_text);
  // F5 starts no sequence and counts as one, which lands exactly on 4055.
  EXPECT_EQ(reference::ConvertMessage(two_byte + "\xF5"), long_text);
}

}  // namespace
