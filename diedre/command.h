// The angle command: twelve coordinate texts to the angle's text.
#pragma once

#include <array>
#include <cstddef>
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

namespace plain {
// The command by the procedure alone, step by step: the reference and the
// fallback of the fast path.
Real6 ComputeAngle(const CoordinateTexts& texts, char separator);
}  // namespace plain

// ComputeAngle, then the angle's text with the same separator.
std::string ComputeAngleText(const CoordinateTexts& texts, char separator);

}  // namespace diedre
