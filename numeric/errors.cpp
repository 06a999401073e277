#include "numeric/errors.h"

#include "numeric/extended.h"

namespace numeric {

std::string DisplayText(std::string_view message) {
  std::string text(message);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) {
    text.push_back('.');
  }
  return text;
}

}  // namespace numeric

namespace numeric {

void ThrowFromFlags(std::uint16_t flags) {
  if ((flags & extended::kInvalidFlag) != 0) throw EInvalidOp();
  if ((flags & extended::kZeroDivideFlag) != 0) throw EZeroDivide();
  throw EOverflow();
}

}  // namespace numeric
