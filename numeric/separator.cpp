/*
 * Narrows a setting to one character code, then to ASCII, then to a usable separator; failing any
 * step leaves '.'.
 */
#include "numeric/separator.h"

namespace numeric {

bool IsUsableSeparator(char c) {
  if (c <= ' ' || c > '~') return false;  // visible ASCII only
  if (c >= '0' && c <= '9') return false;
  return c != kFieldSeparator && c != '+' && c != '-' && c != 'e' && c != 'E';
}

SettingSeparator SeparatorFromCharacter(long code) {
  SettingSeparator result;
  // Must precede the cast to char, which could narrow 0x12C to 0x2C, a comma.
  if (code <= 0 || code >= 0x80) return result;
  const char c = static_cast<char>(code);
  if (IsUsableSeparator(c)) {
    result.separator = c;
  } else {
    result.refused = true;
    result.refused_character = c;
  }
  return result;
}

SettingSeparator SeparatorFromSetting(const char* setting) {
  // setting[1] is read only once setting[0] is known not to be the terminator.
  if (setting == nullptr || setting[0] == '\0' || setting[1] != '\0') return SettingSeparator{};
  return SeparatorFromCharacter(static_cast<unsigned char>(setting[0]));
}

}  // namespace numeric
