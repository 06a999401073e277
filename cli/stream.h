// diedre-cli's streams: standard input read in large blocks, one output line
// per input line, output gathered in a large buffer and every write checked.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace diedre::cli {

// How an exchange with a file descriptor ended.
enum class IoStatus {
  kOk,
  kReadError,   // reading the input failed; `error_number` says why
  kBrokenPipe,  // the reader of the output went away (EPIPE)
  kWriteError,  // writing the output failed otherwise (a full disk...)
};

// Output gathered in a large buffer and written with write(2), every partial
// write resumed and every error kept. After the first error nothing more is
// written.
class Output {
 public:
  explicit Output(int fd, std::size_t capacity = std::size_t{1} << 16);
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // `text` then '\n'.
  void WriteLine(std::string_view text);
  // `text` as it is: lines already ended.
  void Write(std::string_view text);
  // Writes what is buffered. False after any error.
  bool Flush();
  bool HasPending() const { return used_ != 0; }
  IoStatus status() const { return status_; }
  int error_number() const { return error_number_; }

 private:
  void WriteAll(const char* data, std::size_t size);

  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  IoStatus status_ = IoStatus::kOk;
  int error_number_ = 0;
};

struct BatchResult {
  std::size_t lines = 0;
  std::size_t failed_lines = 0;
  IoStatus status = IoStatus::kOk;
  int error_number = 0;
};

// Reads cases from `in_fd` until its end, one per line, and writes one line to
// `out` for each, in the order of the input. Memory stays bounded by the
// longest line kept (at most kMaxLineBytes) whatever the length of the input.
// Stops at the first read or write error. Output is flushed whenever the input
// has nothing more ready, so that a case typed or piped in gets its answer at
// once; the caller flushes at the end.
//
// With `threads` above 1, that many worker threads compute batches of lines
// while this one reads and writes; a few batches at most are in flight, and
// the output is byte for byte the one of a single thread.
BatchResult RunBatch(int in_fd, Output& out, char separator, unsigned threads = 1);

// The worker threads used when none are asked for: one per processor, at
// most 8, at least 1.
unsigned DefaultThreadCount();

// A French description of an errno value for the messages on standard error.
std::string ErrorText(int error_number);

}  // namespace diedre::cli
