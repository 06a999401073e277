// diedre-cli's batch: cases read from a stream, one per line, and one output
// line per input line.
#pragma once

#include <cstddef>

#include "system/io.h"
#include "cli/output.h"

namespace diedre::cli {

struct BatchResult {
  std::size_t lines = 0;
  std::size_t failed_lines = 0;
  IoStatus status = IoStatus::kOk;
  int error_number = 0;  // the system's error code, after an error
};

// Reads cases from `in` until its end, one per line, and writes one line to
// `out` for each, in the order of the input. Memory stays bounded by the
// longest line kept (at most kMaxLineBytes) whatever the length of the input.
// Stops at the first read or write error. Output is flushed whenever the input
// has nothing more ready, so that a case typed or piped in gets its answer at
// once; the caller flushes at the end.
//
// With `threads` above 1, that many worker threads compute batches of lines
// while this one reads and writes; a few batches at most are in flight, and
// the output is byte for byte the one of a single thread.
BatchResult RunBatch(io::Handle in, Output& out, char separator, unsigned threads = 1);

// The worker threads used when none are asked for: one per processor, at
// most 8, at least 1 (also when the count of processors is unknown, 0).
unsigned ThreadCountFor(unsigned processors);

// ThreadCountFor the processors of this machine.
unsigned DefaultThreadCount();

}  // namespace diedre::cli
