// The decimal separator that both text conversions use.
#pragma once

namespace numeric {

// The rule: the setting is read into room for one character and its
// terminator. A one-character setting gives that character; anything else (a
// longer setting, an empty or unreadable one) gives '.'. A byte outside ASCII
// is not a character of its own in UTF-8 text, so it gives '.' as well.
char SeparatorFromSetting(const char* setting);

// Reads the decimal point of the user's locale (LC_ALL, then LC_NUMERIC, then
// LANG), through setlocale(LC_ALL, "") and localeconv(), and applies the rule.
// Only the program's edges (the window's start-up and settings-change
// handling, the command-line companion's main) call it.
char ReadUserSeparator();

}  // namespace numeric
