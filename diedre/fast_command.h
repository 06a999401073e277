// The fast path of the angle command.
//
// The same twelve conversions and seven routines as the procedure, with each
// Real6 kept as a 64-bit word in the integer registers (Real6::Word()) and
// the conversions to and from the extended type written inline, so that no
// six-byte value goes through memory. The flags are read once, at the end:
// the unit runs with every error masked, so an error flag or a value beyond
// the stored range only makes the line undecided, and the procedure
// (diedre::plain::ComputeAngle) computes it again and raises the error where
// it arises. A text that is not plain decimal is converted by the procedure's
// own conversion, in its turn, so the order of the errors is unchanged.
#pragma once

#include "diedre/command.h"

namespace diedre::fast {

// True with the angle the procedure gives; false when the line is left to the
// procedure (the unit's settings are then as they were, and its flags clear).
// Taken only under the start-up settings with no error flag pending. Throws
// what the procedure's conversion of a text throws, as the procedure would.
bool TryComputeAngle(const CoordinateTexts& texts, char separator, Real6& angle);

}  // namespace diedre::fast
