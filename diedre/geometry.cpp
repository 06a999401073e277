#include "diedre/geometry.h"

#include "numeric/extended.h"

namespace diedre {
namespace {

using numeric::FromExtended;
using numeric::InUnit;
using numeric::ToExtended;

constexpr Extended kOne = Extended::FromBits({0x8000000000000000ULL, 0x3FFF});
constexpr Extended kZero{};
constexpr Extended kMinusOne = -kOne;

}  // namespace

Real6 RadToDeg(Real6 r, ExtendedContext& unit) {
  const auto X = [&unit](Real6 v) { return InUnit(unit, ToExtended(v)); };
  // 1. The product by 180 is exact.
  InUnit t = X(r) * X(numeric::k180);
  // 2. Then by 1/pi; the routine never divides by pi.
  t = t * kInvPi;
  // 3. Stored.
  return FromExtended(t, unit);
}

Real6 ArcCosRaw(Real6 x, ExtendedContext& unit) {
  // 1. A cosine of exactly 0 gives the stored pi/2, without computation.
  if (x.is_zero()) return numeric::kHalfPi;
  // 2. s = x * x; s = 1 - s; s = sqrt(s); q = s / x; arctan(q), stored.
  const InUnit xv(unit, ToExtended(x));
  InUnit s = xv * xv;
  s = kOne - s;
  // 4. Beyond +-1 the square root of a negative number is invalid: no clamping.
  s = Sqrt(s);
  unit.CheckErrors(s);
  const InUnit q = s / xv;
  unit.CheckErrors(q);
  const InUnit a = ArcTan2(q, kOne);
  unit.CheckErrors(a);
  return FromExtended(a, unit);
}

Real6 CosToDeg(Real6 x, ExtendedContext& unit) {
  // 1. Exactly -1 is 180, by its constant.
  if (InUnit(unit, ToExtended(x)) == kMinusOne) return numeric::k180;
  // 2. Each routine's result is stored when it is passed on.
  return RadToDeg(ArcCosRaw(x, unit), unit);
}

Real6 VecNorm(const TVector& v, ExtendedContext& unit) {
  const auto X = [&unit](Real6 r) { return InUnit(unit, ToExtended(r)); };
  // 1-3. The sum of the squares, in extended precision.
  InUnit t = X(v.x) * X(v.x);
  t = X(v.y) * X(v.y) + t;
  t = X(v.z) * X(v.z) + t;
  // 4. The sum is never stored between the steps; only the root is.
  t = Sqrt(t);
  unit.CheckErrors(t);
  return FromExtended(t, unit);
}

void VecCross(const TVector& u, const TVector& v, TVector& w, ExtendedContext& unit) {
  const auto X = [&unit](Real6 r) { return InUnit(unit, ToExtended(r)); };
  // 1-3. Each component is rounded once: both products and their difference
  //      stay extended until the store.
  TVector r;
  r.x = FromExtended(X(u.y) * X(v.z) - X(u.z) * X(v.y), unit);
  r.y = FromExtended(X(u.z) * X(v.x) - X(u.x) * X(v.z), unit);
  r.z = FromExtended(X(u.x) * X(v.y) - X(u.y) * X(v.x), unit);
  // 4. Built locally and copied at the end, so w may be u or v.
  w = r;
}

Real6 VecDot(const TVector& u, const TVector& v, ExtendedContext& unit) {
  const auto X = [&unit](Real6 r) { return InUnit(unit, ToExtended(r)); };
  // 1-4.
  InUnit t = X(u.x) * X(v.x);
  t = X(u.y) * X(v.y) + t;
  t = X(u.z) * X(v.z) + t;
  return FromExtended(t, unit);
}

Real6 VecAngle(const TVector& u, const TVector& v, ExtendedContext& unit) {
  const auto X = [&unit](Real6 r) { return InUnit(unit, ToExtended(r)); };
  // 1. A zero vector gives 0; v is not examined when u is zero.
  if (VecNorm(u, unit).is_zero()) return Real6();
  if (VecNorm(v, unit).is_zero()) return Real6();
  // 2. The dot product.
  const Real6 d = VecDot(u, v, unit);
  // 3. The lengths again; p = |v| * |u|; c = d / p, stored and not clamped.
  const InUnit p = X(VecNorm(v, unit)) * X(VecNorm(u, unit));
  const InUnit q = X(d) / p;
  unit.CheckErrors(q);
  const Real6 c = FromExtended(q, unit);
  // 4. Degrees.
  const Real6 g = CosToDeg(c, unit);
  // 5. A negative angle (arccos c - pi, in degrees) is brought back by 180.
  if (X(g) >= kZero) return g;
  return FromExtended(X(g) + X(numeric::k180), unit);
}

// The same, each in a unit of its own.
Real6 RadToDeg(Real6 r) {
  ExtendedContext unit;
  return RadToDeg(r, unit);
}
Real6 ArcCosRaw(Real6 x) {
  ExtendedContext unit;
  return ArcCosRaw(x, unit);
}
Real6 CosToDeg(Real6 x) {
  ExtendedContext unit;
  return CosToDeg(x, unit);
}
Real6 VecNorm(const TVector& v) {
  ExtendedContext unit;
  return VecNorm(v, unit);
}
void VecCross(const TVector& u, const TVector& v, TVector& w) {
  ExtendedContext unit;
  VecCross(u, v, w, unit);
}
Real6 VecDot(const TVector& u, const TVector& v) {
  ExtendedContext unit;
  return VecDot(u, v, unit);
}
Real6 VecAngle(const TVector& u, const TVector& v) {
  ExtendedContext unit;
  return VecAngle(u, v, unit);
}

}  // namespace diedre
