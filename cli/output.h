// diedre-cli's output: text gathered in a large buffer and written through
// the system's stream, every partial write resumed and every error kept.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "system/io.h"

namespace diedre::cli {

// After the first error nothing more is written.
class Output {
 public:
  explicit Output(io::Handle out, std::size_t capacity = std::size_t{1} << 16);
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
  // The system's error code, after an error.
  int error_number() const { return error_number_; }

 private:
  void WriteAll(const char* data, std::size_t size);

  io::Handle out_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  IoStatus status_ = IoStatus::kOk;
  int error_number_ = 0;
};

}  // namespace diedre::cli
