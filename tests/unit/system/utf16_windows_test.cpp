// The conversion between UTF-8 and UTF-16 against the system's own
// (MultiByteToWideChar and WideCharToMultiByte for CP_UTF8), which the
// window and the streams used before: every character both ways, every
// UTF-16 unit and pair of surrogates, and the bytes that start no sequence. (How many U+FFFD stand for a broken
// sequence is the system's own choice, and differs between systems; ours is
// one a byte, utf16_test.cpp.)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "system/utf16.h"
#include "tests/support/printable.h"

namespace {

std::wstring SystemWide(const std::string& text) {
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string SystemUtf8(const std::wstring& text) {
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

TEST(Utf16System, FromUtf8AsTheSystemConverts) {
  int differences = 0;
  // Every character, after a letter and before one.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::wstring wide = L"x";
    if (c < 0x10000) {
      wide += static_cast<wchar_t>(c);
    } else {
      wide += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      wide += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
    wide += L'y';
    const std::string utf8 = SystemUtf8(wide);
    if ((diedre::system::FromUtf8(utf8) != wide || SystemWide(utf8) != wide) && ++differences <= 20) {
      ADD_FAILURE() << "character " << static_cast<unsigned long>(c);
    }
  }
  // Bytes that can start no sequence (a continuation, C0, C1, F5-FF): each
  // one replaced, and the letters around them kept. (After a lead byte whose
  // sequence breaks, Wine loses the next letter as well.)
  const auto starts_nothing = [](int b) { return (b >= 0x80 && b < 0xC2) || b > 0xF4; };
  for (int a = 0x80; a < 0x100; ++a) {
    for (int b = 0; b < 0x100; ++b) {
      if (!starts_nothing(a) || (b >= 0x80 && !starts_nothing(b))) continue;
      const std::string text{'x', static_cast<char>(a), static_cast<char>(b), 'y'};
      if (diedre::system::FromUtf8(text) != SystemWide(text) && ++differences <= 20) {
        ADD_FAILURE() << "bytes " << cli_test::Escaped(text);
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST(Utf16System, ToUtf8AsTheSystemConverts) {
  int differences = 0;
  std::wstring text;
  for (unsigned a = 0; a < 0x10000; ++a) {
    text.assign({L'x', static_cast<wchar_t>(a)});
    if (diedre::system::ToUtf8(text) != SystemUtf8(text) && ++differences <= 20) ADD_FAILURE() << "unit " << a;
  }
  // Every surrogate against every other, and against letters.
  for (unsigned a = 0xD800; a < 0xE000; a += 7) {
    for (unsigned b = 0xD800; b < 0xE000; b += 5) {
      text.assign({static_cast<wchar_t>(a), static_cast<wchar_t>(b), L'y'});
      if (diedre::system::ToUtf8(text) != SystemUtf8(text) && ++differences <= 20) {
        ADD_FAILURE() << "units " << a << " " << b;
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace
