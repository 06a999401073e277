#include "numeric/separator.h"

#include <clocale>

namespace numeric {

char SeparatorFromSetting(const char* setting) {
  if (setting == nullptr || setting[0] == '\0' || setting[1] != '\0') return '.';
  const auto c = static_cast<unsigned char>(setting[0]);
  if (c >= 0x80) return '.';
  return setting[0];
}

char ReadUserSeparator() {
  if (std::setlocale(LC_ALL, "") == nullptr) {
    // An unknown locale name leaves the "C" locale in force; its point is '.'.
    return '.';
  }
  const std::lconv* conv = std::localeconv();
  return SeparatorFromSetting(conv == nullptr ? nullptr : conv->decimal_point);
}

}  // namespace numeric
