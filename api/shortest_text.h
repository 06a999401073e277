// The shortest decimal text of a double that reads back as the same double,
// in the form std::to_chars(first, last, value) writes: the fixed or the
// scientific form, whichever has fewer characters (fixed on a tie), the
// exponent with its sign and at least two digits ("1e+21", "1e-07"), "-0",
// "inf", "-inf", "nan", "-nan".
#pragma once

#include <cstddef>

namespace diedre::api::detail {

// Room enough for any double's text: "-2.2250738585072014e-308" has 24
// characters.
inline constexpr std::size_t kShortestTextRoom = 32;

// Writes the text at `out` (kShortestTextRoom bytes at least, no NUL added)
// and returns its length: std::to_chars's where the standard library has it
// for double, ShortestTextBySearch's elsewhere.
std::size_t ShortestText(double value, char* out);

// The same text without std::to_chars: the fewest digits, from 1 to 17,
// whose correctly rounded decimal (printf's) reads back (strtod) as the
// value, the nearest such string of that length.
std::size_t ShortestTextBySearch(double value, char* out);

}  // namespace diedre::api::detail
