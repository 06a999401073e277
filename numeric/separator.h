// The decimal separator: what may be one, and what a setting gives. Every
// program reads its separator through these two rules: the windows, the page,
// the companion (its --decimal and its regional settings) and Node.
#pragma once

namespace numeric {

// The companion's batch lines separate their twelve fields with this
// character, whatever the decimal separator.
inline constexpr char kFieldSeparator = ';';

// True when `c` may be the decimal separator: one visible ASCII character
// that neither the batch's lines nor the numbers already use, so not ';' (the
// field separator), a digit, a sign ('+', '-') or the exponent's 'e' or 'E'.
// The French list of what is expected is messages::kSeparatorExpected.
bool IsUsableSeparator(char c);

// The separator a setting gives.
struct SettingSeparator {
  char separator = '.';  // the one to use
  // The setting was one ASCII character that IsUsableSeparator refuses; it is
  // not taken, and `separator` is '.'.
  bool refused = false;
  char refused_character = '\0';  // that character, when refused
};

// The rule for a setting read into room for one character and its
// terminator: one ASCII character that IsUsableSeparator takes gives that
// character; one that it refuses gives '.' and is marked refused. Anything
// else (a longer setting, an empty or unreadable one) gives '.', and so does a
// byte outside ASCII, which is no character of its own in UTF-8 text.
SettingSeparator SeparatorFromSetting(const char* setting);

// The same for a setting of one character given by its code (a UTF-16 code
// unit or a Unicode code point); a setting that is not one character gives 0,
// which gives '.'.
SettingSeparator SeparatorFromCharacter(long code);

}  // namespace numeric
