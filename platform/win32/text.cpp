#include "platform/win32/text.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace platform::win32 {
namespace {

int Length(std::size_t size) {
  if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) throw std::length_error("text too long");
  return static_cast<int>(size);
}

}  // namespace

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

std::wstring BreakLongWords(std::wstring_view text, const FitOnLine& fit) {
  std::wstring out;
  out.reserve(text.size() + text.size() / 64);
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == L' ' || text[i] == L'\n' || text[i] == L'\r' || text[i] == L'\t') {
      out += text[i++];
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && text[end] != L' ' && text[end] != L'\n' && text[end] != L'\r' &&
           text[end] != L'\t') {
      ++end;
    }
    std::wstring_view word = text.substr(i, end - i);
    for (;;) {
      std::size_t piece = fit(word);
      if (piece == 0 || piece >= word.size()) break;
      // A surrogate pair stays whole, and a line holds one character at least.
      if (IS_LOW_SURROGATE(word[piece])) piece = piece > 1 ? piece - 1 : 2;
      if (piece >= word.size()) break;
      out.append(word.substr(0, piece));
      out += L'\n';
      word.remove_prefix(piece);
    }
    out.append(word);
    i = end;
  }
  return out;
}

std::wstring BreakLongWordsForMessageBox(std::wstring_view text, void* owner) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (!GetMonitorInfoW(MonitorFromWindow(static_cast<HWND>(owner), MONITOR_DEFAULTTOPRIMARY), &monitor)) {
    return std::wstring(text);
  }
  const int line = std::max<int>(64, (monitor.rcWork.right - monitor.rcWork.left) * 3 / 4);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return std::wstring(text);
  HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  HDC dc = CreateCompatibleDC(nullptr);
  if (font == nullptr || dc == nullptr) {
    if (dc != nullptr) DeleteDC(dc);
    if (font != nullptr) DeleteObject(font);
    return std::wstring(text);
  }
  HGDIOBJ old = SelectObject(dc, font);
  std::wstring out;
  try {
    out = BreakLongWords(text, [dc, line](std::wstring_view word) -> std::size_t {
      int fits = 0;
      SIZE size{};
      if (!GetTextExtentExPointW(dc, word.data(), Length(word.size()), line, &fits, nullptr, &size)) return 0;
      if (static_cast<std::size_t>(fits) >= word.size()) return 0;
      return static_cast<std::size_t>(std::max(fits, 1));
    });
  } catch (...) {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    throw;
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(font);
  return out;
}

}  // namespace platform::win32
