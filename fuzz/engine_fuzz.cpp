// The software extended unit against the x87, operation by operation. The
// input is cut into records of 21 bytes (a short last one is padded with
// zeros): byte 0 picks the operation, bytes 1-10 are the first operand and
// bytes 11-20 the second, each an 80-bit image (significand, then sign and
// exponent, little-endian), so that every encoding comes up, the unsupported
// ones too. The loads take the first operand's low 8 bytes as a double or an
// integer.
//
// Add, sub, mul, div, sqrt, both comparisons and both loads must give the
// x87's result and flags bit for bit. The arctangent is the x87's exactly on
// zeros, infinities, NaNs and the unsupported encodings; on finite non-zero
// operands the unit's FPATAN may miss the correctly rounded value by a unit
// in the last place, so there the two results are of one sign and within one
// unit of each other, and their flags are the same, but for underflow where
// a result lies at the bottom of the normal range or below it (tininess
// before or after rounding). On the x87 engine, its arctangent to be stored
// (FPATAN, or the software engine's where FPATAN's might store otherwise)
// must also store as the software engine's does, with its flags exactly.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <optional>

#include "numeric/engine_soft.h"
#include "tests/support/units_between.h"
#include "tests/support/x87_ops.h"
#if DIEDRE_EXTENDED_ENGINE_X87
#include "numeric/errors.h"
#include "numeric/extended.h"
#include "numeric/real6.h"
#endif

namespace {

namespace soft = numeric::soft;
using soft::Value;

constexpr std::size_t kRecord = 21;
constexpr const char* kOpNames[] = {"add",           "sub",           "mul",         "div",
                                    "sqrt",          "quiet compare", "signalling compare",
                                    "load double",   "load integer",  "atan2"};
constexpr int kOps = sizeof kOpNames / sizeof kOpNames[0];

Value Read(const unsigned char* p) {
  Value v{};
  std::memcpy(&v.significand, p, 8);
  std::memcpy(&v.sign_exponent, p + 8, 2);
  return v;
}

x87::Image Image(Value v) { return {v.significand, v.sign_exponent}; }
bool Same(Value v, const x87::Image& h) {
  return v.significand == h.significand && v.sign_exponent == h.sign_exponent;
}

[[noreturn]] void Violated(const char* op, Value a, Value b, const char* what, Value soft_value,
                           unsigned soft_flags, const x87::Image& hw_value, unsigned hw_flags) {
  std::fprintf(stderr,
               "invariant violated: %s, %s\n  a    %04X:%016llX\n  b    %04X:%016llX\n"
               "  soft %04X:%016llX flags %02X\n  x87  %04X:%016llX flags %02X\n",
               op, what, a.sign_exponent, static_cast<unsigned long long>(a.significand),
               b.sign_exponent, static_cast<unsigned long long>(b.significand),
               soft_value.sign_exponent, static_cast<unsigned long long>(soft_value.significand),
               soft_flags, hw_value.sign_exponent,
               static_cast<unsigned long long>(hw_value.significand), hw_flags);
  std::abort();
}

int Biased(Value v) { return v.sign_exponent & 0x7FFF; }
// A normal number, or a denormal or pseudo-denormal one: what FPATAN rounds.
bool FiniteNonZero(Value v) {
  const bool normal = Biased(v) != 0 && Biased(v) != 0x7FFF && (v.significand >> 63) != 0;
  return normal || (Biased(v) == 0 && v.significand != 0);
}

using test_support::UnitsBetween;

// The arctangents' flags agree: the same bits, but for underflow where one
// of the results lies in the smallest normal binade or below it.
bool SameArcTanFlags(Value soft_value, std::uint16_t soft_flags, const x87::Outcome& hw) {
  const unsigned differ = static_cast<unsigned>(soft_flags ^ hw.flags);
  if (differ == 0) return true;
  const bool at_bottom = Biased(soft_value) <= 1 || (hw.value.sign_exponent & 0x7FFF) <= 1;
  return differ == soft::kUnderflow && at_bottom;
}

#if DIEDRE_EXTENDED_ENGINE_X87
std::optional<numeric::Real6> Stored(const numeric::Extended& v) {
  try {
    return numeric::FromExtended(v);
  } catch (const numeric::EError&) {
    return std::nullopt;
  }
}

// The x87 engine's ArcTan2 against the software engine's result: the same
// store (or the same refusal) and exactly the same flags.
void CheckEngineArcTan(Value a, Value b, Value soft_value, std::uint16_t soft_flags) {
  numeric::LoadStartupSettings();
  numeric::ExtendedContext unit;
  const numeric::Extended r = unit.ArcTan2(numeric::Extended::FromBits(soft::ToBits(a)),
                                           numeric::Extended::FromBits(soft::ToBits(b)));
  const std::uint16_t flags = unit.FlagsAfter(r);
  numeric::LoadStartupSettings();
  if (flags != soft_flags) {
    Violated("atan2 of the x87 engine", a, b, "the flags differ from the software engine's",
             soft_value, soft_flags, Image(soft::FromBits(r.Bits())), flags);
  }
  if (Stored(r) != Stored(numeric::Extended::FromBits(soft::ToBits(soft_value)))) {
    Violated("atan2 of the x87 engine", a, b, "stores otherwise than the software engine's",
             soft_value, soft_flags, Image(soft::FromBits(r.Bits())), flags);
  }
}
#endif

soft::Order Expected(const x87::Comparison& c) {
  return c.pf ? soft::Order::kUnordered
         : c.zf ? soft::Order::kEqual
         : c.cf ? soft::Order::kLess
                : soft::Order::kGreater;
}

void CheckRecord(const unsigned char* r) {
  const int op = r[0] % kOps;
  const Value a = Read(r + 1), b = Read(r + 11);
  const char* name = kOpNames[op];
  soft::Flags f;
  Value got{};
  x87::Outcome want;
  switch (op) {
    case 0: got = soft::Add(a, b, f); want = x87::Add(Image(a), Image(b)); break;
    case 1: got = soft::Sub(a, b, f); want = x87::Sub(Image(a), Image(b)); break;
    case 2: got = soft::Mul(a, b, f); want = x87::Mul(Image(a), Image(b)); break;
    case 3: got = soft::Div(a, b, f); want = x87::Div(Image(a), Image(b)); break;
    case 4: got = soft::Sqrt(a, f); want = x87::Sqrt(Image(a)); break;
    case 5:
    case 6: {
      const soft::Order order = op == 5 ? soft::CompareQuiet(a, b, f) : soft::CompareSignalling(a, b, f);
      const x87::Comparison c = op == 5 ? x87::CompareQuiet(Image(a), Image(b))
                                        : x87::CompareSignalling(Image(a), Image(b));
      if (order != Expected(c) || f.bits != c.flags) {
        const Value shown{static_cast<std::uint64_t>(order), 0};
        Violated(name, a, b, "the order (shown as the value) or the flags differ", shown, f.bits,
                 {static_cast<std::uint64_t>(Expected(c)), 0}, c.flags);
      }
      return;
    }
    case 7: {
      double d;
      std::memcpy(&d, &a.significand, 8);
      got = soft::FromDouble(d, f);
      want = x87::FromDouble(a.significand);
      break;
    }
    case 8:
      got = soft::FromInt64(static_cast<std::int64_t>(a.significand));
      want = x87::FromInt64(static_cast<std::int64_t>(a.significand));
      break;
    default: {
      got = soft::Atan2(a, b, f);
      want = x87::Atan2(Image(a), Image(b));
#if DIEDRE_EXTENDED_ENGINE_X87
      CheckEngineArcTan(a, b, got, f.bits);
#endif
      if (FiniteNonZero(a) && FiniteNonZero(b)) {
        if (UnitsBetween(got, want.value) > 1) {
          Violated(name, a, b, "more than one unit from FPATAN", got, f.bits, want.value, want.flags);
        }
        if (!SameArcTanFlags(got, f.bits, want)) {
          Violated(name, a, b, "the flags differ", got, f.bits, want.value, want.flags);
        }
        return;
      }
      break;
    }
  }
  if (!Same(got, want.value) || f.bits != want.flags) {
    Violated(name, a, b, "the result or the flags differ", got, f.bits, want.value, want.flags);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; at < size; at += kRecord) {
    unsigned char record[kRecord] = {};
    std::memcpy(record, data + at, size - at < kRecord ? size - at : kRecord);
    CheckRecord(record);
  }
  return 0;
}
