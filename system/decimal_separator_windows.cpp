#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "system/decimal_separator.h"

namespace diedre::system {

numeric::SettingSeparator ReadRegionalSeparator() {
  // Room for one character and its terminator: a longer setting does not fit,
  // the call fails, and the rule gives '.'.
  wchar_t setting[2] = {};
  if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, setting, 2) == 0) {
    return numeric::SettingSeparator{};
  }
  return numeric::SeparatorFromCharacter(static_cast<long>(setting[0]));
}

}  // namespace diedre::system
