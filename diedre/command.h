// The angle command: twelve coordinate texts to the angle's text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "diedre/geometry.h"

namespace diedre {

// The boxes in the order they are read: a, b, c, then S, each x, y, z.
enum Coordinate : std::size_t { kXa, kYa, kZa, kXb, kYb, kZb, kXc, kYc, kZc, kXs, kYs, kZs };
inline constexpr std::size_t kCoordinateCount = 12;
using CoordinateTexts = std::array<std::string_view, kCoordinateCount>;
// Reads the twelve texts in order (the first that fails ends the command and
// the later ones are not read), forms SA, SB, SC, the normals
// N1 = SB x SA and N2 = SC x SB, and returns VecAngle(N1, N2) in degrees.
// Errors are numeric::EError exceptions; nothing is caught here. The command
// leaves the extended unit's settings as it found them and its flags clear.
// The fast path (diedre/fast_command.h) is tried first; what it cannot decide
// goes to the procedure, with the same result, error and message.
Real6 ComputeAngle(const CoordinateTexts& texts, char separator);

// The twelve boxes once read and stored, in the same order, each as the bits
// of the double of its stored value (numeric/real6_double.h: zero as +0, the
// low 13 bits clear, inside the stored range): what reading the texts gives,
// for a caller that has the stored values another way. The command on them
// goes on from there, with the angle and the errors it would give after
// reading texts of those values.
using StoredBoxes = std::array<std::uint64_t, kCoordinateCount>;

// A promise that at least kTextPadding bytes (whatever they hold) can be read
// after the end of each text: the texts of a line copied into a buffer with
// room to spare. The fast path then reads each text sixteen bytes at a time
// where it stands; without the promise, it copies the short texts first.
struct Padded {};
inline constexpr std::size_t kTextPadding = 16;

// Commands run one after another on this thread, as the lines of a batch:
// the same results and errors as ComputeAngle, but the extended unit's
// settings are checked once, when the run starts, and its silent flags
// (inexact, underflow, denormal), which a command may leave raised, are
// cleared once, when it ends: the caller then finds the unit as ComputeAngle
// leaves it, its settings as they were and its flags clear. While the run
// lasts, whatever else uses the unit on this thread must leave it at its
// start-up settings with no error flag pending, as the procedure and
// ComputeAngle do.
//
// On the software engine the fast path computes in a context of its own, and
// the procedure, for what it leaves, in the run's; no control word there can
// be foreign, so the check only finds an error flag left pending.
//
// Fast path: measured gain about 65 ns a line of the companion's benchmark
// input, one thread (no status and control word reads at the start of each
// command, no clearing of the flags at its end).
class CommandRun {
 public:
  CommandRun();
  ~CommandRun();
  CommandRun(const CommandRun&) = delete;
  CommandRun& operator=(const CommandRun&) = delete;

  Real6 ComputeAngle(const CoordinateTexts& texts, char separator);
  Real6 ComputeAngle(const CoordinateTexts& texts, char separator, Padded);
  Real6 ComputeAngle(const StoredBoxes& boxes);

 private:
  ExtendedContext unit_;
  // The unit was at its start-up settings with no error flag pending: the
  // fast path is open, and each command leaves it so.
  bool fast_;
};

namespace plain {
// The command by the procedure alone, step by step: the reference and the
// fallback of the fast path. It computes in `unit` and leaves its flags
// clear; the form without one computes in a unit of its own.
Real6 ComputeAngle(const CoordinateTexts& texts, char separator, ExtendedContext& unit);
Real6 ComputeAngle(const CoordinateTexts& texts, char separator);
Real6 ComputeAngle(const StoredBoxes& boxes, ExtendedContext& unit);
}  // namespace plain

// ComputeAngle, then the angle's text with the same separator.
std::string ComputeAngleText(const CoordinateTexts& texts, char separator);

}  // namespace diedre
