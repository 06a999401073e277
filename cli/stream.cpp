#include "cli/stream.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/batch.h"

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

BatchResult RunBatch(int in_fd, Output& out, char separator) {
  BatchResult result;
  std::size_t capacity = kReadBlock;
  std::unique_ptr<char[]> buffer(new char[capacity]);
  std::size_t begin = 0;    // start of the line being read
  std::size_t scanned = 0;  // no '\n' in [begin, scanned)
  std::size_t end = 0;      // end of the data read
  bool too_long = false;    // the current line is beyond kMaxKept: dropped until its '\n'
  std::string line_out;
  line_out.reserve(256);

  auto emit = [&](bool ok, std::string_view text) {
    ++result.lines;
    if (!ok) ++result.failed_lines;
    out.WriteLine(text);
    return out.status() == IoStatus::kOk;
  };
  auto process = [&](std::string_view line) {
    const bool ok = ProcessLine(line, separator, line_out);
    return emit(ok, line_out);
  };
  auto too_long_line = [&]() { return emit(false, LineTooLongMessage()); };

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
      const bool ok = too_long ? too_long_line()
                               : process(std::string_view(buffer.get() + begin, at - begin));
      too_long = false;
      if (!ok) {
        result.status = out.status();
        result.error_number = out.error_number();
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

    if (out.HasPending() && !InputReady(in_fd) && !out.Flush()) {
      result.status = out.status();
      result.error_number = out.error_number();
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
  if (too_long) {
    too_long_line();
  } else if (begin < end) {
    process(std::string_view(buffer.get() + begin, end - begin));
  }
  result.status = out.status();
  result.error_number = out.error_number();
  return result;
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
