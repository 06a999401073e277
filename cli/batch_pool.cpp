#include "cli/batch_pool.h"

#include <bit>
#include <cstdint>

#include "cli/batch.h"
#include "cli/byte_bits.h"
#include "cli/stream.h"
#include "numeric/extended.h"

namespace diedre::cli {
namespace {

// Batches of lines, closed at whichever limit comes first.
constexpr std::size_t kBatchLines = 1024;
constexpr std::size_t kBatchBytes = std::size_t{1} << 18;

struct Cut {
  std::size_t bytes;
  std::size_t lines;
};

// The first lines of `lines` (each with its '\n'): as many as fit in
// `most_lines` lines (at least one) and, the first line apart, `most_bytes`
// bytes. The line ends are found 16 bytes at a time, each taken as one set
// bit, so that this thread spends little on each line.
Cut CutLines(std::string_view lines, std::size_t most_lines, std::size_t most_bytes) {
  const char* const p = lines.data();
  const std::size_t n = lines.size();
  Cut cut{0, 0};
  auto take = [&](std::uint64_t bits, std::size_t base) {
    for (; bits != 0; bits &= bits - 1) {
      const std::size_t end = base + static_cast<std::size_t>(std::countr_zero(bits)) + 1;
      if (cut.lines != 0 && end > most_bytes) return true;
      cut = {end, cut.lines + 1};
      if (cut.lines == most_lines) return true;
    }
    return false;
  };
  std::size_t base = 0;
  for (; base + 16 <= n; base += 16) {
    if (take(ByteBits16(p + base, '\n'), base)) return cut;
  }
  for (; base < n; ++base) {  // the last bytes
    if (p[base] == '\n' && take(1, base)) return cut;
  }
  return cut;
}

}  // namespace

BatchPool::BatchPool(Output& out, char separator, unsigned threads, BatchResult& result)
    : out_(out),
      separator_(separator),
      result_(result),
      too_long_text_(LineTooLongMessage()),
      max_batches_(std::size_t{2} * threads),
      max_bytes_(max_batches_ * kBatchBytes) {
  workers_.reserve(threads);
  try {
    for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
  } catch (...) {
    Stop();
    throw;
  }
}

BatchPool::~BatchPool() { Stop(); }

bool BatchPool::Line(std::string_view line) {
  Batch& batch = Current();
  batch.input.append(line);
  batch.input.push_back('\n');
  ++batch.lines;
  return Full(batch) ? Submit() : true;
}

bool BatchPool::Lines(std::string_view lines) {
  while (!lines.empty()) {
    Batch& batch = Current();
    const Cut cut = CutLines(lines, kBatchLines - batch.lines,
                             batch.input.size() < kBatchBytes ? kBatchBytes - batch.input.size() : 0);
    batch.input.append(lines.substr(0, cut.bytes));
    batch.lines += cut.lines;
    lines.remove_prefix(cut.bytes);
    if (Full(batch) && !Submit()) return false;
  }
  return true;
}

bool BatchPool::TooLong() {
  Batch& batch = Current();
  batch.too_long_at.push_back(batch.input.size());
  ++batch.lines;
  return Full(batch) ? Submit() : true;
}

bool BatchPool::HasPending() const {
  return (current_ && !Empty(*current_)) || !in_flight_.empty() || out_.HasPending();
}

bool BatchPool::Idle() { return Finish() && out_.Flush(); }

bool BatchPool::Finish() {
  if (!Submit()) return false;
  while (!in_flight_.empty()) {
    if (!WriteOldest()) return false;
  }
  return true;
}

bool BatchPool::Full(const Batch& batch) {
  return batch.lines >= kBatchLines || batch.input.size() >= kBatchBytes;
}

bool BatchPool::Empty(const Batch& batch) { return batch.lines == 0; }

BatchPool::Batch& BatchPool::Current() {
  if (!current_) {
    if (spare_.empty()) {
      current_ = std::make_unique<Batch>();
    } else {
      current_ = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  return *current_;
}

// The current batch to the workers, once there is room for it.
bool BatchPool::Submit() {
  if (!current_ || Empty(*current_)) return true;
  while (!in_flight_.empty() && (in_flight_.size() >= max_batches_ ||
                                 in_flight_bytes_ + current_->input.size() > max_bytes_)) {
    if (!WriteOldest()) return false;
  }
  Batch* batch = current_.get();
  in_flight_bytes_ += batch->input.size();
  in_flight_.push_back(std::move(current_));
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(batch);
  }
  work_ready_.notify_one();
  // Whatever is done already goes out, without waiting.
  for (;;) {
    {
      const std::lock_guard lock(mutex_);
      if (!in_flight_.front()->done) return true;
    }
    if (!WriteOldest()) return false;
    if (in_flight_.empty()) return true;
  }
}

// Waits for the oldest batch in flight and writes it out.
bool BatchPool::WriteOldest() {
  std::unique_ptr<Batch> batch = std::move(in_flight_.front());
  in_flight_.pop_front();
  {
    std::unique_lock lock(mutex_);
    batch_done_.wait(lock, [&] { return batch->done; });
  }
  in_flight_bytes_ -= batch->input.size();
  if (batch->error) std::rethrow_exception(batch->error);
  result_.lines += batch->lines;
  result_.failed_lines += batch->failed;
  out_.Write(batch->output);
  Recycle(std::move(batch));
  return out_.status() == IoStatus::kOk;
}

void BatchPool::Recycle(std::unique_ptr<Batch> batch) {
  // A batch that held a long line gives its memory back.
  if (batch->input.capacity() > 2 * kBatchBytes || batch->output.capacity() > 8 * kBatchBytes) {
    return;
  }
  batch->input.clear();
  batch->too_long_at.clear();
  batch->output.clear();
  batch->lines = 0;
  batch->failed = 0;
  batch->done = false;
  spare_.push_back(std::move(batch));
}

void BatchPool::Work() {
  // The extended unit's settings belong to each thread, and a new thread does
  // not always start with its creator's (nor with the start-up ones).
  numeric::LoadStartupSettings();
  std::string text;
  for (;;) {
    Batch* batch;
    {
      std::unique_lock lock(mutex_);
      work_ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      batch = queue_.front();
      queue_.pop_front();
    }
    try {
      Compute(*batch, text);
    } catch (...) {
      batch->error = std::current_exception();
    }
    {
      const std::lock_guard lock(mutex_);
      batch->done = true;
    }
    batch_done_.notify_one();
  }
}

void BatchPool::Compute(Batch& batch, std::string& text) const {
  api::AngleRun run;  // the batch's lines, on this worker's unit
  const std::string_view input(batch.input);
  std::size_t next_too_long = 0;
  std::size_t begin = 0;
  for (;;) {
    // The lines too long to be kept that stood here.
    while (next_too_long < batch.too_long_at.size() && batch.too_long_at[next_too_long] == begin) {
      batch.output.append(too_long_text_);
      batch.output.push_back('\n');
      ++batch.failed;
      ++next_too_long;
    }
    if (begin == input.size()) break;
    const std::size_t end = input.find('\n', begin);  // every line has its own
    const bool ok = ProcessLine(input.substr(begin, end - begin), separator_, text, run);
    batch.output.append(text);
    batch.output.push_back('\n');
    if (!ok) ++batch.failed;
    begin = end + 1;
  }
}

void BatchPool::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

}  // namespace diedre::cli
