#include "numeric/text_to_number.h"

#include <emmintrin.h>

#include <array>
#include <bit>
#include <cstddef>

#include "numeric/errors.h"
#include "numeric/fpu.h"

namespace numeric {
namespace {

#include "numeric/pow10_table.inc"

// Digits are taken for the exponent only while its value is below this.
constexpr int kExponentDigitLimit = 500;

// The message is built in room for 4096 characters.
constexpr std::size_t kMessageRoom = 4096;
constexpr std::size_t kTemplateFixedChars = messages::kConvertError.size() - 2;  // without %s
static_assert(kTemplateFixedChars == 42, "the conversion message template changed");
// The longest text that still fits quoted: 4054 code points; 4055 does not.
constexpr std::size_t kLongestQuotedText = kMessageRoom - kTemplateFixedChars;

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr int kExtendedBias = 16383;

// Digits accumulate in an unsigned integer while the result stays below 2^64:
// there every extended step v * 10 + d is exact, so the integer gives the very
// value (and no flag) that the extended steps give. 19 digits always fit.
constexpr std::size_t kExactDigits = 19;

[[gnu::always_inline]] inline long double AccumulateDigits(std::string_view integer,
                                                          std::string_view fraction) {
  std::uint64_t exact = 0;
  std::size_t taken = 0;
  long double v = 0.0L;
  bool extended = false;
  auto take = [&](char c) {
    const unsigned d = static_cast<unsigned>(c - '0');
    if (!extended) {
      if (taken < kExactDigits) {
        exact = exact * 10 + d;
        ++taken;
        return;
      }
      v = static_cast<long double>(exact);
      extended = true;
    }
    // Each digit: one multiplication by ten and one addition, each rounded.
    v = v * 10.0L;
    v = v + static_cast<long double>(d);
  };
  for (char c : integer) take(c);
  for (char c : fraction) take(c);
  return extended ? v : static_cast<long double>(exact);
}

// The whole number that the digits make, when there are at most 19 of them.
[[gnu::always_inline]] inline bool ExactWhole(std::string_view integer, std::string_view fraction,
                                              std::uint64_t& whole) {
  if (integer.size() + fraction.size() > kExactDigits) return false;
  std::uint64_t v = 0;
  for (char c : integer) v = v * 10 + static_cast<unsigned>(c - '0');
  for (char c : fraction) v = v * 10 + static_cast<unsigned>(c - '0');
  whole = v;
  return true;
}

// 10^k for k up to 27 is exact in the extended format (5^27 < 2^63), so the
// division of a whole number by it can be carried out on integers.
constexpr int kExactPowersOfTen = 27;

constexpr std::array<std::uint64_t, kExactPowersOfTen + 1> PowersOfFive() {
  std::array<std::uint64_t, kExactPowersOfTen + 1> p{};
  p[0] = 1;
  for (std::size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 5;
  return p;
}
constexpr auto kPow5 = PowersOfFive();

// An extended number from its 64-bit significand and biased exponent (sign
// positive), written as one 16-byte store that the 10-byte load lies inside.
long double ExtendedFromBits(std::uint64_t significand, int biased_exponent) {
  alignas(16) unsigned char image[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(image),
                  _mm_set_epi64x(static_cast<long long>(biased_exponent),
                                 static_cast<long long>(significand)));
  long double x;
  asm("fldt %1" : "=t"(x) : "m"(image));
  return x;
}

// whole / 10^k, 1 <= k <= 27, whole != 0: the very value that the extended
// division by the exact 10^k gives, rounded once to the 64-bit significand,
// nearest, ties to even, but computed on integers. No flag is raised, so the
// flags need not be cleared afterwards, and clearing costs more than the
// whole conversion otherwise.
long double QuotientByPowerOfTen(std::uint64_t whole, int k) {
  // whole / 10^k = (whole / 5^k) * 2^-k.
  const std::uint64_t five = kPow5[static_cast<std::size_t>(k)];
  const int whole_zeros = std::countl_zero(whole);
  const std::uint64_t top = whole << whole_zeros;  // leading bit set
  const int five_zeros = std::countl_zero(five);
  const int five_bits = 64 - five_zeros;
  // Shift the dividend so that the quotient has exactly 64 bits.
  const int shift = top >= (five << five_zeros) ? five_bits - 1 : five_bits;
  const std::uint64_t high = top >> (64 - shift);
  const std::uint64_t low = top << shift;
  std::uint64_t quotient;
  std::uint64_t rest;
  asm("divq %4" : "=a"(quotient), "=d"(rest) : "a"(low), "d"(high), "rm"(five) : "cc");
  int exponent = 63 - shift - whole_zeros - k;
  // The rest alone decides the rounding: 5^k is odd, so the exact quotient
  // never lies halfway between two extended numbers.
  if (2 * rest > five) {
    ++quotient;
    // A carry out of the 64 bits would make it 1.0, one binade up. For a
    // whole number below 2^64 the quotient never comes that close below a
    // power of two, so this is a guard only.
    if (quotient == 0) {
      quotient = std::uint64_t{1} << 63;
      ++exponent;
    }
  }
  return ExtendedFromBits(quotient, exponent + kExtendedBias);
}

[[gnu::always_inline]] inline long double Scale(long double v, std::int64_t n) {
  const std::uint64_t m = static_cast<std::uint64_t>(n < 0 ? -n : n);
  const std::uint64_t small = m % 32;
  const std::uint64_t medium = (m / 32) % 16;
  const std::uint64_t large = m / 512;
  // 10^5120 and beyond exceed the extended range: the nearest extended number
  // is then infinite. That can only happen for n < 0 (the exponent's value is
  // below 5000), where the quotient is zero.
  const long double large_factor =
      large < std::size(kPow10Large) ? kPow10Large[large] : __builtin_huge_vall();
  if (n > 0) {
    v = v * kPow10Small[small];
    if (medium != 0) v = v * kPow10Medium[medium];
    if (large != 0) v = v * large_factor;
  } else if (n < 0) {
    v = v / kPow10Small[small];
    if (medium != 0) v = v / kPow10Medium[medium];
    if (large != 0) v = v / large_factor;
  }
  return v;
}

// The status bits that clearing the flags resets: the six flags, stack fault
// and error summary (the busy bit follows error summary).
constexpr std::uint16_t kClearableStatus = 0x00FF;

// The whole status word once `value` has been computed (the value is an input
// of the instruction, so the read cannot move ahead of its computation).
std::uint16_t StatusAfter(const long double& value) {
  std::uint16_t sw;
  asm volatile("fnstsw %0" : "=a"(sw) : "f"(value));
  return sw;
}

// The status word straight into a register.
std::uint16_t Status() {
  std::uint16_t sw;
  asm volatile("fnstsw %0" : "=a"(sw));
  return sw;
}

// The settings around the computation: the settings in force are saved, the
// pending flags cleared and the conversion settings loaded; on leaving, the
// flags are cleared and the saved settings restored. Clearing the flags is
// the one costly instruction of the conversion, dearer than the whole digit
// loop, so it is skipped when the status word shows nothing that it would
// clear: that leaves the unit exactly as clearing would (clearing leaves only
// the condition codes undefined, and they keep their values).
class ConversionSettings {
 public:
  // The start-up settings already mask every error, so there the conversion
  // settings are the ones in force and loading them again changes nothing.
  ConversionSettings() : saved_(fpu::ControlWord()) {
    ClearIfRaised(Status());
    if (saved_ != fpu::kConversionControlWord) fpu::LoadControlWord(fpu::kConversionControlWord);
  }
  ~ConversionSettings() {
    ClearIfRaised(status_);
    if (saved_ != fpu::kConversionControlWord) fpu::LoadControlWord(saved_);
  }
  ConversionSettings(const ConversionSettings&) = delete;
  ConversionSettings& operator=(const ConversionSettings&) = delete;

  // The status word after the last operation; until it is known the flags
  // are cleared unconditionally.
  void Saw(std::uint16_t status) { status_ = status; }
  // No operation since the flags were cleared could raise one.
  void NothingRaised() { status_ = 0; }

 private:
  static void ClearIfRaised(std::uint16_t status) {
    if ((status & kClearableStatus) != 0) fpu::ClearFlags();
  }
  std::uint16_t saved_;
  std::uint16_t status_ = kClearableStatus;
};

}  // namespace

std::size_t CountCodePoints(std::string_view text) noexcept {
  // A well-formed UTF-8 sequence is one character; a byte that belongs to no
  // such sequence (a stray continuation byte, a cut or invalid sequence) is a
  // character of its own, as a display shows it. So invalid bytes cannot
  // make a long text count as short.
  std::size_t count = 0;
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto continuation = [&](std::size_t k) {
    return k < n && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80;
  };
  while (i < n) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
    }
    bool whole = true;
    for (std::size_t k = 1; k < length && whole; ++k) whole = continuation(i + k);
    i += whole ? length : 1;
    ++count;
  }
  return count;
}

namespace {

// Steps 1 to 7, expanded into ScanNumber and into the conversions.
[[gnu::always_inline]] inline ScannedNumber Scan(std::string_view text, char separator) noexcept {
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

}  // namespace

ScannedNumber ScanNumber(std::string_view text, char separator) noexcept {
  return Scan(text, separator);
}

namespace {

// Steps 1 to 9, for ParseNumber, TextToNumber and TextToReal6 alike. It is
// expanded into each of them so that the value stays in the unit's registers
// on its way to the store: a number handed over in memory is read back, in
// parts, right after it was written, and waits for that write.
[[gnu::always_inline]] inline long double Parse(std::string_view text, char separator,
                                                Rejection& rejection) noexcept {
  const ScannedNumber s = Scan(text, separator);
  rejection = s.rejection;
  if (s.rejection != Rejection::kNone) return 0.0L;
  // 8-9. Compute with every error masked, under saved and restored settings;
  //      only overflow and invalid operation reject the text. Underflow is
  //      not an error: the value becomes 0 or a tiny number.
  ConversionSettings settings;
  const std::int64_t n =
      static_cast<std::int64_t>(s.exponent) - static_cast<std::int64_t>(s.fraction_digits.size());
  std::uint64_t whole = 0;
  if (ExactWhole(s.integer_digits, s.fraction_digits, whole) &&
      (n == 0 || (n < 0 && n >= -kExactPowersOfTen && whole != 0))) {
    // A whole number such as "120" is exact; a decimal such as "123.456" is
    // one division by an exact power of ten, done on integers. Neither can
    // raise a flag, so none is tested and none needs clearing.
    long double v = n == 0 ? static_cast<long double>(whole)
                           : QuotientByPowerOfTen(whole, static_cast<int>(-n));
    if (s.negative) v = -v;
    settings.NothingRaised();
    return v;
  }
  long double v = AccumulateDigits(s.integer_digits, s.fraction_digits);
  v = Scale(v, n);
  if (s.negative) v = -v;
  const std::uint16_t status = StatusAfter(v);
  settings.Saw(status);
  const std::uint16_t flags = status & fpu::kAllFlags;
  if ((flags & fpu::kInvalidFlag) != 0) {
    rejection = Rejection::kInvalidOperation;
    return 0.0L;
  }
  if ((flags & fpu::kOverflowFlag) != 0) {
    rejection = Rejection::kOutOfExtendedRange;
    return 0.0L;
  }
  return v;
}

}  // namespace

ParsedNumber ParseNumber(std::string_view text, char separator) noexcept {
  ParsedNumber result;
  result.value = Parse(text, separator, result.rejection);
  return result;
}

std::string ConvertErrorMessage(std::string_view text) {
  // 10. Built by substitution into room for 4096 characters; the text is
  //     never used as a format.
  if (CountCodePoints(text) > kLongestQuotedText) return std::string(messages::kFormatTooLong);
  const std::string_view tmpl = messages::kConvertError;
  const std::size_t hole = tmpl.find("%s");
  std::string message;
  message.reserve(tmpl.size() - 2 + text.size());
  message.append(tmpl.substr(0, hole));
  message.append(text);
  message.append(tmpl.substr(hole + 2));
  return message;
}

long double TextToNumber(std::string_view text, char separator) {
  Rejection rejection;
  const long double value = Parse(text, separator, rejection);
  if (rejection != Rejection::kNone) throw EConvertError(ConvertErrorMessage(text));
  return value;
}

Real6 TextToReal6(std::string_view text, char separator) {
  Rejection rejection;
  const long double value = Parse(text, separator, rejection);
  if (rejection != Rejection::kNone) throw EConvertError(ConvertErrorMessage(text));
  // 11. The accepted value is stored; beyond the range is the overflow error.
  return FromExtended(value);
}

}  // namespace numeric
