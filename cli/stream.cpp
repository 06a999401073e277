#include "cli/stream.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/batch.h"
#include "numeric/fpu.h"

namespace diedre::cli {
namespace {

// Blocks of 256 KiB in, 64 KiB out: large enough that the system calls cost
// nothing beside the arithmetic, small enough that a short input already
// touches all of both buffers, so memory is the same for any input length.
constexpr std::size_t kReadBlock = std::size_t{1} << 18;
// Room for the longest line kept, its '\r' and one byte more: a full buffer
// without '\n' then holds a line that is too long whatever its ending.
constexpr std::size_t kMaxKept = kMaxLineBytes + 2;

// True when a read from `fd` would not block (or when that cannot be told).
bool InputReady(int fd) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const int r = ::poll(&p, 1, 0);
    if (r >= 0) return r > 0;
    if (errno != EINTR) return true;
  }
}

// Waits until `fd` is ready for `events`: an output or input left in
// non-blocking mode by whoever shares it is waited for, not given up.
void WaitFor(int fd, short events) {
  pollfd p{fd, events, 0};
  while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
}

bool WouldBlock(int error_number) { return error_number == EAGAIN || error_number == EWOULDBLOCK; }

}  // namespace

Output::Output(int fd, std::size_t capacity)
    : fd_(fd), buffer_(new char[capacity]), capacity_(capacity) {}

void Output::WriteAll(const char* data, std::size_t size) {
  while (size > 0 && status_ == IoStatus::kOk) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (WouldBlock(errno)) {
        WaitFor(fd_, POLLOUT);
        continue;
      }
      error_number_ = errno;
      status_ = errno == EPIPE ? IoStatus::kBrokenPipe : IoStatus::kWriteError;
      return;
    }
    if (n == 0) {  // no progress and no reason: treat as a full device
      error_number_ = ENOSPC;
      status_ = IoStatus::kWriteError;
      return;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

bool Output::Flush() {
  if (used_ != 0) {
    WriteAll(buffer_.get(), used_);
    used_ = 0;
  }
  return status_ == IoStatus::kOk;
}

void Output::WriteLine(std::string_view text) {
  if (status_ != IoStatus::kOk) return;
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

namespace {

// How the reading of the input ended.
struct ReadEnd {
  bool stopped = false;  // the sink gave up (its output failed)
  IoStatus status = IoStatus::kOk;
  int error_number = 0;
};

// Cuts the input into whole lines and hands them to `sink` in order:
//   bool Line(std::string_view line)  a line without its '\n'
//   bool TooLong()                    a line beyond kMaxKept, not kept
//   bool HasPending()                 answers not yet written out
//   bool Idle()                       write out every answer computed so far
// each returning false when the output failed, which stops the reading.
template <class Sink>
ReadEnd ReadLines(int in_fd, Sink& sink) {
  ReadEnd result;
  std::size_t capacity = kReadBlock;
  std::unique_ptr<char[]> buffer(new char[capacity]);
  std::size_t begin = 0;    // start of the line being read
  std::size_t scanned = 0;  // no '\n' in [begin, scanned)
  std::size_t end = 0;      // end of the data read
  bool too_long = false;    // the current line is beyond kMaxKept: dropped until its '\n'

  for (;;) {
    // Every complete line in the buffer.
    while (scanned < end) {
      const auto* nl =
          static_cast<const char*>(std::memchr(buffer.get() + scanned, '\n', end - scanned));
      if (nl == nullptr) {
        scanned = end;
        break;
      }
      const auto at = static_cast<std::size_t>(nl - buffer.get());
      const bool ok = too_long ? sink.TooLong()
                               : sink.Line(std::string_view(buffer.get() + begin, at - begin));
      too_long = false;
      if (!ok) {
        result.stopped = true;
        return result;
      }
      begin = scanned = at + 1;
    }
    if (too_long) {
      begin = scanned = end = 0;  // the dropped line's bytes are not kept
    } else if (begin == end) {
      begin = scanned = end = 0;
    } else {
      // An unfinished line: move it to the front when little room is left
      // behind it; when it fills the buffer, make room for it or give it up
      // as too long.
      if (begin > 0 && capacity - end < capacity / 4) {
        std::memmove(buffer.get(), buffer.get() + begin, end - begin);
        end -= begin;
        scanned -= begin;
        begin = 0;
      }
      if (end == capacity) {
        if (capacity < kMaxKept) {
          const std::size_t grown = std::min(capacity * 2, kMaxKept);
          std::unique_ptr<char[]> bigger(new char[grown]);
          std::memcpy(bigger.get(), buffer.get(), end);
          buffer = std::move(bigger);
          capacity = grown;
        } else {
          too_long = true;
          begin = scanned = end = 0;
        }
      }
    }

    if (sink.HasPending() && !InputReady(in_fd) && !sink.Idle()) {
      result.stopped = true;
      return result;
    }
    ssize_t n;
    for (;;) {
      n = ::read(in_fd, buffer.get() + end, capacity - end);
      if (n >= 0) break;
      if (errno == EINTR) continue;
      if (!WouldBlock(errno)) break;
      WaitFor(in_fd, POLLIN);
    }
    if (n < 0) {
      result.status = IoStatus::kReadError;
      result.error_number = errno;
      return result;
    }
    if (n == 0) break;
    end += static_cast<std::size_t>(n);
  }

  // The end of the input: a last line without '\n' is a line too.
  const bool ok = too_long ? sink.TooLong()
                  : begin < end ? sink.Line(std::string_view(buffer.get() + begin, end - begin))
                                : true;
  result.stopped = !ok;
  return result;
}

// One thread: each line computed and written as it comes.
class DirectLines {
 public:
  DirectLines(Output& out, char separator, BatchResult& result)
      : out_(out), separator_(separator), result_(result) {
    text_.reserve(256);
  }

  bool Line(std::string_view line) {
    const bool ok = ProcessLine(line, separator_, text_);
    return Emit(ok, text_);
  }
  bool TooLong() { return Emit(false, LineTooLongMessage()); }
  bool HasPending() const { return out_.HasPending(); }
  bool Idle() { return out_.Flush(); }
  bool Finish() { return out_.status() == IoStatus::kOk; }

 private:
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
};

// Batches of lines, closed at whichever limit comes first.
constexpr std::size_t kBatchLines = 1024;
constexpr std::size_t kBatchBytes = std::size_t{1} << 18;

// Several threads: this one cuts the lines into batches and writes the
// answers, batch after batch in the order of the input; the workers compute
// them. At most two batches per worker are in flight, and at most that many
// times kBatchBytes of their input (a single batch may go beyond, when it
// holds one long line: it then waits alone), so memory does not grow with
// the input.
class BatchPool {
 public:
  BatchPool(Output& out, char separator, unsigned threads, BatchResult& result)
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
  BatchPool(const BatchPool&) = delete;
  BatchPool& operator=(const BatchPool&) = delete;
  ~BatchPool() { Stop(); }

  bool Line(std::string_view line) {
    Batch& batch = Current();
    batch.lines.push_back({batch.input.size(), line.size(), false});
    batch.input.append(line);
    return Full(batch) ? Submit() : true;
  }
  bool TooLong() {
    Batch& batch = Current();
    batch.lines.push_back({batch.input.size(), 0, true});
    return Full(batch) ? Submit() : true;
  }
  bool HasPending() const {
    return (current_ && !current_->lines.empty()) || !in_flight_.empty() || out_.HasPending();
  }
  bool Idle() { return Finish() && out_.Flush(); }
  // Every line handed in, computed and written out (not flushed).
  bool Finish() {
    if (!Submit()) return false;
    while (!in_flight_.empty()) {
      if (!WriteOldest()) return false;
    }
    return true;
  }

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

  static bool Full(const Batch& batch) {
    return batch.lines.size() >= kBatchLines || batch.input.size() >= kBatchBytes;
  }

  Batch& Current() {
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
  bool Submit() {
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
  bool WriteOldest() {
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

  void Recycle(std::unique_ptr<Batch> batch) {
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

  void Work() {
    // The extended unit's settings belong to each thread.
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

  void Compute(Batch& batch, std::string& text) const {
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

  void Stop() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
  }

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

template <class Sink>
void Run(int in_fd, Sink& sink, BatchResult& result) {
  const ReadEnd end = ReadLines(in_fd, sink);
  // What was read before a read error is still answered.
  const bool finished = !end.stopped && sink.Finish();
  if (!end.stopped && finished && end.status != IoStatus::kOk) {
    result.status = end.status;
    result.error_number = end.error_number;
  }
}

}  // namespace

BatchResult RunBatch(int in_fd, Output& out, char separator, unsigned threads) {
  BatchResult result;
  std::unique_ptr<BatchPool> pool;
  if (threads > 1) {
    try {
      pool = std::make_unique<BatchPool>(out, separator, threads, result);
    } catch (const std::system_error&) {
      // No thread to be had: this one does the work alone.
    }
  }
  if (pool) {
    Run(in_fd, *pool, result);
  } else {
    DirectLines direct(out, separator, result);
    Run(in_fd, direct, result);
  }
  if (result.status == IoStatus::kOk) {
    result.status = out.status();
    result.error_number = out.error_number();
  }
  return result;
}

unsigned DefaultThreadCount() {
  const unsigned processors = std::thread::hardware_concurrency();
  return std::clamp(processors, 1u, 8u);
}

std::string ErrorText(int error_number) {
  switch (error_number) {
    case ENOSPC: return "plus de place sur le périphérique";
    case EDQUOT: return "quota d'espace disque dépassé";
    case EFBIG: return "fichier trop grand";
    case EIO: return "erreur d'entrée-sortie";
    case EBADF: return "descripteur de fichier fermé ou non valide";
    case EISDIR: return "c'est un répertoire";
    case EPIPE: return "tube rompu";
    case EINVAL: return "descripteur inutilisable";
    default: return "erreur système n° " + std::to_string(error_number);
  }
}

}  // namespace diedre::cli
