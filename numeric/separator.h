// The decimal separator that both text conversions use.
#pragma once

namespace numeric {

// The rule: the setting is read into room for one character and its
// terminator. A one-character setting gives that character; anything else (a
// longer setting, an empty or unreadable one) gives '.'. A byte outside ASCII
// is not a character of its own in UTF-8 text, so it gives '.' as well.
char SeparatorFromSetting(const char* setting);

}  // namespace numeric
