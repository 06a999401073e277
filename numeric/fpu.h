// The extended unit's settings, and the flag tests that turn its errors into
// exceptions.
//
// The arithmetic runs with a 64-bit significand and rounding to nearest, ties
// to even. Invalid operation, division by zero and overflow are errors;
// underflow, denormal operands and inexact results are silent. The unit is not
// left to trap on those errors: a trap would arrive as a signal, and no
// exception may be thrown from a signal handler. So the hardware runs with all
// six exceptions masked (control word 0x133F, the design word 0x1332 with the
// three error masks set as well), and the code tests the sticky flags right
// after every operation that can raise one of the three errors, through
// CheckErrors(). A set flag resets the unit (flags cleared, start-up control
// word loaded) and throws, so the next command starts from the same settings.
#pragma once

#include <cfloat>
#include <cstdint>

static_assert(LDBL_MANT_DIG == 64,
              "Diedre needs the x87 80-bit extended long double (64-bit significand): "
              "every shown digit is rounded from that format");
static_assert(sizeof(long double) >= 10, "long double must hold the 80-bit extended format");

namespace numeric::fpu {

// The settings as designed: precision 64 bits (PC=11), nearest (RC=00),
// invalid (IM), zero divide (ZM) and overflow (OM) unmasked, the rest masked.
inline constexpr std::uint16_t kDesignControlWord = 0x1332;
// What is loaded into the unit: the same, with IM, ZM and OM masked too.
inline constexpr std::uint16_t kErrorMasks = 0x000D;
inline constexpr std::uint16_t kStartupControlWord = kDesignControlWord | kErrorMasks;
// Text to number computes with every error masked.
inline constexpr std::uint16_t kAllMasked = 0x003F;
inline constexpr std::uint16_t kConversionControlWord = kStartupControlWord | kAllMasked;

// Status word exception flags.
inline constexpr std::uint16_t kInvalidFlag = 0x0001;
inline constexpr std::uint16_t kDenormalFlag = 0x0002;
inline constexpr std::uint16_t kZeroDivideFlag = 0x0004;
inline constexpr std::uint16_t kOverflowFlag = 0x0008;
inline constexpr std::uint16_t kUnderflowFlag = 0x0010;
inline constexpr std::uint16_t kInexactFlag = 0x0020;
inline constexpr std::uint16_t kAllFlags = 0x003F;
inline constexpr std::uint16_t kErrorFlags = kInvalidFlag | kZeroDivideFlag | kOverflowFlag;

// The control word's meaningful bits: masks (0-5), precision (8-9),
// rounding (10-11), infinity control (12). Reserved bit 6 reads back as 1.
inline constexpr std::uint16_t kControlBits = 0x1F3F;

inline std::uint16_t ControlWord() {
  std::uint16_t cw;
  asm volatile("fnstcw %0" : "=m"(cw));
  return static_cast<std::uint16_t>(cw & kControlBits);
}

inline void LoadControlWord(std::uint16_t cw) { asm volatile("fldcw %0" : : "m"(cw) : "memory"); }

inline std::uint16_t StatusWord() {
  std::uint16_t sw;
  asm volatile("fnstsw %0" : "=a"(sw));  // the register form: no memory round trip
  return sw;
}

// The exception flags raised by the computation of `value`. Taking the value
// as an input of the instruction keeps the compiler from moving the status
// read ahead of the operation that produced it.
inline std::uint16_t FlagsAfter(const long double& value) {
  std::uint16_t sw;
  asm volatile("fnstsw %0" : "=a"(sw) : "f"(value));
  return static_cast<std::uint16_t>(sw & kAllFlags);
}

// The whole status word once `word` is known: taking a value as an input of
// the instruction keeps the read after every operation that value comes from.
inline std::uint16_t StatusAfter(std::uint64_t word) {
  std::uint16_t sw;
  asm volatile("fnstsw %0" : "=a"(sw) : "r"(word));
  return sw;
}

inline void ClearFlags() { asm volatile("fnclex" : : : "memory"); }

// Puts the start-up settings in force: flags cleared, start-up control word.
// Run at program start, and before every error the unit signals.
void LoadStartupSettings();

// True when the unit holds the start-up control word and no error flag.
bool AtStartupSettings();

// Puts the start-up settings in force unless they already are: a unit at
// those settings keeps its silent flags (underflow, denormal, inexact). Run
// where code that is not ours may have run before (a window's handlers,
// after a plugin, an input method or a hook).
void EnsureStartupSettings();

// Throws EInvalidOp, EZeroDivide or EOverflow (in that order of precedence)
// when the computation of `value` raised that error, after resetting the unit.
inline void CheckErrors(const long double& value);

[[noreturn]] void RaiseFromFlags(std::uint16_t flags);

inline void CheckErrors(const long double& value) {
  const std::uint16_t flags = FlagsAfter(value);
  if ((flags & kErrorFlags) != 0) RaiseFromFlags(flags);
}

// The extended unit's square root, rounded once to 64 bits; a negative
// operand sets the invalid flag and gives a NaN.
inline long double Sqrt(long double v) {
  long double r;
  asm("fsqrt" : "=t"(r) : "0"(v));
  return r;
}

// The extended unit's arctangent of y / x, to the full extended precision.
inline long double ArcTan2(long double y, long double x) {
  long double r;
  asm("fpatan" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
  return r;
}

}  // namespace numeric::fpu
