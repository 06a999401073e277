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
// unit of each other.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "numeric/engine_soft.h"
#include "tests/support/units_between.h"
#include "tests/support/x87_ops.h"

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
      if (FiniteNonZero(a) && FiniteNonZero(b)) {
        if (UnitsBetween(got, want.value) > 1) {
          Violated(name, a, b, "more than one unit from FPATAN", got, f.bits, want.value, want.flags);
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
