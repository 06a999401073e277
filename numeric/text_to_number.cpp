#include "numeric/text_to_number.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "numeric/errors.h"
#include "numeric/extended.h"
#include "numeric/utf8.h"

namespace numeric {
namespace {

#include "numeric/pow10_table.inc"

template <std::size_t N>
constexpr std::array<Extended, N> Values(const extended::Bits (&images)[N]) {
  std::array<Extended, N> values{};
  for (std::size_t i = 0; i < N; ++i) values[i] = Extended::FromBits(images[i]);
  return values;
}
constexpr std::array<Extended, std::size(kPow10Small)> kPow10SmallValue = Values(kPow10Small);
constexpr std::array<Extended, std::size(kPow10Medium)> kPow10MediumValue = Values(kPow10Medium);
constexpr std::array<Extended, std::size(kPow10Large)> kPow10LargeValue = Values(kPow10Large);
constexpr Extended kTen = Extended::FromBits({0xA000000000000000ULL, 0x4002});
constexpr Extended kInfinity = Extended::FromBits({0x8000000000000000ULL, 0x7FFF});

// Digits are taken for the exponent only while its value is below this.
constexpr int kExponentDigitLimit = 500;

// The message is built in room for 4096 characters.
constexpr std::size_t kMessageRoom = 4096;
constexpr std::size_t kTemplateFixedChars = messages::kConvertError.size() - 2;  // without %s
static_assert(kTemplateFixedChars == 42, "the conversion message template changed");
// The longest text that still fits quoted: 4054 characters; 4055 do not.
constexpr std::size_t kLongestQuotedText = kMessageRoom - kTemplateFixedChars;

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 8. The digits of steps 3 and 4 as a whole number: for each digit one
//    multiplication by ten and one addition, each rounded.
//    While the whole number stays below 2^63 each of these steps is exact
//    and raises no flag, so the first digits are taken in integers and the
//    number loaded once: the same bits, without the unit.
Extended AccumulateDigits(std::string_view integer, std::string_view fraction,
                          ExtendedContext& unit) {
  constexpr std::int64_t kExactBelow = (INT64_MAX - 9) / 10;  // 10 m + 9 still below 2^63
  std::int64_t m = 0;
  bool exact = true;
  InUnit v(unit, Extended());
  for (const std::string_view digits : {integer, fraction}) {
    for (const char c : digits) {
      if (exact) {
        if (m <= kExactBelow) {
          m = m * 10 + (c - '0');
          continue;
        }
        v = InUnit(unit, Extended::FromInt(m));
        exact = false;
      }
      v = v * kTen;
      v = v + Extended::FromInt(c - '0');
    }
  }
  return exact ? Extended::FromInt(m) : v.value();
}

// 8. Then up to three factors, each the extended number nearest to its power
//    of ten, each product or quotient rounded: 10^(m mod 32), then
//    10^(32 x ((m div 32) mod 16)), then 10^(512 x (m div 512)).
Extended Scale(const Extended& x, std::int64_t n, ExtendedContext& unit) {
  InUnit v(unit, x);
  const std::uint64_t m = static_cast<std::uint64_t>(n < 0 ? -n : n);
  // Indices into the tables, below 32 and 16: a size_t on 32-bit targets too.
  const auto small = static_cast<std::size_t>(m % 32);
  const auto medium = static_cast<std::size_t>((m / 32) % 16);
  const std::uint64_t large = m / 512;
  // 10^5120 and beyond exceed the extended range: the nearest extended number
  // is then infinite. That can only happen for n < 0 (the exponent's value is
  // below 5000, so 5120 or more fraction digits), where the quotient is zero,
  // or NaN, an invalid operation, when the digits themselves have overflowed:
  // infinity over infinity.
  const Extended large_factor = large < kPow10LargeValue.size() ? kPow10LargeValue[static_cast<std::size_t>(large)] : kInfinity;
  if (n > 0) {
    v = v * kPow10SmallValue[small];
    if (medium != 0) v = v * kPow10MediumValue[medium];
    if (large != 0) v = v * large_factor;
  } else if (n < 0) {
    v = v / kPow10SmallValue[small];
    if (medium != 0) v = v / kPow10MediumValue[medium];
    if (large != 0) v = v / large_factor;
  }
  return v;
}

}  // namespace

ScannedNumber ScanNumber(std::string_view text, char separator) noexcept {
  ScannedNumber s;
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto at = [&](std::size_t k) { return k < n ? text[k] : '\0'; };
  // A separator outside ASCII could only match a byte inside a UTF-8 sequence.
  const bool separator_usable = static_cast<unsigned char>(separator) < 0x80 && separator != '\0';

  // 1. Leading spaces: code 32 only; a tab is not skipped.
  while (i < n && text[i] == ' ') ++i;
  // 2. An optional sign.
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    s.negative = text[i] == '-';
    ++i;
  }
  // 3. The integer digits, possibly none.
  std::size_t start = i;
  while (i < n && IsDigit(text[i])) ++i;
  s.integer_digits = text.substr(start, i - start);
  // 4. The separator, then the fraction digits, possibly none.
  bool took_separator = false;
  if (separator_usable && i < n && text[i] == separator) {
    took_separator = true;
    ++i;
    start = i;
    while (i < n && IsDigit(text[i])) ++i;
    s.fraction_digits = text.substr(start, i - start);
  }
  // 5. Nothing taken by 3 and 4: rejected. The separator alone is enough.
  if (s.integer_digits.empty() && !took_separator) {
    s.rejection = Rejection::kNoDigits;
    return s;
  }
  // 6. The exponent: "E" or "e", an optional sign, digits while the value so
  //    far is below 500. "E" without digits is exponent 0.
  if (at(i) == 'E' || at(i) == 'e') {
    ++i;
    bool exponent_negative = false;
    if (at(i) == '+' || at(i) == '-') {
      exponent_negative = at(i) == '-';
      ++i;
    }
    int e = 0;
    while (e < kExponentDigitLimit && i < n && IsDigit(text[i])) {
      e = e * 10 + (text[i] - '0');
      ++i;
    }
    s.exponent = exponent_negative ? -e : e;
  }
  // 7. Trailing spaces; anything else left (a digit left over by step 6 too)
  //    rejects the text.
  while (i < n && text[i] == ' ') ++i;
  if (i != n) s.rejection = Rejection::kTrailingCharacters;
  return s;
}

ParsedNumber ParseNumber(std::string_view text, char separator) noexcept {
  ExtendedContext unit;
  return ParseNumber(text, separator, unit);
}

ParsedNumber ParseNumber(std::string_view text, char separator, ExtendedContext& unit) noexcept {
  // 1-7. The shape of the text.
  const ScannedNumber s = ScanNumber(text, separator);
  if (s.rejection != Rejection::kNone) return {s.rejection, Extended()};

  // 9. The settings in force are saved and the pending flags cleared; the
  //    computation runs with every error masked.
  const ExtendedContext::Settings saved = unit.EnterMaskedComputation();

  // 8. The whole number, scaled by n = exponent - number of fraction digits,
  //    then negated for "-".
  const std::int64_t n = static_cast<std::int64_t>(s.exponent) -
                        static_cast<std::int64_t>(s.fraction_digits.size());
  Extended v = AccumulateDigits(s.integer_digits, s.fraction_digits, unit);
  v = Scale(v, n, unit);
  if (s.negative) v = -v;

  // 9. Only overflow and invalid operation reject the text; an underflow is
  //    not an error. Then the flags are cleared and the settings restored.
  const std::uint16_t flags = unit.FlagsAfter(v);
  unit.LeaveMaskedComputation(saved);
  if ((flags & extended::kInvalidFlag) != 0) return {Rejection::kInvalidOperation, Extended()};
  if ((flags & extended::kOverflowFlag) != 0) return {Rejection::kOutOfExtendedRange, Extended()};
  return {Rejection::kNone, v};
}

namespace {

// Where the text goes in the conversion message.
constexpr std::size_t kQuoteAt = messages::kConvertError.find("%s");

bool Quotable(std::string_view text) {
  return utf8::CountCharacters(text) <= kLongestQuotedText;
}

// 10. Built by substitution; the text is never used as a format.
std::string QuotingMessage(std::string_view text) {
  const std::string_view tmpl = messages::kConvertError;
  std::string message;
  message.reserve(tmpl.size() - 2 + text.size());
  message.append(tmpl.substr(0, kQuoteAt));
  message.append(text);
  message.append(tmpl.substr(kQuoteAt + 2));
  return message;
}

}  // namespace

std::string ConvertErrorMessage(std::string_view text) {
  // 10. Built in room for 4096 characters.
  if (!Quotable(text)) return std::string(messages::kFormatTooLong);
  return QuotingMessage(text);
}

Extended TextToNumber(std::string_view text, char separator) {
  ExtendedContext unit;
  return TextToNumber(text, separator, unit);
}

Extended TextToNumber(std::string_view text, char separator, ExtendedContext& unit) {
  const ParsedNumber p = ParseNumber(text, separator, unit);
  // 10. A rejected text raises the conversion error.
  if (p.rejection != Rejection::kNone) {
    if (!Quotable(text)) throw EConvertError(std::string(messages::kFormatTooLong));
    throw EConvertError(QuotingMessage(text), kQuoteAt, text.size());
  }
  return p.value;
}

Real6 TextToReal6(std::string_view text, char separator, ExtendedContext& unit) {
  // 1-10.
  const Extended value = TextToNumber(text, separator, unit);
  // 11. The accepted value is stored; beyond the range is the overflow error.
  return FromExtended(value, unit);
}

Real6 TextToReal6(std::string_view text, char separator) {
  ExtendedContext unit;
  return TextToReal6(text, separator, unit);
}

}  // namespace numeric
