/*
 * Reduces a setting string to one ASCII separator character.
 */
#include "numeric/separator.h"

namespace numeric {

char SeparatorFromSetting(const char* setting) {
  // Testing in this order never reads past the terminator.
  if (setting == nullptr || setting[0] == '\0' || setting[1] != '\0') return '.';
  const auto c = static_cast<unsigned char>(setting[0]);
  if (c >= 0x80) return '.';
  return setting[0];
}

}  // namespace numeric
