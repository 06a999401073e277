/*
 * Computes the angle by trying the fast path and, where that declines, running the procedure on
 * the same input from the start. A CommandRun keeps one unit and one check of its settings for all
 * its commands. Texts that come without the padding promise go through PaddedCopies first. The
 * free functions at the end are a run of a single command.
 */
#include "diedre/command.h"

#include <cstring>

#include "diedre/fast_command.h"
#include "diedre/procedure_store.h"
#include "diedre/steps.h"
#include "numeric/extended.h"
#include "numeric/fast_text_to_number.h"
#include "numeric/number_to_text.h"
#include "numeric/real6_double.h"

namespace diedre {
namespace {

// Each text copied with room after it where the fast conversion can take it;
// the others are left where they are, for the procedure.
struct PaddedCopies {
  static constexpr std::size_t kSlot = numeric::fast::kLongestText + numeric::fast::kTextPadding;
  char copies[kCoordinateCount][kSlot] = {};
  CoordinateTexts padded;

  // The views in `padded` point into this object's own `copies`, so it must outlive their use; a
  // copy of it would still view the original's bytes.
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
  ProcedureStore store(unit);
  const Real6 angle = steps::Command(texts, separator, store);
  // The silent flags (inexact, underflow, denormal) are left clear, so the
  // next command finds the unit as it was at start-up.
  unit.ClearFlags();
  return angle;
}

Real6 ComputeAngle(const StoredBoxes& boxes, ExtendedContext& unit) {
  std::array<Real6, kCoordinateCount> box;
  for (std::size_t i = 0; i < kCoordinateCount; ++i) box[i] = numeric::fast::Real6OfDoubleBits(boxes[i]);
  ProcedureStore store(unit);
  const Real6 angle = steps::CommandOnBoxes(box, store);
  unit.ClearFlags();
  return angle;
}

}  // namespace plain

// `unit_` is declared before `fast_`, so it is constructed by the time its settings are checked.
CommandRun::CommandRun() : fast_(unit_.AtStartupSettings()) {}

CommandRun::~CommandRun() {
  // With `fast_` false, each result came from plain, which clears the flags itself.
  if (fast_) unit_.ClearFlags();
}

Real6 CommandRun::ComputeAngle(const CoordinateTexts& texts, char separator, Padded) {
  static_assert(kTextPadding >= numeric::fast::kTextPadding);
  Real6 angle;
  // `fast_` comes first because the fast path needs start-up settings. A conversion error thrown
  // inside passes straight out, without a second attempt.
  if (fast_ && fast::TryComputeAngle(texts, separator, angle)) return angle;
  return plain::ComputeAngle(texts, separator, unit_);
}

Real6 CommandRun::ComputeAngle(const StoredBoxes& boxes) {
  Real6 angle;
  if (fast_ && fast::TryComputeAngle(boxes, angle)) return angle;
  return plain::ComputeAngle(boxes, unit_);
}

Real6 CommandRun::ComputeAngle(const CoordinateTexts& texts, char separator) {
  const PaddedCopies copies(texts);
  // `copies` lives until this call returns, and the angle holds no view into it.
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
