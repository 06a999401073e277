// The conversion between UTF-8 and UTF-16, by its rules: every well-formed
// text both ways unchanged, and what is not well formed replaced by U+FFFD:
// one for each byte outside a well-formed sequence, as many as the core
// counts characters there.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "numeric/utf8.h"
#include "system/utf16.h"
#include "tests/support/printable.h"

namespace {

using diedre::system::ToUtf8;
using diedre::system::Utf16FromUtf8;

std::string Hex(std::u16string_view text) {
  std::string out;
  char buffer[8];
  for (char16_t c : text) {
    std::snprintf(buffer, sizeof(buffer), "%04X ", static_cast<unsigned>(c));
    out += buffer;
  }
  return out;
}

TEST(Utf16, WellFormedTextsGoBothWaysUnchanged) {
  const struct {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  } rows[] = {
      {"empty", "", u""},
      {"ascii", "12,5", u"12,5"},
      {"nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"two bytes", "\xC3\xA9", u"\u00E9"},
      {"smallest two-byte", "\xC2\x80", u"\u0080"},
      {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
      {"smallest three-byte", "\xE0\xA0\x80", u"\u0800"},
      {"last before the surrogates", "\xED\x9F\xBF", u"\uD7FF"},
      {"first after the surrogates", "\xEE\x80\x80", u"\uE000"},
      {"largest of the first plane", "\xEF\xBF\xBF", u"\uFFFF"},
      {"smallest four-byte", "\xF0\x90\x80\x80", u"\U00010000"},
      {"a pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"largest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"mixed", "x\xC3\xA9\xF0\x9F\x98\x80y", u"x\u00E9\U0001F600y"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Hex(Utf16FromUtf8(row.utf8)), Hex(row.utf16)) << row.name;
    EXPECT_EQ(cli_test::Escaped(ToUtf8(row.utf16)), cli_test::Escaped(row.utf8)) << row.name;
  }
}

TEST(Utf16, EachByteOutsideAWellFormedSequenceBecomesAReplacement) {
  const struct {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  } rows[] = {
      {"stray continuation", "\x80", u"\uFFFD"},
      {"continuations alone", "\x80\xBF", u"\uFFFD\uFFFD"},
      {"lead C0 (overlong)", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"lead C1 (overlong)", "\xC1\xBF", u"\uFFFD\uFFFD"},
      {"lead F5", "\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"lead FF", "\xFF", u"\uFFFD"},
      {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"overlong four-byte", "\xF0\x80\x80\xAF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"two-byte cut short", "\xC3", u"\uFFFD"},
      {"three-byte cut short", "\xE2\x82", u"\uFFFD\uFFFD"},
      {"four-byte cut short", "\xF0\x9F\x98", u"\uFFFD\uFFFD\uFFFD"},
      {"cut short before a letter", "\xE2\x82x", u"\uFFFD\uFFFDx"},
      // Whatever breaks a sequence starts the next one.
      {"broken by a lead", "\xE2\x82\xC3\xA9", u"\uFFFD\uFFFD\u00E9"},
      {"broken by a three-byte lead", "\xF0\x9F\xE2\x82\xAC", u"\uFFFD\uFFFD\u20AC"},
      {"broken by a letter", "\xC0\xE0-", u"\uFFFD\uFFFD-"},
      {"well formed after", "\xC3\xA9\x80\xC3\xA9", u"\u00E9\uFFFD\u00E9"},
  };
  for (const auto& row : rows) {
    const std::u16string got = Utf16FromUtf8(row.utf8);
    EXPECT_EQ(Hex(got), Hex(row.utf16)) << row.name;
    // No surrogate pair in these: one unit a character.
    EXPECT_EQ(got.size(), numeric::utf8::CountCharacters(row.utf8)) << row.name;
  }
}

TEST(Utf16, ALoneSurrogateBecomesOneReplacement) {
  const std::string replacement = "\xEF\xBF\xBD";
  const struct {
    const char* name;
    std::u16string utf16;
    std::string utf8;
  } rows[] = {
      {"high alone", u"\xD83D", replacement},
      {"low alone", u"\xDE00", replacement},
      {"high at the end", u"a\xD83D", "a" + replacement},
      {"high before a letter", u"\xD83Dx", replacement + "x"},
      {"low before high", u"\xDE00\xD83D", replacement + replacement},
      {"two lows", u"\xDE00\xDE00", replacement + replacement},
      {"two highs, then a low", u"\xD83D\xD83D\xDE00", replacement + "\xF0\x9F\x98\x80"},
      {"a pair after a lone low", u"\xDE00\xD83D\xDE00", replacement + "\xF0\x9F\x98\x80"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(cli_test::Escaped(ToUtf8(row.utf16)), cli_test::Escaped(row.utf8)) << row.name;
  }
}

}  // namespace
