// Shows a text byte by byte in a failure message: printable ASCII as itself,
// every other byte as \xNN, so that a replacement character, a NUL or a stray
// byte is visible.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace cli_test {

inline std::string Escaped(std::string_view text, std::size_t limit = 400) {
  std::string shown = "\"";
  std::size_t i = 0;
  for (; i < text.size() && i < limit; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      shown.push_back(static_cast<char>(c));
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown.append(hex);
    }
  }
  shown.push_back('"');
  if (i < text.size()) shown.append("... (" + std::to_string(text.size()) + " bytes)");
  return shown;
}

}  // namespace cli_test
