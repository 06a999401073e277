/*
 * Answers a stream of cases line by line. RunBatch picks a sink, the worker pool or DirectLines on
 * the calling thread, and Run has ReadLines push the input into it. The sink holds a reference to
 * the BatchResult that RunBatch owns, and the status is settled last: a recorded read error
 * stands, otherwise the output's own state is taken.
 */
#include "cli/stream.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "cli/batch.h"
#include "cli/batch_pool.h"
#include "cli/line_reader.h"

namespace diedre::cli {
namespace {

// One thread: each line computed and written as it comes.
class DirectLines final : public LineSink {
 public:
  DirectLines(Output& out, char separator, BatchResult& result)
      : out_(out), separator_(separator), result_(result) {
    text_.reserve(256);
  }

  bool Line(std::string_view line) override {
    const bool ok = ProcessLine(line, separator_, text_, run_);
    return Emit(ok, text_);
  }
  bool TooLong() override { return Emit(false, LineTooLongMessage()); }
  bool HasPending() const override { return out_.HasPending(); }
  bool Idle() override { return out_.Flush(); }
  bool Finish() { return out_.status() == IoStatus::kOk; }

 private:
  // A failed line's text is its error message, written just as an angle would be, so output lines
  // stay matched to input lines.
  bool Emit(bool ok, std::string_view text) {
    ++result_.lines;
    if (!ok) ++result_.failed_lines;
    out_.WriteLine(text);
    return out_.status() == IoStatus::kOk;
  }

  Output& out_;
  char separator_;
  BatchResult& result_;
  std::string text_;
  api::AngleRun run_;  // every line of the input, on this thread
};

template <class Sink>
void Run(io::Handle in, Sink& sink, BatchResult& result) {
  const ReadEnd end = ReadLines(in, sink);
  // What was read before a read error is still answered.
  const bool finished = !end.stopped && sink.Finish();
  // When the sink stopped or could not finish, the read status is not copied; RunBatch then
  // reports the output's error.
  if (!end.stopped && finished && end.status != IoStatus::kOk) {
    result.status = end.status;
    result.error_number = end.error_number;
  }
}

}  // namespace

BatchResult RunBatch(io::Handle in, Output& out, char separator, unsigned threads) {
  BatchResult result;
  // Declared after result, so destroyed before it: the pool keeps a reference to it.
  std::unique_ptr<BatchPool> pool;
  if (threads > 1) {
    try {
      pool = std::make_unique<BatchPool>(out, separator, threads, result);
    } catch (const std::system_error&) {
      // No thread to be had: this one does the work alone.
    }
  }
  if (pool) {
    Run(in, *pool, result);
  } else {
    DirectLines direct(out, separator, result);
    Run(in, direct, result);
  }
  if (result.status == IoStatus::kOk) {
    result.status = out.status();
    result.error_number = out.error_number();
  }
  return result;
}

// For example, 0 gives 1, 6 gives 6 and 32 gives 8.
unsigned ThreadCountFor(unsigned processors) { return std::clamp(processors, 1u, 8u); }

unsigned DefaultThreadCount() { return ThreadCountFor(std::thread::hardware_concurrency()); }

}  // namespace diedre::cli
