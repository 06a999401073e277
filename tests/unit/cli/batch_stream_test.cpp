// RunBatch through real pipes: however the input arrives in pieces, each
// line gives the very line ProcessLine gives, in order; and the longest line
// kept, with either ending, against one byte more.
#include "cli/batch_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "cli/case_line.h"
#include "support/messages.h"
#include "support/printable.h"
#include "test_streams.h"

namespace diedre::cli {
namespace {

using cli_test::Escaped;
using cli_test::ExpectSameText;
using cli_test::Ran;
using cli_test::RunThroughPipe;

// Lines of every kind: good, bad, CRLF, empty, binary, and long enough to
// make the reader move and grow its buffer.
std::vector<std::string> MakeLines(std::mt19937_64& rng, std::size_t count) {
  const std::string right = "1;0;0;0;0;1;0;1;0;0;0;0";
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < count; ++i) {
    switch (rng() % 8) {
      case 0: lines.push_back(right); break;
      case 1: lines.push_back(right + "\r"); break;
      case 2: lines.push_back(""); break;
      case 3: lines.push_back("1;2;x"); break;
      case 4: {  // random bytes other than '\n'
        std::string s(rng() % 40, '\0');
        for (char& c : s) {
          c = static_cast<char>(rng() % 256);
          if (c == '\n') c = ';';
        }
        lines.push_back(s);
        break;
      }
      case 5: lines.push_back(std::string(rng() % 700'000, ' ') + right); break;
      case 6: lines.push_back("-50;22;-31;18;-38;-4;-50;22;-31;26;-44;-37"); break;
      default: lines.push_back("20;50;100;90;100;80;50;150;110;70;30;" + std::to_string(rng() % 100));
    }
  }
  return lines;
}

TEST(RunBatchTest, PiecesOfAnySizeGiveTheLinesOfProcessLine) {
  // A fixed seed, so that every run checks the same pieces; DIEDRE_CLI_SEED
  // picks others.
  const char* chosen = std::getenv("DIEDRE_CLI_SEED");
  const std::uint64_t seed = chosen != nullptr ? std::strtoull(chosen, nullptr, 10) : 20261222;
  SCOPED_TRACE("seed " + std::to_string(seed) + " (DIEDRE_CLI_SEED)");
  std::mt19937_64 rng(seed);
  for (int round = 0; round < 4; ++round) {
    const std::vector<std::string> lines = MakeLines(rng, 400);
    std::string input;
    for (const std::string& line : lines) input += line + "\n";
    std::size_t failed = 0;
    const std::string expected = cli_test::ExpectedAnswers(input, failed);
    // A last line without '\n' (an empty one would then be no line at all).
    if (round % 2 == 1 && !lines.back().empty()) input.pop_back();

    std::mt19937_64 pieces(rng());
    const Ran ran = RunThroughPipe(input, 1, [&pieces](std::size_t) -> std::size_t {
      // Mostly small pieces, sometimes large ones.
      return pieces() % 4 == 0 ? pieces() % 300'000 + 1 : pieces() % 97 + 1;
    });
    EXPECT_EQ(ran.result.status, IoStatus::kOk);
    EXPECT_EQ(ran.result.lines, lines.size());
    EXPECT_EQ(ran.result.failed_lines, failed);
    ExpectSameText(ran.out, expected, "round " + std::to_string(round));
  }
}

const std::string kRight = "1;0;0;0;0;1;0;1;0;0;0;0";  // 90 degrees
const std::string kTooLong = test_messages::kLineTooLong + "\n";

// A right-angle case of exactly `bytes` bytes: leading spaces, then the case.
std::string RightAngleLine(std::size_t bytes) {
  std::string line(bytes - kRight.size(), ' ');
  line += kRight;
  return line;
}

struct LimitCase {
  const char* name;
  std::string (*input)();  // built when the test runs: the inputs are large
  std::string expected;
  std::size_t failed;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class RunBatchLinesTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(RunBatchLinesTest, OneOutputLinePerLine) {
  const LimitCase& c = GetParam();
  const std::string input = c.input();
  for (const unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(std::to_string(threads) + " thread(s)");
    // Written whole: the reader gets it in pieces of the pipe's size, so a
    // long line crosses many reads.
    const Ran ran = RunThroughPipe(input, threads);
    EXPECT_EQ(ran.result.status, IoStatus::kOk);
    EXPECT_EQ(ran.out, c.expected) << "got " << Escaped(ran.out) << "\nwanted "
                                   << Escaped(c.expected);
    EXPECT_EQ(ran.result.failed_lines, c.failed);
  }
}

const std::size_t kMax = 16'777'216;  // kMaxLineBytes, written out

INSTANTIATE_TEST_SUITE_P(
    Lines, RunBatchLinesTest,
    ::testing::Values(
        LimitCase{"CtrlZIsAnOrdinaryByte",
                  [] { return kRight + "\r\n\x1A;0\r\n\x1A\n" + kRight; },
                  "90\nLigne de 2 champs : 12 attendus.\nLigne de 1 champ : 12 attendus.\n90\n", 2},
        LimitCase{"LongestWithLf",
                  [] { return RightAngleLine(kMax) + "\n" + kRight + "\n"; },
                  "90\n90\n", 0},
        LimitCase{"LongestWithCrlf",
                  [] { return RightAngleLine(kMax) + "\r\n" + kRight + "\n"; },
                  "90\n90\n", 0},
        LimitCase{"LongestAtTheEnd",
                  [] { return kRight + "\n" + RightAngleLine(kMax); },
                  "90\n90\n", 0},
        LimitCase{"LongestWithCrAtTheEnd",
                  [] { return kRight + "\n" + RightAngleLine(kMax) + "\r"; },
                  "90\n90\n", 0},
        LimitCase{"OneMoreWithLf",
                  [] { return RightAngleLine(kMax + 1) + "\n" + kRight + "\n"; },
                  kTooLong + "90\n", 1},
        LimitCase{"OneMoreWithCrlf",
                  [] { return RightAngleLine(kMax + 1) + "\r\n" + kRight + "\n"; },
                  kTooLong + "90\n", 1},
        LimitCase{"OneMoreAtTheEnd",
                  [] { return kRight + "\n" + RightAngleLine(kMax + 1); },
                  "90\n" + kTooLong, 1},
        LimitCase{"FarBeyondBetweenCases",
                  [] { return kRight + "\n" + std::string(17'000'000, '1') + "\r\n" + kRight + "\n" +
                                std::string(17'000'000, '2'); },
                  "90\n" + kTooLong + "90\n" + kTooLong, 2}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace diedre::cli
