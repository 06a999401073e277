// Text to number: the conversion every coordinate goes through.
//
// First the text is scanned (spaces, sign, digits, separator, exponent); a
// rejected text keeps the reason. Then the value is computed in extended
// precision with every error masked. The texts are UTF-8: a byte outside ASCII
// is never a digit, a sign, a space or the separator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "numeric/real6.h"

namespace numeric {

enum class Rejection {
  kNone,
  kNoDigits,            // neither integer digits nor the separator (steps 3-5)
  kTrailingCharacters,  // something other than spaces after the number (step 7)
  kOutOfExtendedRange,  // the computation overflowed the extended range (step 9)
  kInvalidOperation,    // the computation was invalid (step 9)
};

struct ScannedNumber {
  Rejection rejection = Rejection::kNone;
  bool negative = false;
  std::string_view integer_digits;
  std::string_view fraction_digits;
  int exponent = 0;  // with its sign; its magnitude stays below 5000
};

// Steps 1 to 7: the shape of the text, without arithmetic.
ScannedNumber ScanNumber(std::string_view text, char separator) noexcept;

struct ParsedNumber {
  Rejection rejection = Rejection::kNone;
  Extended value;
};

// Steps 1 to 9: never throws and never raises an arithmetic error; the
// settings in force are saved and restored around the computation, and the
// unit's flags are left clear.
ParsedNumber ParseNumber(std::string_view text, char separator, ExtendedContext& unit) noexcept;
ParsedNumber ParseNumber(std::string_view text, char separator) noexcept;

// The conversion error's message for a rejected text: the text quoted whole,
// or the fixed long-message text when the filled-in message would not fit in
// room for 4096 characters (a text of 4055 characters or more, counted by
// numeric::utf8::CountCharacters).
std::string ConvertErrorMessage(std::string_view text);

// Steps 1 to 10: raises EConvertError for a rejected text.
Extended TextToNumber(std::string_view text, char separator, ExtendedContext& unit);
Extended TextToNumber(std::string_view text, char separator);

// Text to number, then stored as Real6 (step 11): may raise EOverflow. The
// procedure step by step on the extended type: the conversion of every text
// outside the command, the reference that the command's fast conversion
// (numeric/fast_text_to_number.h) is proven against, and its fallback.
Real6 TextToReal6(std::string_view text, char separator, ExtendedContext& unit);
Real6 TextToReal6(std::string_view text, char separator);

}  // namespace numeric
