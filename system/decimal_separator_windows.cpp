#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "numeric/separator.h"
#include "system/decimal_separator.h"

namespace diedre::system {

char ReadUserSeparator() {
  // Room for one character and its terminator: a longer setting does not fit,
  // the call fails, and the rule gives '.'.
  wchar_t setting[2] = {};
  if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, setting, 2) == 0) return '.';
  // Only an ASCII character is one byte of UTF-8; the rule refuses the rest.
  const wchar_t c = setting[0];
  if (c == L'\0' || c >= 0x80) return '.';
  const char narrow[2] = {static_cast<char>(c), '\0'};
  return numeric::SeparatorFromSetting(narrow);
}

}  // namespace diedre::system
