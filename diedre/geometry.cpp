#include "diedre/geometry.h"

#include "numeric/fpu.h"

namespace diedre {
namespace {

using numeric::FromExtended;
using numeric::ToExtended;
using numeric::fpu::CheckErrors;

// The extended number nearest to 1/pi: A2F9836E4E44152A (hex) x 2^-65.
constexpr long double kInvPi = 0xA2F9836E4E44152Ap-65L;
static_assert(kInvPi > 0.318309886183790671L && kInvPi < 0.318309886183790672L);

long double X(Real6 r) { return ToExtended(r); }

// The x87 square root, rounded once to 64 bits; a negative operand sets the
// invalid flag and gives a NaN.
long double Sqrt(long double v) {
  long double r;
  asm("fsqrt" : "=t"(r) : "0"(v));
  return r;
}

// The x87 arctangent of y / x, to the full extended precision.
long double ArcTan2(long double y, long double x) {
  long double r;
  asm("fpatan" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
  return r;
}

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
  const long double x = X(v.x);
  const long double y = X(v.y);
  const long double z = X(v.z);
  long double t = x * x;
  t = y * y + t;
  t = z * z + t;
  // 4. The sum is never stored between the steps; only the root is.
  t = Sqrt(t);
  CheckErrors(t);
  return FromExtended(t);
}

void VecCross(const TVector& u, const TVector& v, TVector& w) {
  const long double ux = X(u.x), uy = X(u.y), uz = X(u.z);
  const long double vx = X(v.x), vy = X(v.y), vz = X(v.z);
  // Each component is rounded once: both products and their difference stay
  // extended until the store.
  TVector r;
  r.x = FromExtended(uy * vz - uz * vy);
  r.y = FromExtended(uz * vx - ux * vz);
  r.z = FromExtended(ux * vy - uy * vx);
  // 4. Built locally and copied at the end, so w may be u or v.
  w = r;
}

Real6 VecDot(const TVector& u, const TVector& v) {
  long double t = X(u.x) * X(v.x);
  t = X(u.y) * X(v.y) + t;
  t = X(u.z) * X(v.z) + t;
  return FromExtended(t);
}

Real6 VecAngle(const TVector& u, const TVector& v) {
  // 1. A zero vector gives 0; v is not examined when u is zero.
  const Real6 nu = VecNorm(u);
  if (nu.is_zero()) return Real6();
  const Real6 nv = VecNorm(v);
  if (nv.is_zero()) return Real6();
  // 2. The dot product.
  const Real6 d = VecDot(u, v);
  // 3. p = |v| * |u|; c = d / p, stored and not clamped. The lengths are the
  //    ones of step 1: computing them again gives the same values.
  const long double p = X(nv) * X(nu);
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
