/*
 * The x87 engine's rare paths: an arctangent redone in software when FPATAN's result might store
 * differently, and the unit's reset before an error is thrown.
 */
#include "numeric/extended.h"

#include "numeric/engine_soft.h"
#include "numeric/real6.h"

namespace numeric {

static_assert(x87::kStoreDecidingBit ==
                  extended::kSignificandBits - Real6::kSignificandBits - 1,
              "the store rounds on the bit right below the 40 it keeps");

Extended ExtendedContext::ArcTan2CorrectlyRounded(const Extended& y, const Extended& x,
                                                  std::uint16_t before) {
  soft::Flags flags;
  const soft::Value r = soft::Atan2(soft::FromBits(y.Bits()), soft::FromBits(x.Bits()), flags);
  // Replaced, not merged: the status word already holds FPATAN's own flags.
  x87::ReplaceFlags(static_cast<std::uint16_t>(before | flags.bits));
  return Extended::FromBits(soft::ToBits(r));
}

void ExtendedContext::Raise(std::uint16_t flags) {
  // Must precede the throw, which never returns here; `flags` is a copy, so clearing the unit
  // loses nothing.
  x87::LoadStartupSettings();
  ThrowFromFlags(flags);
}

}  // namespace numeric
