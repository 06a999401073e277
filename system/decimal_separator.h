// The decimal separator of the user's regional settings, read where the
// programs start (and where the window hears that the settings changed). The
// core never reads any setting: it is handed the separator.
#pragma once

namespace diedre::system {

// Reads the user's decimal separator and applies the one-character rule of
// numeric::SeparatorFromSetting: anything but a single ASCII character, or a
// setting that cannot be read, gives '.'.
//
// POSIX: the locale named by the environment (LC_ALL, then LC_NUMERIC, then
// LANG), put in force for the whole process with setlocale(LC_ALL, "").
// Windows: the user's default locale (GetLocaleInfoEx, LOCALE_SDECIMAL).
char ReadUserSeparator();

}  // namespace diedre::system
