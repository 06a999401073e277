// RunBatch through the streams of test_streams.h: the same on every system.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <thread>

#include "cli/case_line.h"
#include "support/printable.h"
#include "test_streams.h"

namespace cli_test {

bool WriteAll(Handle h, const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const long n = WriteSome(h, text.data() + at, text.size() - at);
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

Ran RunOnFile(const std::string& input, unsigned threads) {
  ScratchFile in_file;
  ScratchFile out_file;
  EXPECT_TRUE(WriteAll(in_file.handle(), input));
  in_file.Rewind();
  Ran ran;
  {
    diedre::cli::Output out(out_file.handle());
    ran.result = diedre::cli::RunBatch(in_file.handle(), out, '.', threads);
    EXPECT_TRUE(out.Flush());
  }
  ran.out = out_file.Contents();
  return ran;
}

Ran RunThroughPipe(const std::string& input, unsigned threads, NextPiece next_piece) {
  const Pipe pipe = MakePipe();
  std::thread writer([&input, &next_piece, fd = pipe.write] {
    std::size_t at = 0;
    while (at < input.size()) {
      const std::size_t left = input.size() - at;
      const std::size_t want = next_piece ? std::clamp<std::size_t>(next_piece(left), 1, left) : left;
      const long n = WriteSome(fd, input.data() + at, want);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    Close(fd);
  });
  ScratchFile out_file;
  Ran ran;
  {
    diedre::cli::Output out(out_file.handle());
    ran.result = diedre::cli::RunBatch(pipe.read, out, '.', threads);
    EXPECT_TRUE(out.Flush());
  }
  writer.join();
  Close(pipe.read);
  ran.out = out_file.Contents();
  return ran;
}

std::string ExpectedAnswers(const std::string& input, std::size_t& failed) {
  std::string expected;
  std::string one;
  failed = 0;
  std::size_t begin = 0;
  while (begin < input.size()) {
    std::size_t end = input.find('\n', begin);
    if (end == std::string::npos) end = input.size();
    if (!diedre::cli::ProcessLine(std::string_view(input).substr(begin, end - begin), '.', one)) {
      ++failed;
    }
    expected += one + "\n";
    begin = end + 1;
  }
  return expected;
}

void ExpectSameText(const std::string& got, const std::string& wanted, const std::string& what) {
  if (got == wanted) return;
  std::size_t at = 0;
  while (at < got.size() && at < wanted.size() && got[at] == wanted[at]) ++at;
  ADD_FAILURE() << what << ": first difference at byte " << at << " of " << got.size() << "\ngot "
                << Escaped(got.substr(at > 40 ? at - 40 : 0, 100)) << "\nwanted "
                << Escaped(wanted.substr(at > 40 ? at - 40 : 0, 100));
}

}  // namespace cli_test
