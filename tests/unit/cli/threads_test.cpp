// RunBatch with worker threads: the very bytes of one thread, in the order of
// the input, however the input comes; and the end of the work on an error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <random>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "cli/case_line.h"
#include "cli/batch_stream.h"
#include "support/printable.h"
#include "test_streams.h"

namespace diedre::cli {
namespace {

using cli_test::Escaped;
using cli_test::ExpectSameText;
using cli_test::Pipe;
using cli_test::Ran;
using cli_test::RunOnFile;
using cli_test::RunThroughPipe;
using cli_test::ScratchFile;

// A coordinate text of some kind: an integer, a decimal fraction of up to
// fifteen digits, a number with an exponent (now and then large enough to
// overflow), or, rarely, a text that is not a number.
std::string RandomField(std::mt19937_64& rng) {
  std::string s = rng() % 3 == 0 ? "-" : "";
  const auto kind = rng() % 200;
  if (kind < 60) {
    s += std::to_string(rng() % 1000);
  } else if (kind < 140) {
    s += std::to_string(rng() % 1000) + "." + std::to_string(rng() % 1'000'000'000'000'000);
  } else if (kind < 196) {
    s += std::to_string(rng() % 100) + "." + std::to_string(rng() % 100'000) + "e" +
         std::to_string(static_cast<int>(rng() % 21) - 10);
  } else if (kind < 198) {
    s += "3.5e" + std::to_string(rng() % 10 + 30);
  } else {
    s += rng() % 2 == 0 ? "1,5" : "x";
  }
  return s;
}

// Cases with random coordinates, so that the arithmetic itself is compared,
// and among them lines of the wrong shape.
std::string MakeInput(std::uint64_t seed, std::size_t count) {
  std::mt19937_64 rng(seed);
  std::string input;
  for (std::size_t i = 0; i < count; ++i) {
    switch (rng() % 16) {
      case 0: input += "\n"; break;
      case 1: input += "1;2;3\r\n"; break;
      case 2: input += "-50;22;-31;18;-38;-4;-50;22;-31;26;-44;-37\n"; break;
      default: {
        std::string line;
        for (int f = 0; f < 12; ++f) line += (f == 0 ? "" : ";") + RandomField(rng);
        input += line + (rng() % 4 == 0 ? "\r\n" : "\n");
      }
    }
  }
  return input;
}

TEST(ThreadedBatchTest, SameBytesAsOneThread) {
  const std::string input = MakeInput(20261222, 40'000);
  std::size_t failed = 0;
  const std::string expected = cli_test::ExpectedAnswers(input, failed);
  ASSERT_GT(failed, 0u);
  ASSERT_LT(failed, std::size_t{40'000} / 2);  // mostly angles, so the arithmetic is compared

  const Ran one = RunOnFile(input, 1);
  EXPECT_EQ(one.result.status, IoStatus::kOk);
  ExpectSameText(one.out, expected, "one thread");
  for (const unsigned threads : {2u, 4u, 7u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const Ran many = RunOnFile(input, threads);
    EXPECT_EQ(many.result.status, IoStatus::kOk);
    EXPECT_EQ(many.result.lines, 40'000u);
    EXPECT_EQ(many.result.failed_lines, failed);
    ExpectSameText(many.out, one.out, std::to_string(threads) + " threads");
  }
}

TEST(ThreadedBatchTest, SlowPiecewiseInputKeepsTheOrder) {
  // Pieces of any size, with pauses that leave the pipe empty, so that the
  // reader hands in small batches and writes out what is done; lines beyond
  // the limit among them, and a last line without '\n'.
  std::string input = MakeInput(7, 3000);
  const std::string too_long(kMaxLineBytes + 1, ' ');
  input.insert(input.find('\n', input.size() / 3) + 1, too_long + "\n");
  input += too_long + "\r\n" + "1;0;0;0;0;1;0;1;0;0;0;0";
  std::size_t failed = 0;
  const std::string expected = cli_test::ExpectedAnswers(input, failed);

  std::mt19937_64 pieces(99);
  const Ran ran = RunThroughPipe(input, 4, [&pieces](std::size_t) -> std::size_t {
    if (pieces() % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
    return pieces() % 8 == 0 ? pieces() % 100'000 + 1 : pieces() % 2000 + 1;
  });
  EXPECT_EQ(ran.result.status, IoStatus::kOk);
  EXPECT_EQ(ran.result.failed_lines, failed);
  ExpectSameText(ran.out, expected, "4 threads");
}

TEST(ThreadedBatchTest, AnswersWhileTheInputWaits) {
  // The second line is written only once the first one's answer is out: a
  // batch that waited for more input, or for other lines, would never end.
  const Pipe in = cli_test::MakePipe();
  const Pipe out_pipe = cli_test::MakePipe();
  std::string answered;
  std::thread user([&answered, in_fd = in.write, out_fd = out_pipe.read] {
    const std::string lines[] = {"1;0;0;0;0;1;0;1;0;0;0;0\n", "1;0;0;0;0;1;1;1;0;0;0;0\n"};
    for (const std::string& line : lines) {
      if (!cli_test::WriteAll(in_fd, line)) break;
      // Wait for the answer's '\n'; a minute without one is a failure, not a hang.
      const std::size_t before = answered.size();
      while (answered.find('\n', before) == std::string::npos &&
             cli_test::ReadSomeWithin(out_fd, 60'000, answered)) {
      }
      if (answered.find('\n', before) == std::string::npos) break;
    }
    cli_test::Close(in_fd);
  });
  BatchResult result;
  {
    Output out(out_pipe.write);
    result = RunBatch(in.read, out, '.', 4);
    EXPECT_TRUE(out.Flush());
  }
  user.join();
  cli_test::Close(in.read);
  cli_test::Close(out_pipe.read);
  cli_test::Close(out_pipe.write);
  EXPECT_EQ(result.status, IoStatus::kOk);
  EXPECT_EQ(result.lines, 2u);
  EXPECT_EQ(answered, "90\n135\n") << Escaped(answered);
}

TEST(ThreadedBatchTest, WriteErrorStopsTheWork) {
  const cli_test::FullDevice full = cli_test::OpenFullDevice();
  if (!full.ok) GTEST_SKIP() << "no full device";
  const std::string input = MakeInput(3, 50'000);
  ScratchFile in_file;
  ASSERT_TRUE(cli_test::WriteAll(in_file.handle(), input));
  in_file.Rewind();
  BatchResult result;
  {
    Output out(full.handle);
    result = RunBatch(in_file.handle(), out, '.', 4);
    EXPECT_FALSE(out.Flush());
  }
  cli_test::Close(full.handle);
  EXPECT_EQ(result.status, IoStatus::kWriteError);
  EXPECT_EQ(result.error_number, full.disk_full_error);
  EXPECT_LT(result.lines, 50'000u) << "the reading went on after the output failed";
}

TEST(ThreadCountTest, OnePerProcessorFromOneToEight) {
  const std::pair<unsigned, unsigned> rows[] = {{0, 1}, {1, 1}, {2, 2}, {7, 7},
                                                {8, 8}, {9, 8}, {15, 8}, {1024, 8}};
  for (const auto& [processors, threads] : rows) {
    EXPECT_EQ(ThreadCountFor(processors), threads) << processors << " processors";
  }
}

TEST(ThreadCountTest, DefaultFollowsTheProcessorsOnline) {
  const unsigned online = cli_test::ProcessorsOnline();
  if (online == 0) GTEST_SKIP() << "the system does not tell its processors";
  EXPECT_EQ(DefaultThreadCount(), std::min(online, 8u));
}

}  // namespace
}  // namespace diedre::cli
