// The lines whose digits depend on the arctangent's last bit
// (tests/support/arctangent_lines.h), through each way the library computes
// a line: the procedure alone, the command with its fast path, and a run of
// commands.
#include <gtest/gtest.h>

#include <string>

#include "diedre/command.h"
#include "numeric/number_to_text.h"
#include "support/arctangent_lines.h"

namespace {

class ArctangentLines : public ::testing::TestWithParam<test_lines::ArctangentLine> {};

TEST_P(ArctangentLines, EveryWayShowsTheCorrectlyRoundedDigits) {
  const test_lines::ArctangentLine& line = GetParam();
  diedre::CoordinateTexts texts;
  for (std::size_t k = 0; k < texts.size(); ++k) texts[k] = line.values[k];
  EXPECT_EQ(numeric::NumberToText(diedre::plain::ComputeAngle(texts, '.'), '.'), line.angle)
      << "the procedure";
  EXPECT_EQ(diedre::ComputeAngleText(texts, '.'), line.angle) << "the command";
  diedre::CommandRun run;
  EXPECT_EQ(numeric::NumberToText(run.ComputeAngle(texts, '.'), '.'), line.angle) << "a run";
}

INSTANTIATE_TEST_SUITE_P(Digits, ArctangentLines, ::testing::ValuesIn(test_lines::kArctangentLines),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
