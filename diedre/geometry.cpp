#include "diedre/geometry.h"

#include "numeric/fpu.h"

namespace diedre {
namespace {

using numeric::FromExtended;
using numeric::ToExtended;
using numeric::fpu::CheckErrors;

long double X(Real6 r) { return ToExtended(r); }

using numeric::fpu::ArcTan2;
using numeric::fpu::Sqrt;

}  // namespace

Real6 RadToDeg(Real6 r) {
  // 1. The product by 180 is exact.
  long double t = X(r) * X(numeric::k180);
  // 2. Then by 1/pi; the routine never divides by pi.
  t = t * kInvPi;
  // 3. Stored.
  return FromExtended(t);
}

Real6 ArcCosRaw(Real6 x) {
  // 1. A cosine of exactly 0 gives the stored pi/2, without computation.
  if (x.is_zero()) return numeric::kHalfPi;
  // 2. s = x * x; s = 1 - s; s = sqrt(s); q = s / x; arctan(q), stored.
  const long double xv = X(x);
  long double s = xv * xv;
  s = 1.0L - s;
  // 4. Beyond +-1 the square root of a negative number is invalid: no clamping.
  s = Sqrt(s);
  CheckErrors(s);
  const long double q = s / xv;
  CheckErrors(q);
  const long double a = ArcTan2(q, 1.0L);
  CheckErrors(a);
  return FromExtended(a);
}

Real6 CosToDeg(Real6 x) {
  // 1. Exactly -1 is 180, by its constant.
  if (ToExtended(x) == -1.0L) return numeric::k180;
  // 2. Each routine's result is stored when it is passed on.
  return RadToDeg(ArcCosRaw(x));
}

Real6 VecNorm(const TVector& v) {
  // 1-3. The sum of the squares, in extended precision.
  long double t = X(v.x) * X(v.x);
  t = X(v.y) * X(v.y) + t;
  t = X(v.z) * X(v.z) + t;
  // 4. The sum is never stored between the steps; only the root is.
  t = Sqrt(t);
  CheckErrors(t);
  return FromExtended(t);
}

void VecCross(const TVector& u, const TVector& v, TVector& w) {
  // 1-3. Each component is rounded once: both products and their difference
  //      stay extended until the store.
  TVector r;
  r.x = FromExtended(X(u.y) * X(v.z) - X(u.z) * X(v.y));
  r.y = FromExtended(X(u.z) * X(v.x) - X(u.x) * X(v.z));
  r.z = FromExtended(X(u.x) * X(v.y) - X(u.y) * X(v.x));
  // 4. Built locally and copied at the end, so w may be u or v.
  w = r;
}

Real6 VecDot(const TVector& u, const TVector& v) {
  // 1-4.
  long double t = X(u.x) * X(v.x);
  t = X(u.y) * X(v.y) + t;
  t = X(u.z) * X(v.z) + t;
  return FromExtended(t);
}

Real6 VecAngle(const TVector& u, const TVector& v) {
  // 1. A zero vector gives 0; v is not examined when u is zero.
  if (VecNorm(u).is_zero()) return Real6();
  if (VecNorm(v).is_zero()) return Real6();
  // 2. The dot product.
  const Real6 d = VecDot(u, v);
  // 3. The lengths again; p = |v| * |u|; c = d / p, stored and not clamped.
  const long double p = X(VecNorm(v)) * X(VecNorm(u));
  const long double q = X(d) / p;
  CheckErrors(q);
  const Real6 c = FromExtended(q);
  // 4. Degrees.
  const Real6 g = CosToDeg(c);
  // 5. A negative angle (arccos c - pi, in degrees) is brought back by 180.
  if (ToExtended(g) >= 0.0L) return g;
  return FromExtended(X(g) + X(numeric::k180));
}

}  // namespace diedre
