// FADD and FSUB: every case, the short way first (numeric/soft/add_sub.h).
#include "numeric/soft/add_sub.h"

#include <utility>

#include "numeric/soft/pack.h"
#include "numeric/soft/testing.h"

namespace numeric::soft {
namespace internal {
namespace {

// a + b for finite non-zero a, b, with b's sign already flipped for a
// subtraction.
Value AddFinite(Unpacked a, Unpacked b, Flags& flags) {
  // |a| >= |b|.
  if (a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand)) {
    std::swap(a, b);
  }
  // Significands at bit 126: room for the carry, and 63 guard bits.
  const u128 big = u128{a.significand} << 63;
  const u128 small = ShiftRightJam(u128{b.significand} << 63, a.exponent - b.exponent);
  const std::uint16_t sign = SignWord(a.negative);
  if (a.negative == b.negative) return NormaliseRoundPack(sign, a.exponent + 1 + kBias, big + small, flags);
  const u128 diff = big - small;
  if (diff == 0) return Zero(false);  // exact cancellation: +0 at nearest
  return NormaliseRoundPack(sign, a.exponent + 1 + kBias, diff, flags);
}

}  // namespace

[[gnu::noinline]] Value AddGeneral(Value a, Value b, bool subtract, Flags& flags) {
  Unpacked ua = Unpack(a);
  Unpacked ub = Unpack(b);
  Value result;
  if (NaNOrUnsupported(a, ua, b, ub, flags, result)) return result;
  if (subtract) ub.negative = !ub.negative;
  if (ua.kind == Kind::kInfinity || ub.kind == Kind::kInfinity) {
    if (ua.kind == Kind::kInfinity && ub.kind == Kind::kInfinity && ua.negative != ub.negative) {
      return Invalid(flags);
    }
    DenormalOperands(ua, ub, flags);
    return Infinity(ua.kind == Kind::kInfinity ? ua.negative : ub.negative);
  }
  DenormalOperands(ua, ub, flags);
  if (ua.kind == Kind::kZero && ub.kind == Kind::kZero) {
    return Zero(ua.negative && ub.negative);
  }
  // x + 0 is x exactly, a denormal x included.
  if (ub.kind == Kind::kZero) return Repack(ua, flags);
  if (ua.kind == Kind::kZero) return Repack(ub, flags);
  return AddFinite(ua, ub, flags);
}

}  // namespace internal

Value Add(Value a, Value b, Flags& flags) {
  Value result;
  if (internal::AddNormal(a, b, 0, flags, result)) return result;
  return internal::AddGeneral(a, b, false, flags);
}
Value Sub(Value a, Value b, Flags& flags) {
  Value result;
  if (internal::AddNormal(a, b, internal::kSign, flags, result)) return result;
  return internal::AddGeneral(a, b, true, flags);
}

}  // namespace numeric::soft
