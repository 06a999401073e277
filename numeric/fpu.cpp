/*
 * Resets the floating-point unit and turns error flags into exceptions, always resetting before
 * the throw.
 */
#include "numeric/fpu.h"

#include "numeric/errors.h"

namespace numeric::fpu {

void LoadStartupSettings() {
  ClearFlags();
  LoadControlWord(kStartupControlWord);
}

bool AtStartupSettings() {
  return ControlWord() == kStartupControlWord && (StatusWord() & kErrorFlags) == 0;
}

void EnsureStartupSettings() {
  if (!AtStartupSettings()) LoadStartupSettings();
}

void RaiseFromFlags(std::uint16_t flags) {
  LoadStartupSettings();
  if ((flags & kInvalidFlag) != 0) throw EInvalidOp();
  if ((flags & kZeroDivideFlag) != 0) throw EZeroDivide();
  // Overflow is assumed, not tested: callers must pass at least one error flag.
  throw EOverflow();
}

}  // namespace numeric::fpu
