// FSQRT.
#include <utility>

#include "numeric/soft/pack.h"
#include "numeric/soft/testing.h"

namespace numeric::soft {
namespace internal {
namespace {

// floor(sqrt(n)) and n - floor(sqrt(n))^2, digit by digit: the slow way, for
// the operands the fast one does not take.
std::pair<u128, u128> IntegerSqrtByDigits(u128 n) {
  u128 root = 0;
  u128 bit = u128{1} << 126;
  while (bit > n) bit >>= 2;
  while (bit != 0) {
    if (n >= root + bit) {
      n -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return {root, n};
}

// 2^15 / sqrt((i + 1/2) / 256) for i = 64..255, truncated: the reciprocal
// square root to about 8 bits on each 256th of [1/4, 1), computed by the
// compiler.
constexpr u64 IntegerSqrtConst(u64 v) {
  u64 r = 0;
  for (int b = 31; b >= 0; --b) {
    const u64 c = r | (u64{1} << b);
    if (c * c <= v) r = c;
  }
  return r;
}
struct ReciprocalSqrtTable {
  std::uint16_t y[192];
};
constexpr ReciprocalSqrtTable MakeReciprocalSqrtTable() {
  ReciprocalSqrtTable t{};
  // 2^30 * 256 / (i + 1/2) = 2^39 / (2i + 1).
  for (u64 i = 64; i < 256; ++i) t.y[i - 64] = static_cast<std::uint16_t>(IntegerSqrtConst((u64{1} << 39) / (2 * i + 1)));
  return t;
}
constexpr ReciprocalSqrtTable kReciprocalSqrt = MakeReciprocalSqrtTable();

// floor(sqrt(n)) and n - floor(sqrt(n))^2 for 2^126 <= n < 2^128, by
// multiplications only. With A = (n >> 64) / 2^64 in [1/4, 1), Y = 1/sqrt(A)
// is taken from the table and refined by three Newton steps
// Y' = Y (3 - A Y^2) / 2 (each doubling the correct bits, 8 to some 60; all
// in 62-bit fixed point, truncated); then S = A Y 2^64 is sqrt(n) to within
// a few dozen units, one step S + (n - S^2) Y / 2^65 brings it within a
// unit or two, and the exact remainder decides the last steps. The estimates
// only make it fast: the root returned is the one whose remainder lies in
// [0, 2 root], whatever they were.
std::pair<u128, u128> IntegerSqrt(u128 n) {
  const u64 a = static_cast<u64>(n >> 64);  // A 2^64, >= 2^62
  u64 y = u64{kReciprocalSqrt.y[(a >> 56) - 64]} << 47;  // Y 2^62, Y in (1, 2]
  for (int step = 0; step < 3; ++step) {
    const u64 y2 = static_cast<u64>((u128{y} * y) >> 64);  // Y^2 2^60
    const u64 ay2 = static_cast<u64>((u128{a} * y2) >> 64);  // A Y^2 2^60, near 2^60
    const u64 e = (u64{3} << 60) - ay2;  // (3 - A Y^2) 2^60, in (2^60, 2^62)
    y = static_cast<u64>((u128{y} * e) >> 61);
  }
  const u128 s0_wide = (u128{a} * y) >> 62;  // A Y 2^64
  u64 s = (s0_wide >> 64) != 0 ? ~u64{0} : static_cast<u64>(s0_wide);
  // One Newton step S + (n - S^2) / (2S), with 1/S = Y 2^-64 and y = Y 2^62,
  // either way: S lies within a few dozen units of sqrt(n), on either side.
  const u128 square = u128{s} * s;
  const bool below = square <= n;
  const u128 r = (below ? n - square : square - n) >> 16;
  if ((r >> 64) != 0) return IntegerSqrtByDigits(n);  // not for any n: the estimate is closer
  const u64 step = static_cast<u64>((u128{static_cast<u64>(r)} * y) >> (62 + 1 + 64 - 16));
  if (below) {
    s = step > ~u64{0} - s ? ~u64{0} : s + step;  // the root is below 2^64
  } else {
    s -= step;  // step < s, the root being above 2^63
  }
  // Mostly one too high by now: that step without a branch.
  u128 root_square = u128{s} * s;
  const u64 high = root_square > n ? 1 : 0;
  s -= high;
  root_square -= (2 * u128{s} + 1) & (u128{0} - high);  // (s + 1)^2 - (2s + 1)
  while (root_square > n) {
    root_square -= 2 * u128{s} - 1;  // (s - 1)^2
    --s;
  }
  u128 rest = n - root_square;
  while (rest > 2 * u128{s}) {  // (s + 1)^2 <= n
    rest -= 2 * u128{s} + 1;
    ++s;
  }
  return {s, rest};
}

// The root of a positive normal or denormal operand, value = significand *
// 2^(exponent - 63) with the significand normalised. n = significand * 2^k
// with k = 63 or 64 so that exponent - 63 - k is even; sqrt(n) lies in
// [2^63, 2^64) and the value is sqrt(n) * 2^((exponent - 63 - k) / 2). The
// root is never a tie: rest > root means above the half-way point, which the
// low word says to the rounding as a round bit and a sticky bit; rest > 0
// below it, as a sticky bit alone. Rounding up never carries: root = 2^64 - 1
// with rest > root would need n > 2^128 - 2^64. The result always lies in
// the interior of the range (its exponent field between 0x1FE0 and 0x5FFF),
// so the rounding's interior is all it needs, and the root no call to the
// ends' part (which cost some 2 ns a root, bench/soft_engine "sqrt").
Value SqrtOfPositive(int exponent, u64 significand, Flags& flags) {
  const int k = (exponent & 1) != 0 ? 64 : 63;
  const auto [root, rest] = IntegerSqrt(u128{significand} << k);
  const u64 low = rest == 0 ? 0 : rest > root ? kLeadingBit | 1 : 1;
  const int biased = (exponent - 63 - k) / 2 + 63 + kBias;
  Value out{};
  RoundPackInterior(0, biased, static_cast<u64>(root), low, flags, out);  // always true, as above
  return out;
}

}  // namespace

[[gnu::noinline]] Value SqrtGeneral(Value a, Flags& flags) {
  const Unpacked ua = Unpack(a);
  switch (ua.kind) {
    case Kind::kUnsupported:
      return Invalid(flags);
    case Kind::kNaN:
      if (ua.signaling) flags.Raise(kInvalid);
      return Quiet(a);
    case Kind::kZero:
      return a;  // sqrt(-0) = -0
    case Kind::kInfinity:
      return ua.negative ? Invalid(flags) : a;
    case Kind::kFinite:
      break;
  }
  if (ua.negative) return Invalid(flags);
  DenormalOperands(ua, ua, flags);
  return SqrtOfPositive(ua.exponent, ua.significand, flags);
}

}  // namespace internal

// The short way: a positive normal operand needs no unpacking. Measured with
// bench/soft_engine ("sqrt, short way"), alternately on the same operands:
// 23.0 ns against 26.2 ns for the general path.
Value Sqrt(Value a, Flags& flags) {
  using namespace internal;
  if (Normal(a) && SignOf(a) == 0) return SqrtOfPositive(Field(a) - kBias, a.significand, flags);
  return SqrtGeneral(a, flags);
}

}  // namespace numeric::soft
