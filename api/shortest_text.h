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
// and returns its length.
std::size_t ShortestText(double value, char* out);

}  // namespace diedre::api::detail
