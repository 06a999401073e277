// diedre-cli's worker threads: the lines cut into batches that the workers
// compute while this thread reads and writes, the answers written batch after
// batch in the order of the input, byte for byte those of a single thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/line_reader.h"
#include "cli/output.h"

namespace diedre::cli {

struct BatchResult;

// At most two batches per worker are in flight, and at most that many times
// kBatchBytes of their input (a single batch may go beyond, when it holds one
// long line: it then waits alone), so memory does not grow with the input.
class BatchPool final : public LineSink {
 public:
  // Starts `threads` workers; throws std::system_error when the system gives
  // none.
  BatchPool(Output& out, char separator, unsigned threads, BatchResult& result);
  BatchPool(const BatchPool&) = delete;
  BatchPool& operator=(const BatchPool&) = delete;
  ~BatchPool() override;

  bool Line(std::string_view line) override;
  bool TooLong() override;
  bool HasPending() const override;
  bool Idle() override;
  // Every line handed in, computed and written out (not flushed).
  bool Finish();

 private:
  struct LineAt {
    std::size_t begin;
    std::size_t size;
    bool too_long;
  };
  struct Batch {
    std::string input;  // the lines, end to end
    std::vector<LineAt> lines;
    std::string output;  // each line's answer and its '\n'
    std::size_t failed = 0;
    std::exception_ptr error;  // what stopped the computation, if anything
    bool done = false;         // guarded by mutex_
  };

  static bool Full(const Batch& batch);
  Batch& Current();
  bool Submit();
  bool WriteOldest();
  void Recycle(std::unique_ptr<Batch> batch);
  void Work();
  void Compute(Batch& batch, std::string& text) const;
  void Stop();

  Output& out_;
  const char separator_;
  BatchResult& result_;
  const std::string too_long_text_;
  const std::size_t max_batches_;
  const std::size_t max_bytes_;

  // This thread's own.
  std::unique_ptr<Batch> current_;
  std::deque<std::unique_ptr<Batch>> in_flight_;  // in the order of the input
  std::size_t in_flight_bytes_ = 0;
  std::vector<std::unique_ptr<Batch>> spare_;

  // Shared with the workers.
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable batch_done_;
  std::deque<Batch*> queue_;  // not yet taken by a worker
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace diedre::cli
