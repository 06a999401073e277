#include "diedre/command.h"

#include "diedre/fast_command.h"
#include "numeric/fpu.h"
#include "numeric/number_to_text.h"
#include "numeric/text_to_number.h"

namespace diedre {
namespace {

using numeric::FromExtended;
using numeric::ToExtended;

// Each difference is computed in extended precision and stored.
Real6 Diff(Real6 a, Real6 b) { return FromExtended(ToExtended(a) - ToExtended(b)); }

}  // namespace

namespace plain {

Real6 ComputeAngle(const CoordinateTexts& texts, char separator) {
  // 1. The twelve boxes in order, each read, converted and stored; the first
  //    that fails ends the command.
  TVector a, b, c, s;
  a.x = numeric::plain::TextToReal6(texts[kXa], separator);
  a.y = numeric::plain::TextToReal6(texts[kYa], separator);
  a.z = numeric::plain::TextToReal6(texts[kZa], separator);
  b.x = numeric::plain::TextToReal6(texts[kXb], separator);
  b.y = numeric::plain::TextToReal6(texts[kYb], separator);
  b.z = numeric::plain::TextToReal6(texts[kZb], separator);
  c.x = numeric::plain::TextToReal6(texts[kXc], separator);
  c.y = numeric::plain::TextToReal6(texts[kYc], separator);
  c.z = numeric::plain::TextToReal6(texts[kZc], separator);
  s.x = numeric::plain::TextToReal6(texts[kXs], separator);
  s.y = numeric::plain::TextToReal6(texts[kYs], separator);
  s.z = numeric::plain::TextToReal6(texts[kZs], separator);
  // 2. The edge vectors from S.
  const TVector sa{Diff(a.x, s.x), Diff(a.y, s.y), Diff(a.z, s.z)};
  const TVector sb{Diff(b.x, s.x), Diff(b.y, s.y), Diff(b.z, s.z)};
  const TVector sc{Diff(c.x, s.x), Diff(c.y, s.y), Diff(c.z, s.z)};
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

}  // namespace plain

Real6 ComputeAngle(const CoordinateTexts& texts, char separator) {
  Real6 angle;
  if (fast::TryComputeAngle(texts, separator, angle)) return angle;
  return plain::ComputeAngle(texts, separator);
}

std::string ComputeAngleText(const CoordinateTexts& texts, char separator) {
  // 6. The angle's text.
  return numeric::NumberToText(ComputeAngle(texts, separator), separator);
}

}  // namespace diedre
