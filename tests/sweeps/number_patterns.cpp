// The six-byte values of the number sweeps that are built with the model:
// the values next to a power of ten come from its correctly rounded store.
// Apart from generators.cpp, which needs no MPFR.
#include <algorithm>

#include "generators.h"
#include "numeric/real6.h"

namespace sweep {

using reference::Fault;

namespace {

// Moves a six-byte value by `steps` units in its last place (exponent and
// fraction read as one 47-bit magnitude), staying in range.
Bytes Step(const Bytes& b, long long steps) {
  const numeric::Real6 r = numeric::Real6::FromBytes(b);
  if (r.is_zero()) return b;
  long long mag =
      (static_cast<long long>(r.biased_exponent()) << 39) | static_cast<long long>(r.fraction());
  mag += steps;
  const long long lo = 1LL << 39, hi = (256LL << 39) - 1;
  mag = std::clamp(mag, lo, hi);
  return numeric::Real6::FromFields(r.negative(), static_cast<std::uint8_t>(mag >> 39),
                                    static_cast<std::uint64_t>(mag) & numeric::Real6::kFractionMask)
      .bytes();
}

}  // namespace

Bytes NumberPattern(Rng& r) {
  switch (r.Below(4)) {
    case 0:
    case 1:
      return RandomReal6(r);
    case 2: {
      // Next to a power of ten: the 15-digit carry through nines, E at the
      // edges of fixed notation.
      const int k = static_cast<int>(r.Between(-38, 38));
      reference::Stored p = reference::StorePowerOfTen(k);
      if (p.fault != Fault::kNone || p.bytes[0] == 0) return RandomReal6(r);
      Bytes b = Step(p.bytes, r.Between(-40, 40));
      if (r.Chance(1, 2)) b[5] = static_cast<std::uint8_t>(b[5] | 0x80);
      return b;
    }
    default: {
      // A short significand: few binary digits give short decimal
      // expansions, where the 16th digit and ties of the 18th are exact.
      const int bits = static_cast<int>(1 + r.Below(12));
      const std::uint64_t f = (r.Next() & ((std::uint64_t{1} << bits) - 1)) << (39 - bits);
      const bool negative = r.Chance(1, 4);
      const auto e = static_cast<std::uint8_t>(r.Between(60, 200));
      return numeric::Real6::FromFields(negative, e, f).bytes();
    }
  }
}

}  // namespace sweep
