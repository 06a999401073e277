// diedre-cli's input: the stream read in large blocks and cut into whole
// lines, with memory bounded by the longest line kept, whatever the length of
// the input.
#pragma once

#include <string_view>

#include "system/io.h"

namespace diedre::cli {

// Where the lines go, in the order of the input. Each call returns false when
// the output failed, which stops the reading.
class LineSink {
 public:
  virtual ~LineSink() = default;
  // A line without its '\n'.
  virtual bool Line(std::string_view line) = 0;
  // Whole lines end to end, each with its '\n'; by default each goes to Line.
  virtual bool Lines(std::string_view lines);
  // A line beyond kMaxLineBytes (its ending not counted), not kept.
  virtual bool TooLong() = 0;
  // Answers not yet written out.
  virtual bool HasPending() const = 0;
  // Writes out every answer computed so far: the input has nothing ready.
  virtual bool Idle() = 0;
};

// How the reading of the input ended.
struct ReadEnd {
  bool stopped = false;  // the sink gave up (its output failed)
  IoStatus status = IoStatus::kOk;
  int error_number = 0;
};

// Reads `in` to its end, or to the first read error, and hands every line to
// `sink`; a last line without '\n' is a line too. Before each read that would
// wait, answers still pending are written out (Idle), so that a case typed or
// piped in gets its answer at once.
ReadEnd ReadLines(io::Handle in, LineSink& sink);

}  // namespace diedre::cli
