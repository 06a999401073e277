// Text at the seam between the window (UTF-16, the W functions) and the core
// (UTF-8), and the window's own text rules.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "system/utf16.h"

namespace platform::win32 {

// The conversions of system/utf16.h: a lone surrogate becomes U+FFFD, and so
// does every byte outside a well-formed sequence.
using diedre::system::FromUtf8;
using diedre::system::ToUtf8;
// Lower case by the user's locale, with its own casing rules.
std::wstring ToLowerUserLocale(std::wstring_view text);

// How many leading UTF-16 units of `word` fit on one line (0 when it all
// fits), measured in the font the text will be shown in.
using FitOnLine = std::function<std::size_t(std::wstring_view word)>;

// The system's message box breaks its lines at spaces only: a word wider
// than a line runs past the box and the screen. Every such word is broken
// here with line feeds into pieces that fit (never inside a surrogate pair);
// everything else is left as it is.
std::wstring BreakLongWords(std::wstring_view text, const FitOnLine& fit);
// The same for a message box on the monitor of `owner`: lines at most three
// quarters of its work area wide, in the system's message font.
std::wstring BreakLongWordsForMessageBox(std::wstring_view text, void* owner);

}  // namespace platform::win32
