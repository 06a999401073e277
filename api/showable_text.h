// How the companion's lines show a text that a message quotes: the
// library's texts of failing cases are those lines, so the rule lives here
// and the companion's own messages (its arguments, its lines) use it too.
#pragma once

#include <string>
#include <string_view>

namespace diedre::api::detail {

// Every byte that does not belong to a well-formed UTF-8 sequence, and every
// control character other than the tab (U+0000-U+001F, U+007F-U+009F, the
// NUL included), becomes U+FFFD. The result is valid UTF-8 without NUL or
// line breaks. Returns the text unchanged when nothing needs replacing.
std::string ShowableText(std::string_view text);

// Whether ShowableText could change the text: a byte outside printable ASCII.
bool MayNeedReplacing(std::string_view text) noexcept;

}  // namespace diedre::api::detail
