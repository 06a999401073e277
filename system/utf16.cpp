/*
 * Converts text both ways between UTF-8 and UTF-16 with two templates, one per direction, written
 * over the unit type so that char16_t and, on Windows, wchar_t share the code. Each takes one code
 * point at a time from its input and appends it, encoded, to a new string. Neither reports an
 * error: what cannot be decoded goes on as U+FFFD.
 */
#include "system/utf16.h"

#include <cstddef>
#include <cstdint>

#include "numeric/utf8.h"

namespace diedre::system {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

template <typename Unit>
void AppendUtf16(std::basic_string<Unit>& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<Unit>(c));
  } else {
    // What is left fits 20 bits, ten for each half: U+1F600 becomes 0xF600, which splits into 0x3D
    // and 0x200, so 0xD83D then 0xDE00.
    c -= 0x10000;
    out.push_back(static_cast<Unit>(0xD800 + (c >> 10)));
    out.push_back(static_cast<Unit>(0xDC00 + (c & 0x3FF)));
  }
}

template <typename Unit>
std::basic_string<Unit> Utf16(std::string_view text) {
  std::basic_string<Unit> out;
  // One unit per byte is enough: a four-byte sequence gives two units, a bad byte one.
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = numeric::utf8::SequenceLength(text, i);
    if (length == 0) {
      AppendUtf16(out, kReplacement);
      ++i;
      continue;
    }
    const auto lead = static_cast<std::uint8_t>(text[i]);
    // The lead byte's own bits: 7 of one byte, 5 of two, 4 of three, 3 of four.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    // "é" is C3 A9: the lead leaves 0x03, and 0x03 << 6 | 0x29 is 0xE9.
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<std::uint8_t>(text[i + k]) & 0x3F);
    AppendUtf16(out, c);
    i += length;
  }
  return out;
}

template <typename Unit>
std::string Utf8(std::basic_string_view<Unit> text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = static_cast<char16_t>(text[i]);
    if (c >= 0xD800 && c <= 0xDFFF) {
      // The length is tested before the next unit is read, so a high half at the very end is
      // unpaired.
      const bool pair = c <= 0xDBFF && i + 1 < text.size() && static_cast<char16_t>(text[i + 1]) >= 0xDC00 &&
                        static_cast<char16_t>(text[i + 1]) <= 0xDFFF;
      if (pair) {
        // The ++i consumes the low half; without it the loop would meet that half again and add a
        // U+FFFD.
        c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(text[++i]) - 0xDC00);
      } else {
        c = kReplacement;
      }
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace

std::u16string Utf16FromUtf8(std::string_view text) { return Utf16<char16_t>(text); }
std::string ToUtf8(std::u16string_view text) { return Utf8(text); }

#ifdef _WIN32
static_assert(sizeof(wchar_t) == sizeof(char16_t), "a wide character is one UTF-16 unit");
std::wstring FromUtf8(std::string_view text) { return Utf16<wchar_t>(text); }
std::string ToUtf8(std::wstring_view text) { return Utf8(text); }
#endif

}  // namespace diedre::system
