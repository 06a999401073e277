// The procedure's store (diedre/steps.h): a Real6, made by FromExtended, in
// the unit the routines are given, whose errors are checked where the
// procedure checks them. It decides nothing without the unit.
#pragma once

#include <string_view>

#include "diedre/geometry.h"
#include "diedre/steps.h"
#include "numeric/extended.h"
#include "numeric/real6.h"
#include "numeric/text_to_number.h"

namespace diedre {

class ProcedureStore {
 public:
  using Stored = Real6;
  using Vector = TVector;

  explicit ProcedureStore(ExtendedContext& unit) : unit_(unit) {}

  numeric::InUnit X(Real6 v) const { return {unit_, numeric::ToExtended(v)}; }
  // Raises EOverflow beyond the range, after resetting the unit.
  Real6 Store(const Extended& value) const { return numeric::FromExtended(value, unit_); }
  void Check(const Extended& value) const { unit_.CheckErrors(value); }
  Real6 Read(std::string_view text, char separator) const {
    return numeric::TextToReal6(text, separator, unit_);
  }
  static constexpr Real6 Constant(Real6 c) { return c; }

  static bool IsZero(Real6 v) { return v.is_zero(); }
  // The unit's own comparisons, as the procedure writes them.
  bool IsMinusOne(Real6 v) const { return X(v) == steps::kMinusOne; }
  bool IsNegative(Real6 v) const { return !(X(v) >= steps::kZero); }

  // Every step runs in the unit.
  template <steps::Step k, class... Operands>
  static constexpr bool Decide(steps::StepTag<k>, Real6&, const Operands&...) {
    return false;
  }

 private:
  ExtendedContext& unit_;
};

}  // namespace diedre
