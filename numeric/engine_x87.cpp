/*
 * The error exit of the x87 engine's context.
 */
#include "numeric/extended.h"

namespace numeric {

void ExtendedContext::Raise(std::uint16_t flags) {
  // Must precede the throw; `flags` is a copy, so clearing keeps it.
  x87::LoadStartupSettings();
  ThrowFromFlags(flags);
}

}  // namespace numeric
