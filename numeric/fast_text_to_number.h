// The fast path of text to number: plain decimal texts on integers alone.
//
// It covers a text made of an optional sign, digits, and optionally the
// separator and more digits, 19 digits at most in all, nothing else (no
// space, no exponent). Such a number is a whole number below 2^64 divided by
// at most one exact power of ten, so the procedure's extended value is that
// quotient rounded once, and it always lies inside the stored range. Anything
// else is left to the procedure (numeric::plain::TextToReal6), which then
// gives the same errors in the same order.
#pragma once

#include <cstdint>
#include <string_view>

namespace numeric::fast {

// True with the stored six bytes as a word (Real6::Word()), or false when the
// text is not a plain decimal text. Uses no floating-point instruction, so it
// never touches the extended unit.
bool PlainDecimalToReal6(std::string_view text, char separator, std::uint64_t& word) noexcept;

}  // namespace numeric::fast
