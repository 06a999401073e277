// RunBatch against ProcessLine: however the input arrives in pieces, each
// line gives the very line ProcessLine gives, in order.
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
#include "printable.h"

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

}  // namespace
}  // namespace diedre::cli
