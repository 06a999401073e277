// The fast path's store (diedre/steps.h): each stored value kept as the bits
// of the double of the same value (every Real6 is one, numeric/real6_double.h),
// the rounding of each store done on those bits, so that no six-byte value is
// packed and unpacked, and the routines decided in double precision wherever
// a bound on their error leaves no doubt about the store.
//
// It runs with every error of the extended unit masked and checks nothing
// while the line runs: an error flag or a value beyond the stored range only
// makes the line undecided (Decided), and the procedure computes it again and
// raises the error where it arises. While a line runs, the values it stores
// are therefore always zero or inside the stored range (a value that is not
// is noted and replaced by 1), so the double arithmetic of the later steps
// stays inside StoreWithin's precondition.
//
// Where the error analysis lives:
//   - each routine's bound on the distance between its double result and the
//     procedure's extended one: the comment above its Decide, below;
//   - the test that no midpoint between two stored values lies within that
//     bound (StoreWithin), and the exact difference (ExactDifference):
//     numeric/real6_double.h;
//   - the proof on operands next to midpoints: tests/unit/fast_routines_test.cpp,
//     and of the whole command: tests/sweeps/fast_path_sweep.cpp.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "diedre/geometry.h"
#include "diedre/steps.h"
#include "numeric/extended.h"
#include "numeric/fast_text_to_number.h"
#include "numeric/real6_double.h"
#include "numeric/text_to_number.h"

namespace diedre::fast {

namespace nf = numeric::fast;
using steps::Step;
using steps::StepTag;

// A stored value as its double's bits; zero is +0.
using DoubleBits = std::uint64_t;

struct DoubleVector {
  DoubleBits x, y, z;
};

inline constexpr DoubleBits kSignBit = DoubleBits{1} << 63;

// FromExtended's rounding on the 80 bits, as a double; zero (of either sign)
// as 0, as the six-byte format keeps it, and any value outside the stored
// range as 1, which is outside it too. Apart, and not inlined, so that the
// stores stay in registers.
[[gnu::noinline]] DoubleBits RoundExactly(const numeric::extended::Bits& b);

// How often each step's double path decides: none counted (the command), or
// each step's tries and decisions (the tests).
struct NoTally {
  static constexpr void Count(Step, bool) {}
};
struct StepTally {
  std::array<std::uint64_t, static_cast<std::size_t>(Step::kCount)> tried{}, decided{};
  void Count(Step step, bool by_double) {
    ++tried[static_cast<std::size_t>(step)];
    decided[static_cast<std::size_t>(step)] += by_double ? 1 : 0;
  }
};

// The extended number nearest to 1/pi, as a double (within one unit in its
// last place, which the bound of RadToDeg allows for).
inline constexpr double kInvPiDouble =
    static_cast<double>((kInvPiBits.significand >> 11) + ((kInvPiBits.significand >> 10) & 1)) *
    0x1p-54;
static_assert(kInvPiBits.sign_exponent == 0x3FFD, "1/pi's significand times 2^-65");

template <class Tally = NoTally>
class DoubleStore {
 public:
  using Stored = DoubleBits;
  using Vector = DoubleVector;

  // ------------------------------------------------ the unit, where the bounds cannot decide

#if defined(DIEDRE_EXTENDED_ENGINE_X87)
  // ToExtended: the double loaded exactly.
  numeric::InUnit X(DoubleBits v) {
    return {unit_, Extended(static_cast<long double>(nf::DoubleOfBits(v)))};
  }

  // The value goes out through a double, in the unit's rounding to nearest:
  // its top 53 bits then hold the extended value's top 41 bits unless the
  // rounding carried into them, which leaves the low 12 bits zero. Only then,
  // and only when the double is not the value itself, are the 80 bits read.
  DoubleBits Store(const Extended& value) {
    const long double x = value.native();
    const DoubleBits bits = nf::BitsOfDouble(static_cast<double>(x));
    if ((bits & 0xFFF) == 0 && static_cast<long double>(nf::DoubleOfBits(bits)) != x) {
      return Note(RoundExactly(value.Bits()));
    }
    return Note(nf::RoundToReal6(bits));
  }

  // True when no store left the range and the unit raised no error; the
  // flags are otherwise cleared, for the procedure. `last` is the line's
  // result, which the status read waits for.
  bool Decided(DoubleBits last) {
    const std::uint16_t status = numeric::x87::StatusAfter(seen_ | last);
    if (out_of_range_ || (status & numeric::extended::kErrorFlags) != 0) {
      numeric::x87::ClearFlags();
      return false;
    }
    return true;
  }
#else  // the software engine, in a context of the line's own
  // ToExtended: exact, no flag, for the zero or normal double of a stored
  // value.
  numeric::InUnit X(DoubleBits v) {
    numeric::soft::Flags none;
    return {unit_, Extended(numeric::soft::FromDouble(nf::DoubleOfBits(v), none))};
  }

  DoubleBits Store(const Extended& value) { return Note(RoundExactly(value.Bits())); }

  // True when no store left the range and no error flag was raised.
  bool Decided(DoubleBits /*last*/) {
    return !out_of_range_ && (unit_.FlagsAfter(Extended()) & numeric::extended::kErrorFlags) == 0;
  }
#endif

  // Errors are read once, at the end of the line (Decided).
  static constexpr void Check(const Extended&) {}

  // One box: the fast conversion of a plain decimal text, or the procedure's
  // conversion, which raises what it raises, in its turn.
  static DoubleBits Read(std::string_view text, char separator) {
    DoubleBits v;
    if (nf::PlainDecimal(text, separator, v)) return v;
    return nf::DoubleBitsOf(numeric::TextToReal6(text, separator));
  }

  static constexpr DoubleBits Constant(Real6 c) { return nf::DoubleBitsOf(c); }
  static constexpr bool IsZero(DoubleBits v) { return v == 0; }
  static constexpr bool IsMinusOne(DoubleBits v) { return v == 0xBFF0000000000000; }  // -1.0
  static constexpr bool IsNegative(DoubleBits v) { return (v & kSignBit) != 0; }

  const Tally& tally() const { return tally_; }

  // ------------------------------------------------ the steps decided in double precision
  //
  // Each routine whose result is stored at once is first computed in double
  // precision with a bound on its distance from the procedure's extended
  // result. When no midpoint between two stored values lies within it, both
  // store alike (StoreWithin), and the unit is not needed. The double
  // arithmetic is IEEE's on every target (SSE2, Advanced SIMD, WebAssembly),
  // apart from the extended unit and its flags.
  //
  // Each bound allows one unit in the last place of the double for every
  // operation (2^-52 of its result, so that any rounding mode is covered), the
  // procedure's own roundings (2^-64 each, far less), and the rounding of the
  // bound itself, with room to spare: for n operations on terms of one sign,
  // the result's relative error is below n x 2^-52; for a difference, the
  // bound is on the terms' magnitudes. No operand comes near the ends of the
  // double range: stored values are zero or lie between 2^-128 and 2^127.

  // A difference of two stored values: the double subtraction where that is
  // exact (coordinates of one drawing are seldom far enough apart for it not
  // to be); the argument is ExactDifference's.
  bool Decide(StepTag<Step::kDifference>, DoubleBits& out, DoubleBits a, DoubleBits b) {
    return Counted(Step::kDifference, nf::ExactDifference(a, b, out));
  }
  bool Decide(StepTag<Step::kSum>, DoubleBits& out, DoubleBits a, DoubleBits b) {
    return Counted(Step::kSum, nf::ExactDifference(a, b ^ kSignBit, out));
  }

  // Three products and two sums of terms of one sign, then a square root
  // (which halves the sum's relative error): within 2.51 x 2^-52 of it.
  bool Decide(StepTag<Step::kNorm>, DoubleBits& out, const DoubleVector& v) {
    const double x = D(v.x), y = D(v.y), z = D(v.z);
    double t = x * x;
    t = y * y + t;
    t = z * z + t;
    const double root = std::sqrt(t);
    return Counted(Step::kNorm, nf::StoreWithin(root, root * (3 * kUlp), out));
  }

  // a b - c d: each product within 2^-52 of itself, the difference within
  // 2^-52 of itself, so within 2^-52 (|a b| + |c d| + |a b - c d|) in all.
  bool Decide(StepTag<Step::kCrossTerm>, DoubleBits& out, DoubleBits a, DoubleBits b,
              DoubleBits c, DoubleBits d) {
    const double p = D(a) * D(b), q = D(c) * D(d);
    const double r = p - q;
    const double bound = (std::fabs(p) + std::fabs(q) + std::fabs(r)) * (2 * kUlp);
    return Counted(Step::kCrossTerm, nf::StoreWithin(r, bound, out));
  }

  // Three products and two sums: within 2^-52 (2 |p1| + 2 |p2| + |p3| + |t|).
  bool Decide(StepTag<Step::kDot>, DoubleBits& out, const DoubleVector& u, const DoubleVector& v) {
    const double p1 = D(u.x) * D(v.x), p2 = D(u.y) * D(v.y), p3 = D(u.z) * D(v.z);
    double t = p1;
    t = p2 + t;
    t = p3 + t;
    const double bound =
        (std::fabs(p1) + std::fabs(p2) + std::fabs(p3) + std::fabs(t)) * (4 * kUlp);
    return Counted(Step::kDot, nf::StoreWithin(t, bound, out));
  }

  // A product and a quotient: within 2.01 x 2^-52 of the result.
  bool Decide(StepTag<Step::kCosine>, DoubleBits& out, DoubleBits d, DoubleBits nv,
              DoubleBits nu) {
    const double c = D(d) / (D(nv) * D(nu));
    return Counted(Step::kCosine, nf::StoreWithin(c, std::fabs(c) * (3 * kUlp), out));
  }

  // The product by 180 is exact (40 bits by 6); then by 1/pi, itself within
  // 2^-52 of the procedure's constant: within 2.01 x 2^-52 of the result.
  bool Decide(StepTag<Step::kRadToDeg>, DoubleBits& out, DoubleBits r) {
    const double g = D(r) * 180.0 * kInvPiDouble;
    return Counted(Step::kRadToDeg, nf::StoreWithin(g, std::fabs(g) * (3 * kUlp), out));
  }

 private:
  static constexpr double kUlp = 0x1p-52;
  static double D(DoubleBits v) { return nf::DoubleOfBits(v); }

  bool Counted(Step step, bool by_double) {
    tally_.Count(step, by_double);
    return by_double;
  }

  // A store from the unit. A value beyond the stored range (the overflow
  // error) and a non-zero one below it (which stores as zero) are only
  // noted, and 1 goes on in its place: they are rare, and the line is then
  // left to the procedure, so that no test on the range lies in the way of
  // the arithmetic. Every value stored is folded into `seen_`, which the x87
  // engine's status read takes as its input, so that the read comes after
  // every operation.
  DoubleBits Note(DoubleBits v) {
    const DoubleBits magnitude = v & ~kSignBit;
    const bool outside =
        magnitude != 0 && nf::RangeOfMagnitude(magnitude) != numeric::StoredRange::kInside;
    out_of_range_ |= outside;
    seen_ |= v;
    return outside ? kStandIn : v;
  }
  static constexpr DoubleBits kStandIn = 0x3FF0000000000000;  // 1.0

  numeric::ExtendedContext unit_;
  DoubleBits seen_ = 0;
  bool out_of_range_ = false;
  [[no_unique_address]] Tally tally_;
};

}  // namespace diedre::fast
