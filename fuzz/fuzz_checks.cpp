/*
 * Gives the fuzz targets their shared oracles and one way to stop. A target registers its input
 * first, then runs checks that recompute an expected result or inspect the extended unit; a broken
 * expectation goes to Fail, which prints the registered bytes and aborts. The registered pointer
 * and size are the only state kept between calls, in plain globals without locking.
 */
#include "fuzz/fuzz_checks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "numeric/errors.h"
#include "numeric/extended.h"
#include "numeric/number_to_text.h"
#include "numeric/text_to_number.h"

namespace fuzz {
namespace {

const std::uint8_t* g_data = nullptr;
std::size_t g_size = 0;

}  // namespace

#if defined(DIEDRE_EXTENDED_ENGINE_X87)
unsigned UsedRegisters() {
  // The abridged tag byte of the FXSAVE area: one bit per register.
  alignas(16) unsigned char area[512];
  // FXSAVE writes 512 bytes and faults unless the address is a multiple of 16, hence the size and
  // alignment of the area.
  asm volatile("fxsave %0" : "=m"(area));
  return area[4];
}
#endif

// Keeps the pointer, not a copy, so the buffer must stay alive and unchanged for as long as a
// check may fail on it.
void SetCurrentInput(const std::uint8_t* data, std::size_t size) {
  g_data = data;
  g_size = size;
}

std::string HexText(std::string_view text, std::size_t limit) {
  std::string out;
  char buf[4];
  const std::size_t shown = text.size() < limit ? text.size() : limit;
  for (std::size_t i = 0; i < shown; ++i) {
    // The cast stops a negative char from being sign-extended: byte E9 would otherwise format as
    // FFFFFFE9 and be cut to fit buf, which holds two digits and the terminator.
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(text[i]));
    if (i != 0) out += ' ';
    out += buf;
  }
  // The count is of the whole text, not of the part left out: 300 bytes at a limit of 256 end in
  // "... (300 bytes)".
  if (shown < text.size()) out += " ... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

std::string HexBytes(const numeric::Real6& r) {
  const auto& b = r.bytes();
  return HexText(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

std::string HexExtended(long double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%La", x);
  return buf;
}

void Fail(std::string_view what, std::string_view detail) {
  // A string_view need not end in a null byte, so the precision passes its length.
  std::fprintf(stderr, "\n*** invariant violated: %.*s\n", static_cast<int>(what.size()),
               what.data());
  if (!detail.empty()) {
    std::fprintf(stderr, "    %.*s\n", static_cast<int>(detail.size()), detail.data());
  }
  if (g_data != nullptr) {
    const std::string hex =
        HexText(std::string_view(reinterpret_cast<const char*>(g_data), g_size), 512);
    std::fprintf(stderr, "    input (%zu bytes): %s\n", g_size, hex.c_str());
  }
  std::fflush(stderr);
  std::abort();
}

std::size_t CodePoints(std::string_view text) {
  // Written apart from the core's rule, the other way round: decode the code
  // point that the lead byte announces, then refuse it when it is cut short,
  // longer than it needs to be, a surrogate or beyond U+10FFFF. A refused
  // sequence leaves its lead byte as one character and starts again after it.
  std::size_t n = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    ++n;
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t cp = 0;
    if (lead >= 0xF0 && lead <= 0xF7) {
      length = 4;
      cp = lead & 0x07U;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      cp = lead & 0x0FU;
    } else if (lead >= 0xC0 && lead <= 0xDF) {
      length = 2;
      cp = lead & 0x1FU;
    }
    // The bounds test comes before any continuation byte is read. ASCII, stray continuation bytes
    // and F8 to FF leave length at 0, so they count as one character each.
    bool whole = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; whole && k < length; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      whole = (c >> 6) == 2;
      cp = (cp << 6) | (c & 0x3FU);
    }
    static constexpr std::uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // E2 82 AC gives 0x20AC, at least 0x800, and counts once. C0 80 decodes to 0, below 0x80, so
    // it is refused and its two bytes count separately. Leads F5 to F7 pass the range test above
    // but always exceed 0x10FFFF.
    const bool valid = whole && cp >= kSmallest[length] && cp <= 0x10FFFF &&
                       !(cp >= 0xD800 && cp <= 0xDFFF);
    i += valid ? length : 1;
  }
  return n;
}

std::string ExpectedConvertMessage(std::string_view text) {
  // The limit is in code points, not bytes: 4054 two-byte characters, 8108 bytes, are still quoted
  // whole.
  if (CodePoints(text) > kLongestQuotedText) return std::string(kFormatTooLong);
  std::string m = "'";
  m.append(text);
  m.append(kConvertTail);
  return m;
}

void CheckStartupState(std::string_view where) {
#if defined(DIEDRE_EXTENDED_ENGINE_SOFT)
  // The software engine keeps no state outside the contexts the code hands
  // around: nothing to find here.
  (void)where;
#else
  const std::uint16_t cw = numeric::x87::ControlWord();
  const std::uint16_t sw = numeric::x87::StatusWord();
  const unsigned used = UsedRegisters();
  // The control word must match in full, but of the status word only the error flags count, since
  // ordinary operations may leave other bits such as the condition codes changed.
  if (cw != numeric::x87::kStartupControlWord || (sw & numeric::x87::kErrorFlags) != 0 ||
      used != 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "control word %04X (start-up %04X), status word %04X, register tags %02X",
                  cw, numeric::x87::kStartupControlWord, sw, used);
    Fail(std::string("the extended unit is not in its start-up state ") + std::string(where), buf);
  }
#endif
}

BoxVerdict FirstFailingBox(const std::string_view* boxes, std::size_t count, char separator) {
  for (std::size_t i = 0; i < count; ++i) {
    const numeric::ParsedNumber p = numeric::ParseNumber(boxes[i], separator);
    // Rejection is tested before the value is used, and the first failing box returns at once, so
    // a later box cannot change the verdict.
    if (p.rejection != numeric::Rejection::kNone) return {BoxVerdict::kRejected, i};
    const long double v = Ld(p.value);
    const long double m = v < 0 ? -v : v;
    // The threshold itself is already out of range, because it rounds up to 2^127.
    if (m >= kOverflowThreshold) return {BoxVerdict::kBeyondRange, i};
  }
  return {};
}

numeric::Real6 CheckAngleText(std::string_view text, char separator) {
  // This must come first, since front() on an empty view is undefined.
  if (text.empty()) Fail("an empty angle text");
  if (text.size() >= numeric::kMaxNumberText) Fail("an angle text too long", HexText(text));
  if (text.front() == '-') Fail("a negative angle text", std::string(text));
  for (char c : text) {
    // A minus is allowed at any later position here, as in 1E-5; whether it is well placed is left
    // to the read-back below.
    const bool ok = (c >= '0' && c <= '9') || c == separator || c == 'E' || c == '-';
    if (!ok) Fail("an unexpected character in an angle text", std::string(text));
  }
  numeric::Real6 r;
  try {
    r = numeric::TextToReal6(text, separator);
  } catch (const numeric::EError& e) {
    Fail("an angle text does not read back", std::string(text) + " -> " + e.Message());
  }
  const long double v = Ld(numeric::ToExtended(r));
  // Written as a negated range so that a NaN, for which both comparisons are false, fails as well.
  if (!(v >= 0.0L && v <= 180.0L)) {
    Fail("an angle outside [0, 180]", std::string(text) + " = " + HexExtended(v));
  }
  return r;
}

}  // namespace fuzz

// Every target, and its replay in the tests, starts with the extended unit at
// the program's start-up settings.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  numeric::LoadStartupSettings();
  return 0;
}
