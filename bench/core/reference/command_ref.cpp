// The first version of the angle command, kept unchanged as the oracle
// for the fast one (see reference.h). Do not speed this one up.
#include "bench/core/reference/reference.h"
#include "diedre/command.h"

#include "numeric/fpu.h"
#include "numeric/number_to_text.h"
#include "numeric/text_to_number.h"

namespace reference {
namespace {

using namespace diedre;  // the geometry routines, TVector, the coordinate names

// Each difference is computed in extended precision and stored.
Real6 Diff(Real6 a, Real6 b) {
  return reference::FromExtended(reference::ToExtended(a) - reference::ToExtended(b));
}

TVector Edge(const TVector& p, const TVector& s) {
  return {Diff(p.x, s.x), Diff(p.y, s.y), Diff(p.z, s.z)};
}

}  // namespace

Real6 ComputeAngle(const CoordinateTexts& texts, char separator) {
  // 1. The twelve boxes in order, each read, converted and stored.
  std::array<Real6, kCoordinateCount> v;
  for (std::size_t i = 0; i < kCoordinateCount; ++i) {
    v[i] = reference::TextToReal6(texts[i], separator);
  }
  const TVector a{v[kXa], v[kYa], v[kZa]};
  const TVector b{v[kXb], v[kYb], v[kZb]};
  const TVector c{v[kXc], v[kYc], v[kZc]};
  const TVector s{v[kXs], v[kYs], v[kZs]};
  // 2. The edge vectors from S.
  const TVector sa = Edge(a, s);
  const TVector sb = Edge(b, s);
  const TVector sc = Edge(c, s);
  // 3. The normal of the plane S, a, b.
  TVector n1;
  VecCross(sb, sa, n1);
  // 4. The normal of the plane S, b, c: SC first, then SB.
  TVector n2;
  VecCross(sc, sb, n2);
  // 5. The angle between the normals.
  const Real6 angle = VecAngle(n1, n2);
  // The silent flags (inexact, underflow, denormal) are left clear, so the
  // next command finds the unit as it was at start-up.
  numeric::fpu::ClearFlags();
  return angle;
}

std::string ComputeAngleText(const CoordinateTexts& texts, char separator) {
  // 6. The angle's text.
  return reference::NumberToText(reference::ComputeAngle(texts, separator), separator);
}

}  // namespace reference
