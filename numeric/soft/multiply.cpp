// FMUL: every case, the short way first (numeric/soft/multiply.h).
#include "numeric/soft/multiply.h"

#include "numeric/soft/pack.h"
#include "numeric/soft/testing.h"

namespace numeric::soft {
namespace internal {

// Out of line, so that the short way stays a leaf.
[[gnu::noinline]] Value MulGeneral(Value a, Value b, Flags& flags) {
  const Unpacked ua = Unpack(a);
  const Unpacked ub = Unpack(b);
  Value result;
  if (NaNOrUnsupported(a, ua, b, ub, flags, result)) return result;
  const bool negative = ua.negative != ub.negative;
  const bool a_inf = ua.kind == Kind::kInfinity, b_inf = ub.kind == Kind::kInfinity;
  const bool a_zero = ua.kind == Kind::kZero, b_zero = ub.kind == Kind::kZero;
  if ((a_inf && b_zero) || (a_zero && b_inf)) return Invalid(flags);
  DenormalOperands(ua, ub, flags);
  if (a_inf || b_inf) return Infinity(negative);
  if (a_zero || b_zero) return Zero(negative);
  // The exact product, 127 or 128 bits.
  const u128 p = u128{ua.significand} * ub.significand;
  return NormaliseRoundPack(SignWord(negative), ua.exponent + ub.exponent + 1 + kBias, p, flags);
}

}  // namespace internal

Value Mul(Value a, Value b, Flags& flags) {
  Value result;
  if (internal::MulNormal(a, b, flags, result)) return result;
  return internal::MulGeneral(a, b, flags);
}

}  // namespace numeric::soft
