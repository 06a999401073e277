// Unpacking, the ends of the one rounding, and the checks before the
// arithmetic (numeric/soft/pack.h).
#include "numeric/soft/pack.h"

namespace numeric::soft::internal {

Unpacked Unpack(Value v) {
  Unpacked u{};
  u.negative = SignOf(v) != 0;
  const int field = Field(v);
  const u64 s = v.significand;
  if (field == kInfinityField) {
    if ((s & kLeadingBit) == 0) {
      u.kind = Kind::kUnsupported;  // pseudo-infinity, pseudo-NaN
    } else if ((s << 1) == 0) {
      u.kind = Kind::kInfinity;
    } else {
      u.kind = Kind::kNaN;
      u.signaling = (s & kQuietBit) == 0;
    }
    u.significand = s;
    return u;
  }
  if (field == 0) {
    if (s == 0) {
      u.kind = Kind::kZero;
      return u;
    }
    // A denormal, or a pseudo-denormal: both scaled as exponent field 1.
    const int shift = std::countl_zero(s);
    u.kind = Kind::kFinite;
    u.denormal = true;
    u.significand = s << shift;
    u.exponent = kMinExponent - shift;
    return u;
  }
  if ((s & kLeadingBit) == 0) {
    u.kind = Kind::kUnsupported;  // unnormal
    return u;
  }
  u.kind = Kind::kFinite;
  u.significand = s;
  u.exponent = field - kBias;
  return u;
}

Value RoundPackAtTheEnds(std::uint16_t sign, int biased, u64 hi, u64 lo, Flags& flags) {
  const int exponent = biased - kBias;
  if (exponent < kMinExponent) {
    // Tiny after rounding unless rounding to 64 bits with an unbounded
    // exponent carries the value up to 2^-16382 itself.
    const bool tiny = !(exponent == kMinExponent - 1 && hi == ~u64{0} && RoundsUp(hi, lo) != 0);
    const u128 sig = ShiftRightJam((u128{hi} << 64) | lo, kMinExponent - exponent);
    u64 d_hi = static_cast<u64>(sig >> 64);
    const u64 d_lo = static_cast<u64>(sig);
    d_hi += RoundsUp(d_hi, d_lo);  // at most 2^63: the smallest normal
    if (d_lo != 0) {
      flags.Raise(kInexact);
      if (tiny) flags.Raise(kUnderflow);
    }
    const std::uint16_t field = (d_hi & kLeadingBit) != 0 ? extended::kMinNormalField : 0;
    return {d_hi, static_cast<std::uint16_t>(sign | field)};
  }
  hi += RoundsUp(hi, lo);
  if (hi == 0) {  // carried out: 2^64
    hi = kLeadingBit;
    ++biased;
  }
  if (biased > kMaxField) {
    flags.Raise(kOverflow | kInexact);
    return Infinity(sign != 0);
  }
  if (lo != 0) flags.Raise(kInexact);
  return {hi, static_cast<std::uint16_t>(sign | biased)};
}

bool NaNOrUnsupported(Value a, const Unpacked& ua, Value b, const Unpacked& ub, Flags& flags,
                      Value& result) {
  if (ua.kind == Kind::kUnsupported || ub.kind == Kind::kUnsupported) {
    result = Invalid(flags);
    return true;
  }
  const bool a_nan = ua.kind == Kind::kNaN;
  const bool b_nan = ub.kind == Kind::kNaN;
  if (!a_nan && !b_nan) return false;
  if ((a_nan && ua.signaling) || (b_nan && ub.signaling)) flags.Raise(kInvalid);
  if (a_nan && b_nan) {
    // The larger significand (a quiet NaN over a signalling one), the
    // positive one on a tie.
    if (a.significand != b.significand) {
      result = Quiet(a.significand > b.significand ? a : b);
    } else {
      result = Quiet(ua.negative ? b : a);
    }
  } else {
    result = Quiet(a_nan ? a : b);
  }
  return true;
}

}  // namespace numeric::soft::internal
