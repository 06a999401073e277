#include "platform/win32/text.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <limits>
#include <stdexcept>

namespace platform::win32 {
namespace {

int Length(std::size_t size) {
  if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) throw std::length_error("text too long");
  return static_cast<int>(size);
}

}  // namespace

std::string ToUtf8(std::wstring_view text) {
  if (text.empty()) return std::string();
  const int length = Length(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), bytes, nullptr, nullptr);
  return out;
}

std::wstring FromUtf8(std::string_view text) {
  if (text.empty()) return std::wstring();
  const int length = Length(text.size());
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), units);
  return out;
}

std::wstring ToLowerUserLocale(std::wstring_view text) {
  if (text.empty()) return std::wstring();
  const int length = Length(text.size());
  constexpr DWORD kFlags = LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING;
  const int units = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, kFlags, text.data(), length, nullptr, 0, nullptr,
                                  nullptr, 0);
  if (units <= 0) return std::wstring(text);
  std::wstring out(static_cast<std::size_t>(units), L'\0');
  LCMapStringEx(LOCALE_NAME_USER_DEFAULT, kFlags, text.data(), length, out.data(), units, nullptr, nullptr, 0);
  return out;
}

}  // namespace platform::win32
