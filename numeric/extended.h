// The 80-bit extended format (its layout: numeric/extended_layout.h), and
// the one type that carries it: Extended.
//
// Two engines compute with it, one chosen when the program is built
// (cmake/ExtendedEngine.cmake): the x87 unit itself (numeric/engine_x87.h),
// where `long double` is that format, or the same operations in integers
// (numeric/extended_soft.h over numeric/engine_soft.h), everywhere else.
// Both give the same bits and the same flags for every operation; for the
// arctangent, the same flags and the same six-byte store (ArcTan2 below). So
// every stored value is the same on both. Each provides, in namespace numeric:
//
//   class Extended            a value; +0 when default-constructed
//     static constexpr Extended FromBits(extended::Bits)   the bit image read back
//     extended::Bits Bits() const                          the bit image
//     static Extended FromInt(std::int64_t)                exact, no flag; 0 gives +0
//     static Extended Scaled(std::int64_t m, int e)        m x 2^e, exact, no flag,
//                                                          for |m| < 2^40, -168 <= e <= 87
//     Extended operator-() const                           the sign bit alone, no flag
//
//   class ExtendedContext     the unit: each operation rounded once to 64 bits,
//                             to nearest, ties to even, every exception masked,
//                             the exception flags (extended::k*Flag) sticky in it
//     Extended Add/Sub/Mul/Div(Extended, Extended), Sqrt(Extended)
//     Extended ArcTan2(Extended y, Extended x)   to be stored, see below
//     bool Equal(Extended, Extended)          quiet, as ==
//     bool GreaterEqual(Extended, Extended)   signalling, as >=
//     std::uint16_t FlagsAfter(const Extended& v)   the flags raised so far, once v
//                                                   is computed
//     void ClearFlags()
//     void CheckErrors(const Extended& v)     see below
//     [[noreturn]] void Raise(std::uint16_t flags)
//     Settings EnterMaskedComputation(), void LeaveMaskedComputation(Settings)
//     bool AtStartupSettings() const
//
//   void LoadStartupSettings(), void EnsureStartupSettings(), bool AtStartupSettings()
//     the start-up settings of this thread's unit (see below)
//
// ArcTan2 is the arctangent of y / x in the quadrant of (x, y), to be stored:
// its flags are those of the arctangent correctly rounded to 64 bits (to
// nearest, ties to even), and its value is that one, or, on the x87 engine
// only, one within a unit in the last place of it that FromExtended stores
// alike (numeric/engine_x87.h: the unit's FPATAN, kept where no six-byte
// midpoint lies near it). The software engine gives the correctly rounded
// value itself. Store it before it goes into any other operation, as both
// callers do: only the stored value is the same on every engine.
//
// A context is handed by reference to every routine that computes. On the x87
// engine it holds nothing: the unit's status word is the sticky flags, and it
// is read where the code checks them. On the software engine it holds the
// flags; there is no control word that code outside ours could change, so the
// start-up settings are always in force.
#pragma once

#include <cstdint>

#include "numeric/extended_layout.h"

namespace numeric {

// Throws EInvalidOp, EZeroDivide or EOverflow, in that order of precedence,
// for the error flags in `flags` (at least one of them). The unit is reset
// first, by the engine's Raise.
[[noreturn]] void ThrowFromFlags(std::uint16_t flags);

}  // namespace numeric

#if defined(DIEDRE_EXTENDED_ENGINE_X87)
#include "numeric/engine_x87.h"
#elif defined(DIEDRE_EXTENDED_ENGINE_SOFT)
#include "numeric/extended_soft.h"
#else
#error "no extended engine: cmake/ExtendedEngine.cmake defines DIEDRE_EXTENDED_ENGINE_X87 or _SOFT"
#endif

namespace numeric {

constexpr bool SameBits(extended::Bits a, extended::Bits b) {
  return a.significand == b.significand && a.sign_exponent == b.sign_exponent;
}
inline bool SameBits(const Extended& a, const Extended& b) { return SameBits(a.Bits(), b.Bits()); }

// CheckErrors: when the computation of `value` (and what came before it since
// the flags were last cleared) raised invalid, zero divide or overflow, the
// unit is reset (flags cleared, start-up settings) and the error thrown.
inline void ExtendedContext::CheckErrors(const Extended& value) {
  const std::uint16_t flags = FlagsAfter(value);
  if ((flags & extended::kErrorFlags) != 0) Raise(flags);
}

// A value being computed in a unit: each operator is one operation of the
// unit, rounded once, its flags raised in the unit. The routines are written
// with it as arithmetic on Extended, once for both engines.
class InUnit {
 public:
  constexpr InUnit(ExtendedContext& unit, Extended value) : unit_(&unit), value_(value) {}

  constexpr const Extended& value() const { return value_; }
  // Read wherever an Extended is wanted: stored, checked, passed on.
  constexpr operator const Extended&() const { return value_; }

  friend InUnit operator+(InUnit a, InUnit b) { return {*a.unit_, a.unit_->Add(a.value_, b.value_)}; }
  friend InUnit operator-(InUnit a, InUnit b) { return {*a.unit_, a.unit_->Sub(a.value_, b.value_)}; }
  friend InUnit operator*(InUnit a, InUnit b) { return {*a.unit_, a.unit_->Mul(a.value_, b.value_)}; }
  friend InUnit operator/(InUnit a, InUnit b) { return {*a.unit_, a.unit_->Div(a.value_, b.value_)}; }
  friend InUnit operator+(InUnit a, const Extended& b) { return {*a.unit_, a.unit_->Add(a.value_, b)}; }
  friend InUnit operator-(InUnit a, const Extended& b) { return {*a.unit_, a.unit_->Sub(a.value_, b)}; }
  friend InUnit operator*(InUnit a, const Extended& b) { return {*a.unit_, a.unit_->Mul(a.value_, b)}; }
  friend InUnit operator/(InUnit a, const Extended& b) { return {*a.unit_, a.unit_->Div(a.value_, b)}; }
  friend InUnit operator+(const Extended& a, InUnit b) { return {*b.unit_, b.unit_->Add(a, b.value_)}; }
  friend InUnit operator-(const Extended& a, InUnit b) { return {*b.unit_, b.unit_->Sub(a, b.value_)}; }
  friend InUnit operator*(const Extended& a, InUnit b) { return {*b.unit_, b.unit_->Mul(a, b.value_)}; }
  friend InUnit operator/(const Extended& a, InUnit b) { return {*b.unit_, b.unit_->Div(a, b.value_)}; }
  friend InUnit operator-(InUnit a) { return {*a.unit_, -a.value_}; }

  friend InUnit Sqrt(InUnit a) { return {*a.unit_, a.unit_->Sqrt(a.value_)}; }
  // The arctangent of y / x in the quadrant of (x, y), to be stored (above).
  friend InUnit ArcTan2(InUnit y, const Extended& x) { return {*y.unit_, y.unit_->ArcTan2(y.value_, x)}; }

  friend bool operator==(InUnit a, const Extended& b) { return a.unit_->Equal(a.value_, b); }
  friend bool operator>=(InUnit a, const Extended& b) { return a.unit_->GreaterEqual(a.value_, b); }

 private:
  ExtendedContext* unit_;
  Extended value_;
};

}  // namespace numeric
