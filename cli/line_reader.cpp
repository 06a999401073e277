#include "cli/line_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "cli/case_line.h"

namespace diedre::cli {
namespace {

// Blocks of 256 KiB: large enough that the system calls cost nothing beside
// the arithmetic, small enough that a short input already touches all of the
// buffer, so memory is the same for any input length.
constexpr std::size_t kReadBlock = std::size_t{1} << 18;
// Room for the longest line kept, its '\r' and one byte more: a full buffer
// without '\n' then holds a line that is too long whatever its ending.
constexpr std::size_t kMaxKept = kMaxLineBytes + 2;

}  // namespace

bool LineSink::Lines(std::string_view lines) {
  while (!lines.empty()) {
    const std::size_t nl = lines.find('\n');  // every line has its own
    if (!Line(lines.substr(0, nl))) return false;
    lines.remove_prefix(nl + 1);
  }
  return true;
}

ReadEnd ReadLines(io::Handle in, LineSink& sink) {
  ReadEnd result;
  std::size_t capacity = kReadBlock;
  std::unique_ptr<char[]> buffer(new char[capacity]);
  std::size_t begin = 0;    // start of the line being read
  std::size_t scanned = 0;  // no '\n' in [begin, scanned)
  std::size_t end = 0;      // end of the data read
  bool too_long = false;    // the current line is beyond kMaxKept: dropped until its '\n'

  for (;;) {
    // The end of a line given up as too long.
    if (too_long && scanned < end) {
      const auto* nl =
          static_cast<const char*>(std::memchr(buffer.get() + scanned, '\n', end - scanned));
      if (nl == nullptr) {
        scanned = end;
      } else {
        too_long = false;
        if (!sink.TooLong()) {
          result.stopped = true;
          return result;
        }
        begin = scanned = static_cast<std::size_t>(nl - buffer.get()) + 1;
      }
    }
    // Every complete line in the buffer, as one block up to the last '\n'.
    if (!too_long && scanned < end) {
      const std::size_t last = std::string_view(buffer.get() + scanned, end - scanned).rfind('\n');
      if (last == std::string_view::npos) {
        scanned = end;
      } else {
        const std::size_t after = scanned + last + 1;
        if (!sink.Lines(std::string_view(buffer.get() + begin, after - begin))) {
          result.stopped = true;
          return result;
        }
        begin = scanned = after;
      }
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

    if (sink.HasPending() && !io::InputReady(in) && !sink.Idle()) {
      result.stopped = true;
      return result;
    }
    const io::Transfer t = io::Read(in, buffer.get() + end, capacity - end);
    if (t.status != IoStatus::kOk) {
      result.status = t.status;
      result.error_number = t.error;
      return result;
    }
    if (t.bytes == 0) break;
    end += t.bytes;
  }

  // The end of the input: a last line without '\n' is a line too.
  const bool ok = too_long ? sink.TooLong()
                  : begin < end ? sink.Line(std::string_view(buffer.get() + begin, end - begin))
                                : true;
  result.stopped = !ok;
  return result;
}

}  // namespace diedre::cli
