/*
 * Makes a quoted text printable in one pass: well-formed UTF-8 sequences are copied whole, while a
 * stray byte or a control character becomes one replacement character.
 */
#include "api/showable_text.h"

#include "numeric/utf8.h"

namespace diedre::api::detail {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Needs one whole, well-formed sequence, never an empty one; C2's second byte is then at least 80,
// so testing the upper bound is enough.
bool IsControl(std::string_view sequence) {
  const auto lead = static_cast<unsigned char>(sequence[0]);
  if (sequence.size() == 1) return (lead < 0x20 && lead != '\t') || lead == 0x7F;
  // U+0080-U+009F, the C1 controls, are C2 80 to C2 9F.
  return sequence.size() == 2 && lead == 0xC2 && static_cast<unsigned char>(sequence[1]) <= 0x9F;
}

}  // namespace

bool MayNeedReplacing(std::string_view text) noexcept {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) return true;  // outside printable ASCII: look closer
  }
  return false;
}

std::string ShowableText(std::string_view text) {
  if (!MayNeedReplacing(text)) return std::string(text);
  std::string shown;
  // A replaced single byte grows by two, so the 16 spare bytes cover eight of them before the
  // string may reallocate.
  shown.reserve(text.size() + 16);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = numeric::utf8::SequenceLength(text, i);
    if (length == 0) {
      shown.append(kReplacement);  // one replacement per stray byte
      ++i;
      continue;
    }
    const std::string_view sequence = text.substr(i, length);
    if (IsControl(sequence)) {
      shown.append(kReplacement);
    } else {
      shown.append(sequence);
    }
    i += length;
  }
  return shown;
}

}  // namespace diedre::api::detail
