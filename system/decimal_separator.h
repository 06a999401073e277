// The decimal separator of the user's regional settings, read where the
// programs start (and where the window hears that the settings changed). The
// core never reads any setting: it is handed the separator.
#pragma once

#include "numeric/separator.h"

namespace diedre::system {

// Reads the user's decimal separator through the rule of
// numeric::SeparatorFromSetting: a setting that cannot be read gives '.', and
// a separator the batch cannot use (';', a digit, a sign, 'e') is refused,
// never taken.
//
// POSIX: the numeric locale that the environment names (LC_ALL, then
// LC_NUMERIC, then LANG), read with newlocale and nl_langinfo_l: the
// process's own locale is left as it is, so the read is safe on any thread.
// Windows: the user's default locale (GetLocaleInfoEx, LOCALE_SDECIMAL).
// Node: the locale the environment names, in Node's own locale data (Intl).
numeric::SettingSeparator ReadRegionalSeparator();

// The separator to use: the regional one, or '.' where the rule refuses it
// (what the windows and the page do, which have no other to ask for).
inline char ReadUserSeparator() { return ReadRegionalSeparator().separator; }

}  // namespace diedre::system
