// Text to number alone: the whole input is one box's text, read with "." and
// with "," as the decimal separator.
//
// For each separator: the scan and the computation agree on the rejection;
// an accepted text gives a finite value of the text's sign, which TextToNumber
// returns bit for bit; a rejected text raises the conversion error with the
// text quoted whole (or the long-message text); storing the value raises the
// overflow error exactly when its magnitude rounds to 2^127 or more, and
// otherwise keeps it to within half a unit of the 40-bit significand; the
// stored value's text reads back to the same six bytes. After every step the
// extended unit is in its start-up state.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_checks.h"
#include "numeric/errors.h"
#include "numeric/number_to_text.h"
#include "numeric/text_to_number.h"

namespace {

using numeric::Real6;
using numeric::Rejection;

bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

// Read from the bits, so that a NaN raises no flag of its own here.
bool IsFinite(long double x) {
  std::uint16_t sign_exponent;
  std::memcpy(&sign_exponent, reinterpret_cast<const unsigned char*>(&x) + 8, 2);
  return (sign_exponent & 0x7FFF) != 0x7FFF;
}

bool IsDigits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A digit string lies inside the text it was scanned from.
bool Inside(std::string_view part, std::string_view text) {
  return part.empty() ||
         (part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size());
}

void CheckStore(long double value, char separator) {
  const long double magnitude = value < 0 ? -value : value;
  const bool must_overflow = magnitude >= fuzz::kOverflowThreshold;
  Real6 r;
  try {
    r = numeric::FromExtended(fuzz::Ext(value));
  } catch (const numeric::EOverflow& e) {
    fuzz::CheckStartupState("after the overflow error of a stored value");
    if (!must_overflow) fuzz::Fail("a value in range raised the overflow error", fuzz::HexExtended(value));
    if (e.Message() != fuzz::kOverflow) fuzz::Fail("wrong overflow message", e.Message());
    return;
  }
  if (must_overflow) fuzz::Fail("a value beyond the range was stored", fuzz::HexExtended(value));
  const long double back = fuzz::Ld(numeric::ToExtended(r));
  if (magnitude < fuzz::kZeroThreshold) {
    if (!r.is_zero() || r.bytes() != Real6().bytes()) {
      fuzz::Fail("a value below the range did not store as the one zero",
                 fuzz::HexExtended(value) + " -> " + fuzz::HexBytes(r));
    }
    return;
  }
  if (r.is_zero() || r.negative() != (value < 0)) {
    fuzz::Fail("a stored value lost its sign or its magnitude",
               fuzz::HexExtended(value) + " -> " + fuzz::HexBytes(r));
  }
  const long double err = back > value ? back - value : value - back;
  if (err > magnitude * 0x1p-40L) {
    fuzz::Fail("a stored value is more than half a unit away",
               fuzz::HexExtended(value) + " -> " + fuzz::HexExtended(back));
  }
  // The shown text (15 digits) reads back to the very same six bytes.
  const std::string text = numeric::NumberToText(r, separator);
  char buf[numeric::kMaxNumberText];
  const std::size_t len = numeric::NumberToText(r, separator, buf);
  if (std::string_view(buf, len) != text) {
    fuzz::Fail("the two number-to-text conversions differ", text + " / " + std::string(buf, len));
  }
  fuzz::CheckStartupState("after number to text");
  Real6 again;
  try {
    again = numeric::TextToReal6(text, separator);
  } catch (const numeric::EError& e) {
    fuzz::Fail("a stored value's text does not read back", text + " -> " + e.Message());
  }
  if (again != r) {
    fuzz::Fail("a stored value's text reads back to other bytes",
               text + ": " + fuzz::HexBytes(r) + " -> " + fuzz::HexBytes(again));
  }
}

void CheckOne(std::string_view text, char separator) {
  const numeric::ScannedNumber s = numeric::ScanNumber(text, separator);
  if (!IsDigits(s.integer_digits) || !IsDigits(s.fraction_digits) ||
      !Inside(s.integer_digits, text) || !Inside(s.fraction_digits, text)) {
    fuzz::Fail("the scan took something other than digits of the text");
  }
  if (s.exponent <= -5000 || s.exponent >= 5000) {
    fuzz::Fail("the scanned exponent is out of its bounds", std::to_string(s.exponent));
  }
  const numeric::ParsedNumber p = numeric::ParseNumber(text, separator);
  fuzz::CheckStartupState("after ParseNumber");
  if (s.rejection != Rejection::kNone && p.rejection != s.rejection) {
    fuzz::Fail("the computation does not keep the scan's rejection");
  }
  if (p.rejection == Rejection::kNone) {
    const long double v = fuzz::Ld(p.value);
    if (!IsFinite(v)) fuzz::Fail("an accepted text gave a value that is not finite");
    if ((v < 0 && !s.negative) || (v > 0 && s.negative)) {
      fuzz::Fail("an accepted value has the wrong sign", fuzz::HexExtended(v));
    }
  }

  long double converted = 0.0L;
  bool thrown = false;
  try {
    converted = fuzz::Ld(numeric::TextToNumber(text, separator));
  } catch (const numeric::EConvertError& e) {
    thrown = true;
    fuzz::CheckStartupState("after the conversion error");
    if (p.rejection == Rejection::kNone) fuzz::Fail("an accepted text raised the conversion error");
    if (e.Message() != fuzz::ExpectedConvertMessage(text)) {
      fuzz::Fail("the conversion error does not quote the text whole",
                 fuzz::HexText(e.Message()));
    }
  } catch (const std::exception& e) {
    fuzz::Fail("text to number raised something other than the conversion error", e.what());
  }
  fuzz::CheckStartupState("after TextToNumber");
  if (!thrown) {
    if (p.rejection != Rejection::kNone) fuzz::Fail("a rejected text raised no error");
    if (!SameBits(converted, fuzz::Ld(p.value))) {
      fuzz::Fail("TextToNumber and ParseNumber give different values",
                 fuzz::HexExtended(converted) + " / " + fuzz::HexExtended(fuzz::Ld(p.value)));
    }
    CheckStore(converted, separator);
    fuzz::CheckStartupState("after storing the value");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::SetCurrentInput(data, size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckOne(text, '.');
  CheckOne(text, ',');
  fuzz::CheckStartupState("at the end of the input");
  return 0;
}
