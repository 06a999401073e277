// A number as the text the library reads it as: the shortest decimal text
// that reads back as the same double, in std::to_chars's plain form (fixed
// or scientific, whichever is shorter, fixed on a tie: "20", "0.001",
// "1e+05", "-0", "nan", "inf").
#pragma once

#include <cstddef>

namespace diedre::api::detail {

// The longest such text ("-2.2250738585072014e-308").
inline constexpr std::size_t kMaxShortestText = 24;

// Writes the text into `out` (at least kMaxShortestText bytes), with '.' as
// the point; returns its length. Runs with the SSE unit at its defaults
// (round to nearest), as the library's work does.
std::size_t ShortestText(double value, char* out) noexcept;

// The same, by printf's %e and strtod, where the C++ library has no
// floating-point std::to_chars; both must round correctly (glibc's and
// musl's do).
std::size_t ShortestTextByPrintf(double value, char* out) noexcept;

}  // namespace diedre::api::detail
