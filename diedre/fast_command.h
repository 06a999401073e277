// The fast path of the angle command.
//
// The same twelve conversions and seven routines as the procedure, with each
// stored value kept as the double of the same value (every Real6 is one) and
// the rounding of each store done on the double's bits, so that no six-byte
// value is packed and unpacked. The flags are read once, at the end:
// the unit runs with every error masked, so an error flag or a value beyond
// the stored range only makes the line undecided, and the procedure
// (diedre::plain::ComputeAngle) computes it again and raises the error where
// it arises. A text that is not plain decimal is converted by the procedure's
// own conversion, in its turn, so the order of the errors is unchanged.
//
// The steps are the procedure's own (diedre/steps.h), over the fast path's
// store (diedre/double_store.h): each routine whose result is stored at once
// is first computed in double precision with a bound on its error, and runs
// on the extended unit (the x87's or the software one) only where the bound
// leaves the store in doubt; the arccosine always runs on it.
//
// Measured gain (10^6 lines of the companion's benchmark input, one thread):
// on the x87 engine about 750 ns a line beside the procedure's vectors and
// angle (3,000 ns a line for the procedure alone, 2,250 with this path and
// the procedure's conversions, 600 with the fast conversion too), and some
// 6% more with the double precision routines; on the software engine,
// 1,920 ns a line with the fast conversion alone in front of the procedure,
// 1,375 with this path on the unit, 570 to 800 with the double precision
// routines.
#pragma once

#include "diedre/command.h"

namespace diedre::fast {

// True with the angle the procedure gives; false when the line is left to the
// procedure (the unit's flags are then clear). Only for a unit at its start-up
// settings with no error flag pending (CommandRun checks that once), which it
// leaves so, with the silent flags perhaps raised. Throws what the
// procedure's conversion of a text throws, as the procedure would. At least
// kTextPadding bytes after each text must be readable (see Padded).
bool TryComputeAngle(const CoordinateTexts& texts, char separator, Real6& angle);

// The same from the twelve stored values, for the same unit: true with the
// angle the procedure gives on them, false when it is left to the procedure.
bool TryComputeAngle(const StoredBoxes& boxes, Real6& angle);

}  // namespace diedre::fast
