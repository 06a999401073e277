/*
 * Gathers text in one fixed buffer and hands it to the system when the next piece does not fit or
 * the caller flushes. Flush and oversized texts share one loop that resumes after partial writes.
 * The first error is kept and turns later writes into no-ops.
 */
#include "cli/output.h"

#include <cstring>

namespace diedre::cli {

Output::Output(io::Handle out, std::size_t capacity)
    : out_(out), buffer_(new char[capacity]), capacity_(capacity) {}

void Output::WriteAll(const char* data, std::size_t size) {
  while (size > 0 && status_ == IoStatus::kOk) {
    const io::Transfer t = io::Write(out_, data, size);
    if (t.status != IoStatus::kOk) {
      status_ = t.status;
      error_number_ = t.error;
      return;
    }
    data += t.bytes;
    size -= t.bytes;
  }
}

bool Output::Flush() {
  if (used_ != 0) {
    WriteAll(buffer_.get(), used_);
    // Emptied after a failed write too: the bytes are dropped, not tried again.
    used_ = 0;
  }
  return status_ == IoStatus::kOk;
}

void Output::WriteLine(std::string_view text) {
  if (status_ != IoStatus::kOk) return;
  // With 65530 of 65536 bytes used, a 4-byte text fits with its '\n'; a 6-byte one flushes first.
  if (used_ + text.size() + 1 > capacity_) {
    Flush();
    if (text.size() + 1 > capacity_) {  // a line longer than the buffer goes out directly
      WriteAll(text.data(), text.size());
      WriteAll("\n", 1);
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, text.data(), text.size());
  used_ += text.size();
  buffer_[used_++] = '\n';
}

void Output::Write(std::string_view text) {
  if (status_ != IoStatus::kOk) return;
  if (used_ + text.size() > capacity_) {
    Flush();
    if (text.size() > capacity_) {
      WriteAll(text.data(), text.size());
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, text.data(), text.size());
  used_ += text.size();
}

}  // namespace diedre::cli
