// Pasted texts of a million characters and more: the conversion accepts or
// rejects them as it does short ones, a rejected one gets the long-message
// error, and nothing copies the text (which is what would make a long text
// slow: the scan itself is one pass). Timings are in bench/long_inputs/run.sh.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "diedre/command.h"
#include "hardening_support.h"
#include "numeric/errors.h"
#include "numeric/text_to_number.h"
#include "support/messages.h"

namespace {

// head, then n copies of fill, then tail (built by appending, which also
// keeps GCC's -Wrestrict quiet about concatenated temporaries).
std::string Text(std::string_view head, std::size_t n, char fill, std::string_view tail) {
  std::string s;
  s.reserve(head.size() + n + tail.size());
  s.append(head);
  s.append(n, fill);
  s.append(tail);
  return s;
}

using hardening::Allocations;
using hardening::CountAllocations;

const std::string& kLong = test_messages::kFormatTooLong;

// No allocation that could hold a copy of a long text: the fixed message and
// the exception's own copy of it are all that may be allocated.
constexpr std::size_t kNoCopy = 1024;

std::string Repeat(std::string_view unit, std::size_t times) {
  std::string s;
  s.reserve(unit.size() * times);
  for (std::size_t i = 0; i < times; ++i) s.append(unit);
  return s;
}

struct LongTextRow {
  const char* name;
  std::function<std::string(std::size_t)> make;  // a text of about n bytes
  bool accepted;
  long double value;  // when accepted
};

const LongTextRow kLongTextRows[] = {
    {"Letters", [](std::size_t n) { return Text("", n, 'x', ""); }, false, 0},
    {"TwoByteLetters", [](std::size_t n) { return Repeat("é", n / 2); }, false, 0},
    {"SpacesOnly", [](std::size_t n) { return Text("", n, ' ', ""); }, false, 0},
    {"DigitsThenALetter", [](std::size_t n) { return Text("", n - 1, '7', "x"); }, false, 0},
    // Accumulated as a whole number, the digits leave the extended range.
    {"DigitsBeyondExtendedRange", [](std::size_t n) { return Text("1", n - 1, '0', ""); },
     false, 0},
    {"LeadingSpaces", [](std::size_t n) { return Text("", n - 2, ' ', "12"); }, true, 12.0L},
    {"TrailingSpaces", [](std::size_t n) { return Text("12", n - 2, ' ', ""); }, true, 12.0L},
    {"LeadingZeros", [](std::size_t n) { return Text("", n - 2, '0', "12"); }, true, 12.0L},
    {"SignedLeadingZeros", [](std::size_t n) { return Text("-", n - 3, '0', "12"); }, true,
     -12.0L},
    // 5 divided by 10^(n - 2): far below the range, it becomes 0.
    {"FractionZeros", [](std::size_t n) { return Text("0.", n - 3, '0', "5"); }, true,
     0.0L},
    // Zeros keep the exponent's value below 500, so every one of them is taken.
    {"ExponentLeadingZeros", [](std::size_t n) { return Text("1e", n - 3, '0', "5"); },
     true, 1e5L},
};

struct LongTextCase {
  const LongTextRow* row;
  std::size_t size;
};

void PrintTo(const LongTextCase& c, std::ostream* os) { *os << c.row->name << ", " << c.size; }

std::vector<LongTextCase> LongTextCases() {
  std::vector<LongTextCase> cases;
  for (const LongTextRow& row : kLongTextRows) {
    for (std::size_t size : {std::size_t{1'000'000}, std::size_t{10'000'000}}) {
      cases.push_back({&row, size});
    }
  }
  return cases;
}

bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

class LongText : public testing::TestWithParam<LongTextCase> {};

TEST_P(LongText, ConvertsWithoutCopyingTheText) {
  const LongTextRow& row = *GetParam().row;
  const std::string text = row.make(GetParam().size);
  const char separator = '.';

  numeric::ParsedNumber parsed;
  const Allocations scan = CountAllocations([&] { parsed = numeric::ParseNumber(text, separator); });
  EXPECT_EQ(scan.calls, 0U) << "the scan and the computation allocate nothing";
  EXPECT_EQ(parsed.rejection == numeric::Rejection::kNone, row.accepted);

  long double value = 0.0L;
  std::string message;
  const Allocations convert = CountAllocations([&] {
    try {
      value = numeric::TextToNumber(text, separator).native();
    } catch (const numeric::EConvertError& e) {
      message = e.Message();
    }
  });
  if (row.accepted) {
    EXPECT_TRUE(message.empty()) << message.substr(0, 100);
    EXPECT_TRUE(SameBits(value, row.value)) << value;
    EXPECT_EQ(convert.calls, 0U);
  } else {
    EXPECT_EQ(message, kLong);
    EXPECT_LT(convert.largest, kNoCopy) << "a " << convert.largest << "-byte allocation";
    EXPECT_LT(convert.bytes, 4 * kNoCopy);
  }
}

INSTANTIATE_TEST_SUITE_P(PastedTexts, LongText, testing::ValuesIn(LongTextCases()),
                         [](const testing::TestParamInfo<LongTextCase>& p) {
                           return std::string(p.param.row->name) + "_" +
                                  std::to_string(p.param.size);
                         });

// The limit counts code points, not bytes: 4054 characters are quoted whole,
// 4055 get the long-message text, however many bytes each character takes.
struct QuotingLimitCase {
  const char* name;
  std::string_view character;
  std::size_t count;
  bool quoted;
};

const QuotingLimitCase kQuotingLimitCases[] = {
    {"Ascii4054", "x", 4054, true},       {"Ascii4055", "x", 4055, false},
    {"TwoBytes4054", "é", 4054, true},    {"TwoBytes4055", "é", 4055, false},
    {"ThreeBytes4054", "€", 4054, true},  {"ThreeBytes4055", "€", 4055, false},
    {"FourBytes4054", "𝄞", 4054, true},  {"FourBytes4055", "𝄞", 4055, false},
};

void PrintTo(const QuotingLimitCase& c, std::ostream* os) { *os << c.name; }

class QuotingLimit : public testing::TestWithParam<QuotingLimitCase> {};

TEST_P(QuotingLimit, QuotesWholeOrGivesTheLongMessage) {
  const QuotingLimitCase& c = GetParam();
  const std::string text = Repeat(c.character, c.count);
  try {
    numeric::TextToNumber(text, '.');
    FAIL() << "accepted";
  } catch (const numeric::EConvertError& e) {
    if (c.quoted) {
      EXPECT_EQ(e.Message(), test_messages::NotAFloat(text));
    } else {
      EXPECT_EQ(e.Message(), kLong);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(CodePoints, QuotingLimit, testing::ValuesIn(kQuotingLimitCases),
                         [](const testing::TestParamInfo<QuotingLimitCase>& p) {
                           return std::string(p.param.name);
                         });

// Twelve boxes of two million characters each.
hardening::Boxes PaddedStartupBoxes(std::size_t padding) {
  hardening::Boxes boxes = hardening::StartupBoxes();
  for (auto& b : boxes) b = Text(Text("", padding, ' ', b), padding, ' ', "");
  return boxes;
}

TEST(LongCommand, TwelvePaddedBoxesGiveTheStartupAngle) {
  const hardening::Boxes boxes = PaddedStartupBoxes(1'000'000);
  std::string text;
  const Allocations a =
      CountAllocations([&] { text = diedre::ComputeAngleText(hardening::Views(boxes), '.'); });
  EXPECT_EQ(text, hardening::kStartupAngleText);
  EXPECT_GE(a.calls, 1U) << "the result's own allocation is counted";
  EXPECT_LT(a.largest, kNoCopy);
}

TEST(LongCommand, ARejectedLastBoxGivesTheLongMessage) {
  hardening::Boxes boxes = PaddedStartupBoxes(1'000'000);
  boxes[diedre::kZs] = Text(Text("", 1'000'000, ' ', "1O"), 1'000'000, ' ', "");
  std::string message;
  const Allocations a = CountAllocations([&] {
    try {
      diedre::ComputeAngleText(hardening::Views(boxes), '.');
    } catch (const numeric::EError& e) {
      message = e.Message();
    }
  });
  EXPECT_EQ(message, kLong);
  EXPECT_LT(a.largest, kNoCopy);
}

}  // namespace
