// The twelve box texts and the separator that the command targets read from
// the fuzzer's bytes: the first byte picks the separator (even: ".", odd:
// ","); the rest splits on newline bytes into the boxes in the order they are
// read; boxes the input does not reach keep their start-up text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "diedre/command.h"

namespace fuzz {

struct CommandInput {
  char separator;
  diedre::CoordinateTexts texts;
};

inline CommandInput ReadCommandInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::array<std::string_view, diedre::kCoordinateCount> kStartupTexts = {
      "20", "50", "100", "90", "100", "80", "50", "150", "110", "70", "30", "10"};
  CommandInput input{(size > 0 && (data[0] & 1) != 0) ? ',' : '.', {}};
  for (std::size_t i = 0; i < input.texts.size(); ++i) input.texts[i] = kStartupTexts[i];
  if (size > 1) {
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (std::size_t i = 0; i < input.texts.size(); ++i) {
      const std::size_t cut = rest.find('\n');
      input.texts[i] = rest.substr(0, cut);
      if (cut == std::string_view::npos) break;
      rest.remove_prefix(cut + 1);
    }
  }
  return input;
}

}  // namespace fuzz
