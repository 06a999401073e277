// The x87 reference operations (tests/support/x87_ops.h) leave the caller's
// own x87 registers as they were: each asm pushes its operands itself, and
// the compiler, told which stack registers it takes, keeps its long doubles
// out of them. Eight long double sums live across every call make GCC keep
// seven of them on the eight-deep register stack; two pushes it does not
// know of overflow it, which turns the sums into the stack fault's NaN.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/x87_ops.h"

namespace {

constexpr x87::Image kOne{0x8000000000000000ULL, 0x3FFF};
constexpr x87::Image kFour{0x8000000000000000ULL, 0x4001};

// The comparison outcome, as an image: ZF in bit 0, PF in bit 1, CF in bit 2.
x87::Outcome AsOutcome(const x87::Comparison& c) {
  return {{static_cast<std::uint64_t>((c.zf ? 1 : 0) | (c.pf ? 2 : 0) | (c.cf ? 4 : 0)), 0}, c.flags};
}

// One call of each operation, inlined where it is used.
#define X87_CALL(name, expression) \
  [[gnu::always_inline]] inline x87::Outcome name() { return expression; }
X87_CALL(AddOnes, x87::Add(kOne, kOne))
X87_CALL(FourMinusOne, x87::Sub(kFour, kOne))
X87_CALL(FourTimesFour, x87::Mul(kFour, kFour))
X87_CALL(OneByFour, x87::Div(kOne, kFour))
X87_CALL(AtanOfOne, x87::Atan2(kOne, kOne))
X87_CALL(RootOfFour, x87::Sqrt(kFour))
X87_CALL(OneAgainstFour, AsOutcome(x87::CompareQuiet(kOne, kFour)))
X87_CALL(FourAgainstFour, AsOutcome(x87::CompareSignalling(kFour, kFour)))
X87_CALL(MinusFour, x87::FromInt64(-4))
X87_CALL(OneFromDouble, x87::FromDouble(0x3FF0000000000000ULL))
#undef X87_CALL

// Runs the operation `n` times while eight long double sums stay live in
// registers across it, and gives the last outcome and what the sums come to.
// Not inlined, so that the sums are the only long doubles of the loop; the
// operation is, so that no call empties the register stack around it.
template <x87::Outcome (*Op)()>
[[gnu::noinline]] long double Crowded(int n, long double step, x87::Outcome& last) {
  long double a = 1, b = 2, c = 3, d = 4, e = 5, f = 6, g = 7, h = 8;
  for (int i = 0; i < n; ++i) {
    last = Op();
    a += step;
    b += step;
    c += step;
    d += step;
    e += step;
    f += step;
    g += step;
    h += step;
  }
  return a * b - c * d + e * f - g * h;
}

struct Case {
  const char* name;
  long double (*crowded)(int, long double, x87::Outcome&);
  x87::Image want;
  std::uint16_t flags;
};

TEST(X87Ops, LeaveTheCallersRegistersAsTheyWere) {
  const Case cases[] = {
      {"Add", Crowded<AddOnes>, {0x8000000000000000ULL, 0x4000}, 0},
      {"Sub", Crowded<FourMinusOne>, {0xC000000000000000ULL, 0x4000}, 0},
      {"Mul", Crowded<FourTimesFour>, {0x8000000000000000ULL, 0x4003}, 0},
      {"Div", Crowded<OneByFour>, {0x8000000000000000ULL, 0x3FFD}, 0},
      // arctan(1 / 1) = pi / 4, inexact.
      {"Atan2", Crowded<AtanOfOne>, {0xC90FDAA22168C235ULL, 0x3FFE}, 0x20},
      {"Sqrt", Crowded<RootOfFour>, {0x8000000000000000ULL, 0x4000}, 0},
      // 1 against 4: below, so CF alone; 4 against 4: equal, ZF alone.
      {"CompareQuiet", Crowded<OneAgainstFour>, {4, 0}, 0},
      {"CompareSignalling", Crowded<FourAgainstFour>, {1, 0}, 0},
      {"FromInt64", Crowded<MinusFour>, {0x8000000000000000ULL, 0xC001}, 0},
      {"FromDouble", Crowded<OneFromDouble>, kOne, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    x87::Outcome last{};
    // After three steps of 1/2 the sums are 2.5 ... 9.5.
    const long double sums = c.crowded(3, 0.5L, last);
    EXPECT_EQ(sums, 2.5L * 3.5L - 4.5L * 5.5L + 6.5L * 7.5L - 8.5L * 9.5L);
    EXPECT_EQ(last.value.significand, c.want.significand);
    EXPECT_EQ(last.value.sign_exponent, c.want.sign_exponent);
    EXPECT_EQ(last.flags, c.flags);
  }
}

}  // namespace
