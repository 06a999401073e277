#include <gtest/gtest.h>

#include <string>

#include "numeric/text_to_number.h"
#include "numeric/utf8.h"
#include "support.h"
#include "support/messages.h"

namespace {

// Each row: a text, the characters it counts, and the length of the sequence
// its first byte starts (0 for none).
struct CountCase {
  const char* name;
  std::string text;
  std::size_t characters;
  std::size_t first_length;
};

const CountCase kCountCases[] = {
    {"empty", "", 0, 0},
    {"ascii", "12,5", 4, 1},
    {"nul_is_a_character", std::string("a\0b", 3), 3, 1},
    {"two_bytes", "\xC3\xA9", 1, 2},
    {"three_bytes", "\xE2\x82\xAC", 1, 3},
    {"four_bytes", "\xF0\x9F\x98\x80", 1, 4},
    {"largest_code_point", "\xF4\x8F\xBF\xBF", 1, 4},
    {"last_before_surrogates", "\xED\x9F\xBF", 1, 3},
    {"first_after_surrogates", "\xEE\x80\x80", 1, 3},
    {"smallest_three_byte", "\xE0\xA0\x80", 1, 3},
    {"smallest_four_byte", "\xF0\x90\x80\x80", 1, 4},
    {"stray_continuation", "\x80", 1, 0},
    {"continuations_alone", "\x80\xBF\xA9", 3, 0},
    {"lead_c0_overlong", "\xC0\xAF", 2, 0},
    {"lead_c1_overlong", "\xC1\xBF", 2, 0},
    {"overlong_three_byte", "\xE0\x80\xAF", 3, 0},
    {"overlong_four_byte", "\xF0\x80\x80\xAF", 4, 0},
    {"surrogate_low_end", "\xED\xA0\x80", 3, 0},
    {"surrogate_high_end", "\xED\xBF\xBF", 3, 0},
    {"above_10ffff", "\xF4\x90\x80\x80", 4, 0},
    {"lead_f5", "\xF5\x80\x80\x80", 4, 0},
    {"lead_f6", "\xF6\x80\x80\x80", 4, 0},
    {"lead_f7", "\xF7\x80\x80\x80", 4, 0},
    {"lead_f8", "\xF8\x88\x80\x80\x80", 5, 0},
    {"lead_ff", "\xFF", 1, 0},
    {"truncated_two_byte_at_end", "a\xC3", 2, 1},
    {"truncated_three_byte", "\xE2\x82", 2, 0},
    {"truncated_four_byte_then_ascii", "\xF0\x9F\x98" "7", 4, 0},
    {"lead_then_lead", "\xC3\xC3\xA9", 2, 0},
    {"mixed", "\xC3\xA9\x80" "7\xE2\x82\xAC", 4, 2},
};

class Utf8Count : public ::testing::TestWithParam<CountCase> {};

TEST_P(Utf8Count, CountsEachWellFormedSequenceAndEachOtherByteAsOne) {
  const CountCase& c = GetParam();
  EXPECT_EQ(numeric::utf8::CountCharacters(c.text), c.characters);
  if (!c.text.empty()) {
    EXPECT_EQ(numeric::utf8::SequenceLength(c.text, 0), c.first_length);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, Utf8Count, ::testing::ValuesIn(kCountCases),
                         testing_support::RowName());

// The 4096-character room of the conversion error counts by the same rule: a
// rejected text of 4054 characters is quoted, one of 4055 is not, whatever
// bytes make the characters.
struct LimitCase {
  const char* name;
  std::string unit;  // one character by the rule
};

const LimitCase kLimitCases[] = {
    {"ascii", "x"},
    {"two_bytes", "\xC3\xA9"},
    {"stray_continuation", "\x80"},
    {"lead_f5", "\xF5"},
    {"overlong_lead", "\xC0"},
};

class ConvertMessageLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ConvertMessageLimit, QuotesUpTo4054CharactersOnly) {
  std::string text;
  for (int i = 0; i < 4054; ++i) text += GetParam().unit;
  EXPECT_EQ(numeric::ConvertErrorMessage(text), test_messages::NotAFloat(text));
  text += GetParam().unit;
  EXPECT_EQ(numeric::ConvertErrorMessage(text), test_messages::kFormatTooLong);
}

INSTANTIATE_TEST_SUITE_P(Rows, ConvertMessageLimit, ::testing::ValuesIn(kLimitCases),
                         testing_support::RowName());

}  // namespace
