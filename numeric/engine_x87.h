// The x87 engine: Extended is the unit's own `long double`, and the context
// is the unit's status word (numeric/engine_x87_unit.h). Only
// numeric/extended.h includes this, where the x87 engine is chosen
// (cmake/ExtendedEngine.cmake).
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "numeric/engine_x87_unit.h"

namespace numeric {

class Extended {
 public:
  constexpr Extended() = default;
  // The x87 engine's own: the unit's long double, both ways.
  constexpr explicit Extended(long double v) : v_(v) {}
  constexpr long double native() const { return v_; }

  static constexpr Extended FromBits(extended::Bits b) {
    if (std::is_constant_evaluated()) return Extended(x87::detail::ValueOfBits(b));
    long double x = 0.0L;
    std::memcpy(&x, &b.significand, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(&x) + 8, &b.sign_exponent, 2);
    return Extended(x);
  }
  extended::Bits Bits() const { return x87::BitsOf(v_); }

  static constexpr Extended FromInt(std::int64_t i) { return Extended(static_cast<long double>(i)); }
  // The integer loaded as it is (always exact), then scaled by a power of two
  // (exact at the 64-bit precision in force, or any precision of 40 bits or
  // more), so no bit pattern goes through memory and no flag is raised.
  static Extended Scaled(std::int64_t m, int e) {
    return Extended(static_cast<long double>(m) *
                    x87::detail::kScale[static_cast<std::size_t>(e - x87::detail::kScaleLowest)]);
  }

  constexpr Extended operator-() const { return Extended(-v_); }

 private:
  long double v_ = 0.0L;
};

class ExtendedContext {
 public:
  Extended Add(const Extended& a, const Extended& b) { return Extended(a.native() + b.native()); }
  Extended Sub(const Extended& a, const Extended& b) { return Extended(a.native() - b.native()); }
  Extended Mul(const Extended& a, const Extended& b) { return Extended(a.native() * b.native()); }
  Extended Div(const Extended& a, const Extended& b) { return Extended(a.native() / b.native()); }
  Extended Sqrt(const Extended& a) { return Extended(x87::Sqrt(a.native())); }
  // To be stored (numeric/extended.h): the unit's FPATAN where no value
  // within its error bound stores otherwise, the software engine's correctly
  // rounded arctangent where one might, or where FPATAN's result is not a
  // normal number (below).
  Extended ArcTan2(const Extended& y, const Extended& x) {
    const std::uint16_t before = x87::FlagsBefore(y.native(), x.native());
    const long double r = x87::ArcTan2(y.native(), x.native());
    if (x87::ArcTanStoresAsRounded(x87::BitsOf(r))) return Extended(r);
    return ArcTan2CorrectlyRounded(y, x, before);
  }
  bool Equal(const Extended& a, const Extended& b) { return a.native() == b.native(); }
  bool GreaterEqual(const Extended& a, const Extended& b) { return a.native() >= b.native(); }

  std::uint16_t FlagsAfter(const Extended& value) {
    return x87::FlagsAfter(value.native());
  }
  void ClearFlags() { x87::ClearFlags(); }
  inline void CheckErrors(const Extended& value);
  // Resets the unit (flags cleared, start-up control word), then throws.
  [[noreturn]] void Raise(std::uint16_t flags);

  // The computation with every error masked that text to number runs: the
  // control word in force saved and the pending flags cleared; then the
  // flags cleared and the control word restored.
  struct Settings {
    std::uint16_t control_word;
  };
  Settings EnterMaskedComputation() {
    const Settings saved{x87::ControlWord()};
    x87::ClearFlags();
    x87::LoadControlWord(x87::kConversionControlWord);
    return saved;
  }
  void LeaveMaskedComputation(Settings saved) {
    x87::ClearFlags();
    x87::LoadControlWord(saved.control_word);
  }

  // The unit holds the start-up control word and no error flag.
  bool AtStartupSettings() const { return x87::AtStartupSettings(); }

 private:
  // The software engine's arctangent, correctly rounded, with its flags put
  // in the status word in place of FPATAN's: `before` are the flags raised
  // before FPATAN ran. Apart and not inlined: it runs for 2.5 arctangents in
  // a million of the benchmark's lines (bench/cli), at about 210 ns each
  // where FPATAN and the test take 60.
  [[gnu::noinline, gnu::cold]] static Extended ArcTan2CorrectlyRounded(const Extended& y,
                                                                       const Extended& x,
                                                                       std::uint16_t before);
};

inline void LoadStartupSettings() { x87::LoadStartupSettings(); }
inline void EnsureStartupSettings() { x87::EnsureStartupSettings(); }
inline bool AtStartupSettings() { return x87::AtStartupSettings(); }

}  // namespace numeric
