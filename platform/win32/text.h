// Text at the seam between the window (UTF-16, the W functions) and the core
// (UTF-8).
#pragma once

#include <string>
#include <string_view>

namespace platform::win32 {

// A lone surrogate becomes U+FFFD.
std::string ToUtf8(std::wstring_view text);
// A byte outside any well-formed sequence becomes U+FFFD.
std::wstring FromUtf8(std::string_view text);
// Lower case by the user's locale, with its own casing rules.
std::wstring ToLowerUserLocale(std::wstring_view text);

}  // namespace platform::win32
