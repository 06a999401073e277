// Vectors of six-byte reals and the routines that turn them into an angle:
// the procedure's steps (written once, in diedre/steps.h) on stored values.
//
// Inside one routine the products and sums are extended numbers, each rounded
// once to the 64-bit significand; every value that is kept, passed on or
// returned is stored as a Real6 (FromExtended). The order of the operations
// below fixes the last digits of the shown angle.
#pragma once

#include "numeric/real6.h"

namespace diedre {

using numeric::Real6;

struct TVector {
  Real6 x;
  Real6 y;
  Real6 z;
  friend constexpr bool operator==(const TVector&, const TVector&) = default;
};

using numeric::Extended;
using numeric::ExtendedContext;

// The extended number nearest to 1/pi: A2F9836E4E44152A (hex) x 2^-65.
inline constexpr numeric::extended::Bits kInvPiBits{0xA2F9836E4E44152AULL, 0x3FFD};
inline constexpr Extended kInvPi = Extended::FromBits(kInvPiBits);

// Each routine computes in the unit it is given, whose flags it raises and
// checks; the form without one computes in a unit of its own.
//
// Radians to degrees: r * 180, then times the extended number nearest to 1/pi.
Real6 RadToDeg(Real6 r, ExtendedContext& unit);
Real6 RadToDeg(Real6 r);
// arctan(sqrt(1 - x*x) / x): arccos x for 0 < x <= 1, arccos x - pi for
// -1 < x < 0, 0 for x = -1, the pi/2 constant for x = 0. |x| > 1 raises
// EInvalidOp; nothing is clamped.
Real6 ArcCosRaw(Real6 x, ExtendedContext& unit);
Real6 ArcCosRaw(Real6 x);
// Degrees from a cosine: 180 for exactly -1, else RadToDeg(ArcCosRaw(x)).
Real6 CosToDeg(Real6 x, ExtendedContext& unit);
Real6 CosToDeg(Real6 x);
Real6 VecNorm(const TVector& v, ExtendedContext& unit);
Real6 VecNorm(const TVector& v);
// w = u x v; w may be u or v.
void VecCross(const TVector& u, const TVector& v, TVector& w, ExtendedContext& unit);
void VecCross(const TVector& u, const TVector& v, TVector& w);
Real6 VecDot(const TVector& u, const TVector& v, ExtendedContext& unit);
Real6 VecDot(const TVector& u, const TVector& v);
// The cosine from the dot product d and the lengths |v| and |u|:
// d / (|v| * |u|), stored and not clamped (the step of VecAngle).
Real6 VecCosine(Real6 d, Real6 nv, Real6 nu, ExtendedContext& unit);
Real6 VecCosine(Real6 d, Real6 nv, Real6 nu);
// The angle between u and v in degrees, in [0, 180]; 0 when either is zero.
Real6 VecAngle(const TVector& u, const TVector& v, ExtendedContext& unit);
Real6 VecAngle(const TVector& u, const TVector& v);

}  // namespace diedre
