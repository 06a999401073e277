#include "cli/batch_pool.h"

#include "cli/batch.h"
#include "cli/stream.h"
#include "numeric/fpu.h"

namespace diedre::cli {
namespace {

// Batches of lines, closed at whichever limit comes first.
constexpr std::size_t kBatchLines = 1024;
constexpr std::size_t kBatchBytes = std::size_t{1} << 18;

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
  batch.lines.push_back({batch.input.size(), line.size(), false});
  batch.input.append(line);
  return Full(batch) ? Submit() : true;
}

bool BatchPool::TooLong() {
  Batch& batch = Current();
  batch.lines.push_back({batch.input.size(), 0, true});
  return Full(batch) ? Submit() : true;
}

bool BatchPool::HasPending() const {
  return (current_ && !current_->lines.empty()) || !in_flight_.empty() || out_.HasPending();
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
  return batch.lines.size() >= kBatchLines || batch.input.size() >= kBatchBytes;
}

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
  if (!current_ || current_->lines.empty()) return true;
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
  result_.lines += batch->lines.size();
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
  batch->lines.clear();
  batch->output.clear();
  batch->failed = 0;
  batch->done = false;
  spare_.push_back(std::move(batch));
}

void BatchPool::Work() {
  // The extended unit's settings belong to each thread, and a new thread does
  // not always start with its creator's (nor with the start-up ones).
  numeric::fpu::LoadStartupSettings();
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
  for (const LineAt& line : batch.lines) {
    bool ok = false;
    if (line.too_long) {
      batch.output.append(too_long_text_);
    } else {
      ok = ProcessLine(std::string_view(batch.input).substr(line.begin, line.size), separator_,
                       text);
      batch.output.append(text);
    }
    batch.output.push_back('\n');
    if (!ok) ++batch.failed;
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
