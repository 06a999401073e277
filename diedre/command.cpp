#include "diedre/command.h"

#include "numeric/fpu.h"
#include "numeric/number_to_text.h"
#include "numeric/text_to_number.h"

namespace diedre {
namespace {

using numeric::FromExtended;
using numeric::ToExtended;

// Each difference is computed in extended precision and stored. The operands
// are taken by reference: a copy made for the call would be read back whole
// right after it was written, and wait for that write.
Real6 Diff(const Real6& a, const Real6& b) { return FromExtended(ToExtended(a) - ToExtended(b)); }

}  // namespace

Real6 ComputeAngle(const CoordinateTexts& texts, char separator) {
  // 1. The twelve boxes in order, each read, converted and stored. Each
  //    value is stored straight into its point (the elements of a braced
  //    list are converted from left to right): a value copied on at once
  //    after its store would wait for that store to land.
  using numeric::TextToReal6;
  const TVector a{TextToReal6(texts[kXa], separator), TextToReal6(texts[kYa], separator),
                  TextToReal6(texts[kZa], separator)};
  const TVector b{TextToReal6(texts[kXb], separator), TextToReal6(texts[kYb], separator),
                  TextToReal6(texts[kZb], separator)};
  const TVector c{TextToReal6(texts[kXc], separator), TextToReal6(texts[kYc], separator),
                  TextToReal6(texts[kZc], separator)};
  const TVector s{TextToReal6(texts[kXs], separator), TextToReal6(texts[kYs], separator),
                  TextToReal6(texts[kZs], separator)};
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

std::string ComputeAngleText(const CoordinateTexts& texts, char separator) {
  // 6. The angle's text.
  return numeric::NumberToText(ComputeAngle(texts, separator), separator);
}

}  // namespace diedre
