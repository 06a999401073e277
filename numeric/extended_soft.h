// The software engine: Extended holds the bit image in integers, and the
// context holds the sticky flags; every operation is numeric/engine_soft.h's,
// bit for bit the x87's with every exception masked. No `long double` carries
// a value here. Only numeric/extended.h includes this.
//
// There is no control word: the arithmetic is always at 64 bits, to nearest,
// every exception masked, which is what the x87 engine's start-up settings
// and text to number's masked computation put in force, and a context's flags
// are its own. The one floating-point state left is the processor's own for
// doubles, which the core's double path uses: its start-up settings are
// rounding to nearest with every exception masked, and code outside ours (a
// plugin, a program calling the library) may change them, as it may the x87's
// control word.
#pragma once

#include <bit>
#include <cfenv>
#include <cstdint>

#include "numeric/engine_soft.h"
#include "numeric/soft/add_sub.h"
#include "numeric/soft/multiply.h"

namespace numeric {

class Extended {
 public:
  constexpr Extended() = default;

  static constexpr Extended FromBits(extended::Bits b) { return Extended(soft::FromBits(b)); }
  constexpr extended::Bits Bits() const { return soft::ToBits(v_); }

  static constexpr Extended FromInt(std::int64_t i) { return Extended(soft::FromInt64(i)); }
  // m x 2^e, built as its bit image: |m| < 2^40 has its leading 1 in bit
  // 39 or below, and 2^e times it lies well inside the normal range.
  static constexpr Extended Scaled(std::int64_t m, int e) {
    if (m == 0) return Extended();
    const bool negative = m < 0;
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(m) : static_cast<std::uint64_t>(m);
    const int top = 63 - std::countl_zero(magnitude);
    magnitude <<= 63 - top;
    const int biased = e + top + extended::kExponentBias;
    return Extended(soft::Value{magnitude, static_cast<std::uint16_t>(
                                               biased | (negative ? extended::kSignBit : 0))});
  }

  constexpr Extended operator-() const { return Extended(soft::Negate(v_)); }

  // The software engine's own.
  constexpr explicit Extended(soft::Value v) : v_(v) {}
  constexpr const soft::Value& soft_value() const { return v_; }

 private:
  soft::Value v_{};
};

// Add, sub and mul take the engine's short way inline (normal operands, or a
// zero and a normal one: nearly every operation of the core), and its
// general path for the rest, as soft::Add, Sub and Mul do.
class ExtendedContext {
 public:
  Extended Add(const Extended& a, const Extended& b) {
    soft::Value r;
    if (soft::internal::AddNormal(a.soft_value(), b.soft_value(), 0, flags_, r)) return Extended(r);
    return Extended(soft::internal::AddGeneral(a.soft_value(), b.soft_value(), false, flags_));
  }
  Extended Sub(const Extended& a, const Extended& b) {
    soft::Value r;
    if (soft::internal::AddNormal(a.soft_value(), b.soft_value(), soft::internal::kSign, flags_, r)) {
      return Extended(r);
    }
    return Extended(soft::internal::AddGeneral(a.soft_value(), b.soft_value(), true, flags_));
  }
  Extended Mul(const Extended& a, const Extended& b) {
    soft::Value r;
    if (soft::internal::MulNormal(a.soft_value(), b.soft_value(), flags_, r)) return Extended(r);
    return Extended(soft::internal::MulGeneral(a.soft_value(), b.soft_value(), flags_));
  }
  Extended Div(const Extended& a, const Extended& b) {
    return Extended(soft::Div(a.soft_value(), b.soft_value(), flags_));
  }
  Extended Sqrt(const Extended& a) { return Extended(soft::Sqrt(a.soft_value(), flags_)); }
  // Rounded correctly, where the x87's FPATAN is off by one unit in the last
  // place for a few pairs in a hundred (numeric/engine_soft.h).
  Extended ArcTan2(const Extended& y, const Extended& x) {
    return Extended(soft::Atan2(y.soft_value(), x.soft_value(), flags_));
  }
  bool Equal(const Extended& a, const Extended& b) {
    return soft::Equal(a.soft_value(), b.soft_value(), flags_);
  }
  bool GreaterEqual(const Extended& a, const Extended& b) {
    return soft::GreaterEqual(a.soft_value(), b.soft_value(), flags_);
  }

  // The flags raised since they were last cleared; the value is computed by
  // then already.
  std::uint16_t FlagsAfter(const Extended& /*value*/) const { return flags_.bits; }
  void ClearFlags() { flags_.Clear(); }
  inline void CheckErrors(const Extended& value);
  // Resets the context (flags cleared), then throws.
  [[noreturn]] void Raise(std::uint16_t flags);

  // Every error is masked already: only the pending flags are cleared, on
  // entry and on leaving, as the x87 engine does.
  struct Settings {};
  Settings EnterMaskedComputation() {
    flags_.Clear();
    return {};
  }
  void LeaveMaskedComputation(Settings /*saved*/) { flags_.Clear(); }

  // No control word to differ: only an error flag left pending counts (the
  // processor's own settings are the free function's below).
  bool AtStartupSettings() const { return (flags_.bits & extended::kErrorFlags) == 0; }

 private:
  soft::Flags flags_{};
};

inline void ExtendedContext::Raise(std::uint16_t flags) {
  flags_.Clear();
  ThrowFromFlags(flags);
}

// The processor's settings for doubles as at start-up: rounding to nearest,
// and (where the C library can say, glibc) no exception trapping, so that a
// double operation of the fast path never ends the program.
inline bool AtStartupSettings() {
#if defined(__GLIBC__)
  if (fegetexcept() != 0) return false;
#endif
  return std::fegetround() == FE_TONEAREST;
}
inline void LoadStartupSettings() {
#if defined(__GLIBC__)
  fedisableexcept(FE_ALL_EXCEPT);
#endif
  std::fesetround(FE_TONEAREST);
}
inline void EnsureStartupSettings() {
  if (!AtStartupSettings()) LoadStartupSettings();
}

}  // namespace numeric
