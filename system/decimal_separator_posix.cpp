#include <clocale>

#include "numeric/separator.h"
#include "system/decimal_separator.h"

namespace diedre::system {

char ReadUserSeparator() {
  if (std::setlocale(LC_ALL, "") == nullptr) {
    // An unknown locale name leaves the "C" locale in force; its point is '.'.
    return '.';
  }
  const std::lconv* conv = std::localeconv();
  return numeric::SeparatorFromSetting(conv == nullptr ? nullptr : conv->decimal_point);
}

}  // namespace diedre::system
