#include "diedre/command.h"

#include <cstring>

#include "diedre/fast_command.h"
#include "numeric/extended.h"
#include "numeric/fast_text_to_number.h"
#include "numeric/number_to_text.h"
#include "numeric/text_to_number.h"

namespace diedre {
namespace {

using numeric::FromExtended;
using numeric::InUnit;
using numeric::ToExtended;

// Each difference is computed in extended precision and stored.
Real6 Diff(Real6 a, Real6 b, ExtendedContext& unit) {
  return FromExtended(InUnit(unit, ToExtended(a)) - ToExtended(b), unit);
}

// The command's steps with `read` giving each box's stored value in turn.
template <class Read>
Real6 ComputeAngleReading(const Read& read, ExtendedContext& unit) {
  // 1. The twelve boxes in order, each read, converted and stored; the first
  //    that fails ends the command.
  TVector a, b, c, s;
  a.x = read(kXa);
  a.y = read(kYa);
  a.z = read(kZa);
  b.x = read(kXb);
  b.y = read(kYb);
  b.z = read(kZb);
  c.x = read(kXc);
  c.y = read(kYc);
  c.z = read(kZc);
  s.x = read(kXs);
  s.y = read(kYs);
  s.z = read(kZs);
  // 2. The edge vectors from S.
  const TVector sa{Diff(a.x, s.x, unit), Diff(a.y, s.y, unit), Diff(a.z, s.z, unit)};
  const TVector sb{Diff(b.x, s.x, unit), Diff(b.y, s.y, unit), Diff(b.z, s.z, unit)};
  const TVector sc{Diff(c.x, s.x, unit), Diff(c.y, s.y, unit), Diff(c.z, s.z, unit)};
  // 3. The normal of the plane S, a, b.
  TVector n1;
  VecCross(sb, sa, n1, unit);
  // 4. The normal of the plane S, b, c: SC first, then SB.
  TVector n2;
  VecCross(sc, sb, n2, unit);
  // 5. The angle between the normals.
  const Real6 angle = VecAngle(n1, n2, unit);
  // The silent flags (inexact, underflow, denormal) are left clear, so the
  // next command finds the unit as it was at start-up.
  unit.ClearFlags();
  return angle;
}

// Each text copied with room after it where the fast conversion can take it;
// the others are left where they are, for the procedure.
struct PaddedCopies {
  static constexpr std::size_t kSlot = numeric::fast::kLongestText + numeric::fast::kTextPadding;
  char copies[kCoordinateCount][kSlot] = {};
  CoordinateTexts padded;

  explicit PaddedCopies(const CoordinateTexts& texts) : padded(texts) {
    for (std::size_t i = 0; i < kCoordinateCount; ++i) {
      if (!texts[i].empty() && texts[i].size() <= numeric::fast::kLongestText) {
        std::memcpy(copies[i], texts[i].data(), texts[i].size());
        padded[i] = std::string_view(copies[i], texts[i].size());
      }
    }
  }
};

}  // namespace

namespace plain {

Real6 ComputeAngle(const CoordinateTexts& texts, char separator) {
  ExtendedContext unit;
  return ComputeAngle(texts, separator, unit);
}

Real6 ComputeAngle(const CoordinateTexts& texts, char separator, ExtendedContext& unit) {
  return ComputeAngleReading(
      [&](Coordinate box) { return numeric::plain::TextToReal6(texts[box], separator, unit); },
      unit);
}

}  // namespace plain

CommandRun::CommandRun() : fast_(unit_.AtStartupSettings()) {}

CommandRun::~CommandRun() {
  if (fast_) unit_.ClearFlags();
}

Real6 CommandRun::ComputeAngle(const CoordinateTexts& texts, char separator, Padded) {
  static_assert(kTextPadding >= numeric::fast::kTextPadding);
  Real6 angle;
  if (fast_ && fast::TryComputeAngle(texts, separator, angle)) return angle;
  return plain::ComputeAngle(texts, separator, unit_);
}

Real6 CommandRun::ComputeAngle(const CoordinateTexts& texts, char separator) {
  const PaddedCopies copies(texts);
  return ComputeAngle(copies.padded, separator, Padded{});
}

Real6 ComputeAngle(const CoordinateTexts& texts, char separator) {
  CommandRun run;
  return run.ComputeAngle(texts, separator);
}

std::string ComputeAngleText(const CoordinateTexts& texts, char separator) {
  // 6. The angle's text.
  return numeric::NumberToText(ComputeAngle(texts, separator), separator);
}

}  // namespace diedre
