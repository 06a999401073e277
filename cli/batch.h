// diedre-cli's line handling: one case in, one output line out.
//
// A case is the twelve coordinate texts of the window's boxes, in the order
// the command reads them (xa ya za xb yb zb xc yc zc xs ys zs). On the
// command line they are twelve arguments; on standard input they are one line
// of twelve fields separated by ';', the French spreadsheet convention. Either
// way the texts go through the same command as the window's, and the output is
// what the window shows: the angle's text, or the message box's text (the
// message with its period).
//
// The functions here are pure: no locale, no file, no global state beyond the
// extended unit's settings, which the core saves and restores itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "diedre/diedre.h"

namespace diedre::cli {

// Fields are separated by this character, whatever the decimal separator.
inline constexpr char kFieldSeparator = ';';

// The longest line kept whole, its line ending ("\n" or "\r\n") not counted.
// A longer line is read to its end without being kept and gets the
// LineTooLongMessage() line.
inline constexpr std::size_t kMaxLineBytes = std::size_t{16} * 1024 * 1024;

// One input line, without its '\n' (a trailing '\r' is accepted and ignored), to exactly one output line, written
// to `out` without '\n' (out is cleared first). Returns true when the line gave an angle, false for any error.
bool ProcessLine(std::string_view line, char separator, std::string& out);
// The same as one of the commands of `run`: the lines of a batch.
bool ProcessLine(std::string_view line, char separator, std::string& out, api::AngleRun& run);

// The same for twelve texts already apart (the command-line form).
bool ProcessFields(const api::Texts& texts, char separator, std::string& out);

// "Ligne trop longue : plus de 16777216 octets."
std::string LineTooLongMessage();

// The text as a message may show it: every byte that does not belong to a
// well-formed UTF-8 sequence, and every control character other than the tab
// (U+0000-U+001F, U+007F-U+009F, the NUL included), becomes U+FFFD. The
// result is valid UTF-8 without NUL or line breaks. Returns the text unchanged
// when nothing needs replacing.
std::string ShowableText(std::string_view text);

}  // namespace diedre::cli
