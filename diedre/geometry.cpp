// The routines of geometry.h: the procedure's steps (diedre/steps.h) over the
// procedure's store, each in the unit it is given or in one of its own.
#include "diedre/geometry.h"

#include "diedre/procedure_store.h"
#include "diedre/steps.h"
#include "numeric/extended.h"

namespace diedre {

Real6 RadToDeg(Real6 r, ExtendedContext& unit) {
  ProcedureStore s(unit);
  return steps::RadToDeg(r, s);
}

Real6 ArcCosRaw(Real6 x, ExtendedContext& unit) {
  ProcedureStore s(unit);
  return steps::ArcCosRaw(x, s);
}

Real6 CosToDeg(Real6 x, ExtendedContext& unit) {
  ProcedureStore s(unit);
  return steps::CosToDeg(x, s);
}

Real6 VecNorm(const TVector& v, ExtendedContext& unit) {
  ProcedureStore s(unit);
  return steps::Norm(v, s);
}

void VecCross(const TVector& u, const TVector& v, TVector& w, ExtendedContext& unit) {
  ProcedureStore s(unit);
  // Built apart and copied at the end, so w may be u or v.
  const TVector r = steps::Cross(u, v, s);
  w = r;
}

Real6 VecDot(const TVector& u, const TVector& v, ExtendedContext& unit) {
  ProcedureStore s(unit);
  return steps::Dot(u, v, s);
}

Real6 VecCosine(Real6 d, Real6 nv, Real6 nu, ExtendedContext& unit) {
  ProcedureStore s(unit);
  return steps::Cosine(d, nv, nu, s);
}

Real6 VecAngle(const TVector& u, const TVector& v, ExtendedContext& unit) {
  ProcedureStore s(unit);
  return steps::Angle(u, v, s);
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
Real6 VecCosine(Real6 d, Real6 nv, Real6 nu) {
  ExtendedContext unit;
  return VecCosine(d, nv, nu, unit);
}
Real6 VecAngle(const TVector& u, const TVector& v) {
  ExtendedContext unit;
  return VecAngle(u, v, unit);
}

}  // namespace diedre
