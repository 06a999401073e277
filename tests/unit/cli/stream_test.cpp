// RunBatch through real pipes: however the input arrives in pieces, each
// line gives the very line ProcessLine gives, in order; and the longest line
// kept, with either ending, against one byte more.
#include "cli/stream.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cli/batch.h"
#include "support/printable.h"

namespace diedre::cli {
namespace {

using cli_test::Escaped;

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
    std::string expected;
    std::string one;
    std::size_t failed = 0;
    for (const std::string& line : lines) {
      input += line + "\n";
      if (!ProcessLine(line, '.', one)) ++failed;
      expected += one + "\n";
    }
    // A last line without '\n' (an empty one would then be no line at all).
    if (round % 2 == 1 && !lines.back().empty()) input.pop_back();

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::uint64_t piece_seed = rng();
    std::thread writer([&input, piece_seed, fd = fds[1]] {
      std::mt19937_64 pieces(piece_seed);
      std::size_t at = 0;
      while (at < input.size()) {
        // Mostly small pieces, sometimes large ones.
        const std::size_t want = pieces() % 4 == 0 ? pieces() % 300'000 + 1 : pieces() % 97 + 1;
        const ssize_t n = ::write(fd, input.data() + at, std::min(want, input.size() - at));
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      ::close(fd);
    });
    const int out_fd = ::memfd_create("diedre-cli-out", 0);
    ASSERT_GE(out_fd, 0);
    BatchResult result;
    {
      Output out(out_fd);
      result = RunBatch(fds[0], out, '.');
      EXPECT_TRUE(out.Flush());
    }
    writer.join();
    ::close(fds[0]);

    std::string got(static_cast<std::size_t>(::lseek(out_fd, 0, SEEK_END)), '\0');
    EXPECT_EQ(::pread(out_fd, got.data(), got.size(), 0), static_cast<ssize_t>(got.size()));
    ::close(out_fd);
    EXPECT_EQ(result.status, IoStatus::kOk);
    EXPECT_EQ(result.lines, lines.size());
    EXPECT_EQ(result.failed_lines, failed);
    if (got != expected) {
      std::size_t at = 0;
      while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
      ADD_FAILURE() << "round " << round << ": first difference at byte " << at << "\ngot "
                    << Escaped(got.substr(at > 40 ? at - 40 : 0, 100)) << "\nwanted "
                    << Escaped(expected.substr(at > 40 ? at - 40 : 0, 100));
    }
  }
}

struct Ran {
  BatchResult result;
  std::string out;
};

// RunBatch with `input` written into a pipe whole: the reader gets it in
// pieces of the pipe's size, so a long line crosses many reads.
Ran RunThroughPipe(const std::string& input, unsigned threads) {
  int in[2];
  EXPECT_EQ(::pipe(in), 0);
  std::thread writer([&input, fd = in[1]] {
    std::size_t at = 0;
    while (at < input.size()) {
      const ssize_t n = ::write(fd, input.data() + at, input.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
  const int out_fd = ::memfd_create("diedre-cli-out", 0);
  EXPECT_GE(out_fd, 0);
  Ran ran;
  {
    Output out(out_fd);
    ran.result = RunBatch(in[0], out, '.', threads);
    EXPECT_TRUE(out.Flush());
  }
  writer.join();
  ::close(in[0]);
  ran.out.resize(static_cast<std::size_t>(::lseek(out_fd, 0, SEEK_END)));
  EXPECT_EQ(::pread(out_fd, ran.out.data(), ran.out.size(), 0),
            static_cast<ssize_t>(ran.out.size()));
  ::close(out_fd);
  return ran;
}

const std::string kRight = "1;0;0;0;0;1;0;1;0;0;0;0";  // 90 degrees
const std::string kTooLong = "Ligne trop longue : plus de 16777216 octets.\n";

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

class LineLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LineLimitTest, LongestLineKeptOneByteMoreRefused) {
  const LimitCase& c = GetParam();
  const std::string input = c.input();
  for (const unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(std::to_string(threads) + " thread(s)");
    const Ran ran = RunThroughPipe(input, threads);
    EXPECT_EQ(ran.result.status, IoStatus::kOk);
    EXPECT_EQ(ran.out, c.expected) << "got " << Escaped(ran.out) << "\nwanted "
                                   << Escaped(c.expected);
    EXPECT_EQ(ran.result.failed_lines, c.failed);
  }
}

const std::size_t kMax = 16'777'216;  // kMaxLineBytes, written out

INSTANTIATE_TEST_SUITE_P(
    Lines, LineLimitTest,
    ::testing::Values(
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
