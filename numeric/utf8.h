// What counts as one character of a UTF-8 text, for every count and every
// display of the program: the 4096-character room of the conversion error's
// message, and the companion's showing of a quoted text.
//
// A well-formed sequence is one character. Well-formed is the strict rule of
// RFC 3629: no overlong form, no surrogate (U+D800-U+DFFF), nothing above
// U+10FFFF, so no lead byte C0, C1 or F5-FF, and no sequence cut short. Every
// byte that belongs to no such sequence is one character of its own, as a
// display shows it; so invalid bytes can never make a long text count short.
#pragma once

#include <cstddef>
#include <string_view>

namespace numeric::utf8 {

// The length (1 to 4) of the well-formed sequence that starts at text[at],
// or 0 when the byte there starts none. `at` must be inside the text.
std::size_t SequenceLength(std::string_view text, std::size_t at) noexcept;

// The number of characters of the text by the rule above.
std::size_t CountCharacters(std::string_view text) noexcept;

}  // namespace numeric::utf8
