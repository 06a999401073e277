#include "numeric/extended.h"

namespace numeric::x87 {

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

}  // namespace numeric::x87

namespace numeric {

void ExtendedContext::Raise(std::uint16_t flags) {
  x87::LoadStartupSettings();
  ThrowFromFlags(flags);
}

}  // namespace numeric
