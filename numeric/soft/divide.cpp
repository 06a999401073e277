// FDIV.
#include "numeric/soft/pack.h"
#include "numeric/soft/testing.h"

namespace numeric::soft {
namespace internal {
namespace {

// The quotient of two normalised significands to 128 bits, with the
// remainder as a sticky bit, and its leading bit at 127: a < b is shifted
// one place more, which `lower` says.
inline u128 DivideSignificands(u64 a, u64 b, bool& lower) {
  lower = a < b;
  const u128 n = u128{a} << (lower ? 64 : 63);
  const u64 q_hi = static_cast<u64>(n / b);
  const u128 r = static_cast<u128>(n - u128{q_hi} * b) << 64;  // the remainder < b, shifted
  const u64 q_lo = static_cast<u64>(r / b);
  const bool rest = r != u128{q_lo} * b;
  return (u128{q_hi} << 64) | q_lo | (rest ? 1 : 0);
}

}  // namespace

// Every case of FDIV, out of line.
[[gnu::noinline]] Value DivGeneral(Value a, Value b, Flags& flags) {
  const Unpacked ua = Unpack(a);
  const Unpacked ub = Unpack(b);
  Value result;
  if (NaNOrUnsupported(a, ua, b, ub, flags, result)) return result;
  const bool negative = ua.negative != ub.negative;
  const bool a_inf = ua.kind == Kind::kInfinity, b_inf = ub.kind == Kind::kInfinity;
  const bool a_zero = ua.kind == Kind::kZero, b_zero = ub.kind == Kind::kZero;
  if ((a_inf && b_inf) || (a_zero && b_zero)) return Invalid(flags);
  if (b_zero && !a_inf) {
    flags.Raise(kZeroDivide);
    return Infinity(negative);
  }
  DenormalOperands(ua, ub, flags);
  if (a_inf || b_zero) return Infinity(negative);
  if (a_zero || b_inf) return Zero(negative);
  bool lower;
  const u128 sig = DivideSignificands(ua.significand, ub.significand, lower);
  return RoundPack(SignWord(negative), ua.exponent - ub.exponent - (lower ? 1 : 0) + kBias, sig, flags);
}

}  // namespace internal

// The short way: two normal operands need no unpacking and no
// classification. Measured with bench/soft_engine ("div, short way"),
// alternately on the same normal operands: 8.4 ns against 10.0 ns for the
// general path.
Value Div(Value a, Value b, Flags& flags) {
  using namespace internal;
  if (Normal(a) && Normal(b)) {
    bool lower;
    const u128 sig = DivideSignificands(a.significand, b.significand, lower);
    const int biased = Field(a) - Field(b) + kBias - (lower ? 1 : 0);
    return RoundPack(static_cast<std::uint16_t>((a.sign_exponent ^ b.sign_exponent) & kSign), biased, sig,
                     flags);
  }
  return DivGeneral(a, b, flags);
}

}  // namespace numeric::soft
