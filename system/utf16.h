// Text between UTF-8 (the core, the streams' bytes) and UTF-16 (the
// system's wide functions on Windows, a window's text). Pure code, the same
// on every system.
//
// What is not well formed is replaced, never dropped nor refused:
// - from UTF-8, every byte outside a well-formed sequence becomes U+FFFD, so
//   that a text shows as many characters as numeric::utf8 counts in it (the
//   rule of the core's messages and of the companion's quoted texts). Well
//   formed is RFC 3629's rule: no overlong form, no surrogate, nothing above
//   U+10FFFF;
// - from UTF-16, a surrogate that is not half of a pair becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace diedre::system {

std::u16string Utf16FromUtf8(std::string_view text);
std::string ToUtf8(std::u16string_view text);

#ifdef _WIN32
// The same for the system's wide strings (wchar_t holds one UTF-16 unit on
// Windows).
std::wstring FromUtf8(std::string_view text);
std::string ToUtf8(std::wstring_view text);
#endif

}  // namespace diedre::system
