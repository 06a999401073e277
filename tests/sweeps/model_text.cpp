// The parts of the model that need no MPFR: the fault names, the character
// count of a text and the hex of a value, for the sweeps that run without
// the model (fast_path_sweep.cpp, which runs on Windows too).
#include <cstdio>

#include "model.h"

namespace reference {
namespace {

// The well-formed UTF-8 sequences (RFC 3629), by their first byte: how many
// bytes follow it, and the range of the second byte; every byte after the
// second is 80..BF. The narrower second-byte ranges rule out the overlong
// forms (E0 80..9F, F0 80..8F), the surrogates D800..DFFF (ED A0..BF) and
// everything above U+10FFFF (F4 90..BF). C0, C1 and F5..FF start nothing.
struct Lead {
  int follow;
  unsigned char low, high;
};

Lead LeadOf(unsigned char b) {
  if (b < 0x80) return {0, 0, 0};
  if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
  if (b == 0xE0) return {2, 0xA0, 0xBF};
  if (b == 0xED) return {2, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
  if (b == 0xF0) return {3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
  if (b == 0xF4) return {3, 0x80, 0x8F};
  return {-1, 0, 0};  // a continuation byte, C0, C1 or F5..FF
}

}  // namespace

const char* FaultName(Fault f) {
  switch (f) {
    case Fault::kNone:
      return "none";
    case Fault::kConvert:
      return "EConvertError";
    case Fault::kOverflow:
      return "EOverflow";
    case Fault::kInvalidOp:
      return "EInvalidOp";
    case Fault::kZeroDivide:
      return "EZeroDivide";
  }
  return "?";
}

std::size_t CharacterCount(std::string_view t) {
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < t.size()) {
    ++count;
    const Lead lead = LeadOf(static_cast<unsigned char>(t[i]));
    std::size_t length = 1;
    if (lead.follow > 0 && t.size() - i > static_cast<std::size_t>(lead.follow)) {
      const auto second = static_cast<unsigned char>(t[i + 1]);
      bool whole = second >= lead.low && second <= lead.high;
      for (int k = 2; whole && k <= lead.follow; ++k) {
        whole = (static_cast<unsigned char>(t[i + static_cast<std::size_t>(k)]) & 0xC0) == 0x80;
      }
      // A sequence cut short or broken leaves each of its bytes alone.
      if (whole) length += static_cast<std::size_t>(lead.follow);
    }
    i += length;
  }
  return count;
}

std::string HexBytes(const Bytes& b) {
  char buf[3 * 6 + 1];
  for (std::size_t i = 0; i < 6; ++i) std::snprintf(buf + 3 * i, 4, "%02X ", b[i]);
  buf[17] = '\0';
  return buf;
}

std::string HexExtended(std::uint64_t significand, std::uint16_t sign_exponent) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04X:%016llX", sign_exponent,
                static_cast<unsigned long long>(significand));
  return buf;
}

}  // namespace reference
