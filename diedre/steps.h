// The numbered procedure of the angle command, written once, over what a
// store is.
//
// Every routine below is the procedure's, step by step: the products and sums
// are extended numbers, each rounded once to the 64-bit significand, and every
// value that is kept, passed on or returned goes through the store. A store
// policy `S` says what a stored value is and how it is made:
//
//   the procedure's (diedre/procedure_store.h): a Real6, made by FromExtended,
//     the unit's errors checked where they arise (CheckErrors), in the order
//     the procedure raises them;
//   the fast path's (diedre/double_store.h): the bits of the double of the
//     same value, rounded on those bits; the flags are read once, at the end
//     of the line, and a line with an error goes back to the procedure.
//
// Before a routine whose result is stored at once computes in the unit, it
// asks the store to decide it another way (`Decide`). The procedure's store
// never does; the fast path's computes the routine in double precision with a
// bound on its error and decides where the bound leaves no doubt about the
// store (its error analysis: diedre/double_store.h). So the fast path decides
// in one place, its store, and falls back in one place, here.
//
// A policy provides:
//   using Stored, Vector                 a stored value; three of them, x y z
//   InUnit X(Stored)                     the stored value, exactly, in the unit
//   Stored Store(const Extended&)        the store's rounding (and range test)
//   void Check(const Extended&)          the unit's errors so far, where the
//                                        procedure checks them
//   Stored Read(std::string_view, char)  one box, converted and stored
//   Stored Constant(Real6)               a stored constant
//   bool IsZero(Stored), IsMinusOne(Stored), IsNegative(Stored)
//   bool Decide(StepTag<k>, Stored& out, operands...)
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "diedre/command.h"
#include "diedre/geometry.h"
#include "numeric/extended.h"

namespace diedre::steps {

using numeric::InUnit;

// The steps a store may decide without the unit, for the tags of Decide and
// the fast path's tallies.
enum class Step : std::size_t {
  kDifference,  // a - b of two stored values (the edge vectors)
  kCrossTerm,   // a b - c d, one component of a cross product
  kNorm,        // the length of a vector
  kDot,         // the dot product
  kCosine,      // d / (|v| |u|)
  kRadToDeg,    // radians to degrees
  kSum,         // a + b of two stored values (a negative angle + 180)
  kCount
};
template <Step k>
struct StepTag {};

inline constexpr Extended kOne = Extended::FromBits({0x8000000000000000ULL, 0x3FFF});
inline constexpr Extended kZero{};
inline constexpr Extended kMinusOne = -kOne;

// Each step that a store may decide is written as its decision, inline,
// then the step in the unit, apart and not inlined (in_unit below): where
// the store decides, the unit's code is not in the way, as a fallback of
// fast_float's is not in the way of its fast path.
namespace in_unit {
template <class S>
[[gnu::noinline]] typename S::Stored Difference(typename S::Stored a, typename S::Stored b, S& s) {
  return s.Store(s.X(a) - s.X(b));
}
template <class S>
[[gnu::noinline]] typename S::Stored Sum(typename S::Stored a, typename S::Stored b, S& s) {
  return s.Store(s.X(a) + s.X(b));
}
template <class S>
[[gnu::noinline]] typename S::Stored RadToDeg(typename S::Stored r, S& s) {
  // 1. The product by 180 is exact.
  InUnit t = s.X(r) * s.X(s.Constant(numeric::k180));
  // 2. Then by 1/pi; the routine never divides by pi.
  t = t * kInvPi;
  // 3. Stored.
  return s.Store(t);
}
template <class S>
[[gnu::noinline]] typename S::Stored Norm(const typename S::Vector& v, S& s) {
  // 1-3. The sum of the squares, in extended precision.
  InUnit t = s.X(v.x) * s.X(v.x);
  t = s.X(v.y) * s.X(v.y) + t;
  t = s.X(v.z) * s.X(v.z) + t;
  // 4. The sum is never stored between the steps; only the root is.
  t = Sqrt(t);
  s.Check(t);
  return s.Store(t);
}
template <class S>
[[gnu::noinline]] typename S::Stored CrossTerm(typename S::Stored a, typename S::Stored b,
                                              typename S::Stored c, typename S::Stored d, S& s) {
  return s.Store(s.X(a) * s.X(b) - s.X(c) * s.X(d));
}
template <class S>
[[gnu::noinline]] typename S::Stored Dot(const typename S::Vector& u, const typename S::Vector& v,
                                        S& s) {
  // 1-4.
  InUnit t = s.X(u.x) * s.X(v.x);
  t = s.X(u.y) * s.X(v.y) + t;
  t = s.X(u.z) * s.X(v.z) + t;
  return s.Store(t);
}
template <class S>
[[gnu::noinline]] typename S::Stored Cosine(typename S::Stored d, typename S::Stored nv,
                                           typename S::Stored nu, S& s) {
  const InUnit p = s.X(nv) * s.X(nu);
  const InUnit q = s.X(d) / p;
  s.Check(q);
  return s.Store(q);
}
}  // namespace in_unit

// A difference of two stored values, stored.
template <class S>
typename S::Stored Difference(typename S::Stored a, typename S::Stored b, S& s) {
  typename S::Stored out{};
  if (s.Decide(StepTag<Step::kDifference>{}, out, a, b)) return out;
  return in_unit::Difference(a, b, s);
}

// A sum of two stored values, stored.
template <class S>
typename S::Stored Sum(typename S::Stored a, typename S::Stored b, S& s) {
  typename S::Stored out{};
  if (s.Decide(StepTag<Step::kSum>{}, out, a, b)) return out;
  return in_unit::Sum(a, b, s);
}

// Radians to degrees: r * 180, then times the extended number nearest to 1/pi.
template <class S>
typename S::Stored RadToDeg(typename S::Stored r, S& s) {
  typename S::Stored out{};
  if (s.Decide(StepTag<Step::kRadToDeg>{}, out, r)) return out;
  return in_unit::RadToDeg(r, s);
}

// arctan(sqrt(1 - x*x) / x), for the cosine x (see ArcCosRaw in geometry.h).
// Always in the unit: its square root and quotient go on unstored to the
// arctangent.
template <class S>
typename S::Stored ArcCosRaw(typename S::Stored x, S& s) {
  // 1. A cosine of exactly 0 gives the stored pi/2, without computation.
  if (s.IsZero(x)) return s.Constant(numeric::kStoredHalfPi);
  // 2. t = x * x; t = 1 - t; t = sqrt(t); q = t / x; arctan(q), stored.
  const InUnit xv = s.X(x);
  InUnit t = xv * xv;
  t = kOne - t;
  // 3. Beyond +-1 the square root of a negative number is invalid: no clamping.
  t = Sqrt(t);
  s.Check(t);
  const InUnit q = t / xv;
  s.Check(q);
  const InUnit a = ArcTan2(q, kOne);
  s.Check(a);
  return s.Store(a);
}

// Degrees from a cosine: 180 for exactly -1, else RadToDeg(ArcCosRaw(x)).
template <class S>
typename S::Stored CosToDeg(typename S::Stored x, S& s) {
  // 1. Exactly -1 is 180, by its constant.
  if (s.IsMinusOne(x)) return s.Constant(numeric::k180);
  // 2. Each routine's result is stored when it is passed on.
  return RadToDeg(ArcCosRaw(x, s), s);
}

template <class S>
typename S::Stored Norm(const typename S::Vector& v, S& s) {
  typename S::Stored out{};
  if (s.Decide(StepTag<Step::kNorm>{}, out, v)) return out;
  return in_unit::Norm(v, s);
}

// a b - c d: each component of a cross product is rounded once, both
// products and their difference staying extended until the store.
template <class S>
typename S::Stored CrossTerm(typename S::Stored a, typename S::Stored b, typename S::Stored c,
                            typename S::Stored d, S& s) {
  typename S::Stored out{};
  if (s.Decide(StepTag<Step::kCrossTerm>{}, out, a, b, c, d)) return out;
  return in_unit::CrossTerm(a, b, c, d, s);
}

// u x v, component by component.
template <class S>
typename S::Vector Cross(const typename S::Vector& u, const typename S::Vector& v, S& s) {
  return {CrossTerm(u.y, v.z, u.z, v.y, s), CrossTerm(u.z, v.x, u.x, v.z, s),
          CrossTerm(u.x, v.y, u.y, v.x, s)};
}

template <class S>
typename S::Stored Dot(const typename S::Vector& u, const typename S::Vector& v, S& s) {
  typename S::Stored out{};
  if (s.Decide(StepTag<Step::kDot>{}, out, u, v)) return out;
  return in_unit::Dot(u, v, s);
}

// The cosine of the angle between u and v from their dot product d and their
// lengths: p = |v| * |u|; c = d / p, stored and not clamped.
template <class S>
typename S::Stored Cosine(typename S::Stored d, typename S::Stored nv, typename S::Stored nu, S& s) {
  typename S::Stored out{};
  if (s.Decide(StepTag<Step::kCosine>{}, out, d, nv, nu)) return out;
  return in_unit::Cosine(d, nv, nu, s);
}

// The angle between u and v in degrees, in [0, 180]; 0 when either is zero.
template <class S>
typename S::Stored Angle(const typename S::Vector& u, const typename S::Vector& v, S& s) {
  // 1. A zero vector gives 0; v is not examined when u is zero.
  const typename S::Stored nu = Norm(u, s);
  if (s.IsZero(nu)) return s.Constant(Real6());
  const typename S::Stored nv = Norm(v, s);
  if (s.IsZero(nv)) return s.Constant(Real6());
  // 2. The dot product.
  const typename S::Stored d = Dot(u, v, s);
  // 3. The lengths again, then the cosine. Computed again they would give
  //    the same values and raise nothing new, so each is computed once.
  const typename S::Stored c = Cosine(d, nv, nu, s);
  // 4. Degrees.
  const typename S::Stored g = CosToDeg(c, s);
  // 5. A negative angle (arccos c - pi, in degrees) is brought back by 180.
  if (!s.IsNegative(g)) return g;
  return Sum(g, s.Constant(numeric::k180), s);
}

// The command once its twelve boxes are read and stored (step 1 below): the
// edge vectors from S, the normals N1 = SB x SA and N2 = SC x SB, and the
// angle between them.
template <class S>
typename S::Stored CommandOnBoxes(const std::array<typename S::Stored, kCoordinateCount>& box, S& s) {
  // 2. The edge vectors from S.
  const auto from_s = [&](Coordinate x, Coordinate y, Coordinate z) {
    return typename S::Vector{Difference(box[x], box[kXs], s), Difference(box[y], box[kYs], s),
                              Difference(box[z], box[kZs], s)};
  };
  const typename S::Vector sa = from_s(kXa, kYa, kZa);
  const typename S::Vector sb = from_s(kXb, kYb, kZb);
  const typename S::Vector sc = from_s(kXc, kYc, kZc);
  // 3. The normal of the plane S, a, b.
  const typename S::Vector n1 = Cross(sb, sa, s);
  // 4. The normal of the plane S, b, c: SC first, then SB.
  const typename S::Vector n2 = Cross(sc, sb, s);
  // 5. The angle between the normals.
  return Angle(n1, n2, s);
}

// The command: the twelve boxes read, then the rest of it on their stored
// values.
template <class S>
typename S::Stored Command(const CoordinateTexts& texts, char separator, S& s) {
  // 1. The twelve boxes in order (the order of Coordinate), each read,
  //    converted and stored; the first that fails ends the command.
  std::array<typename S::Stored, kCoordinateCount> box;
  for (std::size_t i = 0; i < kCoordinateCount; ++i) box[i] = s.Read(texts[i], separator);
  return CommandOnBoxes(box, s);
}

}  // namespace diedre::steps
