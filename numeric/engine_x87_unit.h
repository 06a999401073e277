// The x87 unit itself: its control and status words, the instructions the
// x87 engine (numeric/engine_x87.h) uses beyond the C++ operators, and the
// start-up settings. Only for x86, where long double is the x87 format; the
// software engine's tests include it too, to compare with the hardware.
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

#include <array>
#include <cfloat>
#include <cstdint>

#include "numeric/extended_layout.h"

#if !(defined(__x86_64__) || defined(__i386__)) || LDBL_MANT_DIG != 64
#error "the x87 unit needs the x87 80-bit extended long double; choose DIEDRE_EXTENDED_ENGINE=soft"
#endif
static_assert(sizeof(long double) >= 10, "long double must hold the 80-bit extended format");

namespace numeric::x87 {

// The settings as designed: precision 64 bits (PC=11), nearest (RC=00),
// invalid (IM), zero divide (ZM) and overflow (OM) unmasked, the rest masked.
inline constexpr std::uint16_t kDesignControlWord = 0x1332;
// What is loaded into the unit: the same, with IM, ZM and OM masked too.
inline constexpr std::uint16_t kErrorMasks = 0x000D;
inline constexpr std::uint16_t kStartupControlWord = kDesignControlWord | kErrorMasks;
// Text to number computes with every error masked.
inline constexpr std::uint16_t kAllMasked = 0x003F;
inline constexpr std::uint16_t kConversionControlWord = kStartupControlWord | kAllMasked;

// Status word exception flags: those of numeric/extended.h.
inline constexpr std::uint16_t kInvalidFlag = extended::kInvalidFlag;
inline constexpr std::uint16_t kDenormalFlag = extended::kDenormalFlag;
inline constexpr std::uint16_t kZeroDivideFlag = extended::kZeroDivideFlag;
inline constexpr std::uint16_t kOverflowFlag = extended::kOverflowFlag;
inline constexpr std::uint16_t kUnderflowFlag = extended::kUnderflowFlag;
inline constexpr std::uint16_t kInexactFlag = extended::kInexactFlag;
inline constexpr std::uint16_t kAllFlags = extended::kAllFlags;
inline constexpr std::uint16_t kErrorFlags = extended::kErrorFlags;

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

// The SSE unit's control and status register (MXCSR): the fast paths compute
// in double there, beside the x87, and rely on its six exceptions being
// masked, as every x86 program starts: an operation could trap otherwise,
// and no exception may be thrown from a signal handler. Code that is not
// ours may unmask them as it may change the x87's control word, so both are
// checked, and put back, together.
#if !defined(__SSE2__)
#error "the fast paths compute in double on SSE2 (x86-64 has it; on i386 build with -msse2 -mfpmath=sse)"
#endif
inline constexpr std::uint32_t kSseExceptionMasks = 0x1F80;  // bits 7-12: IM DM ZM OM UM PM

inline std::uint32_t SseControl() {
  std::uint32_t csr;
  asm volatile("stmxcsr %0" : "=m"(csr));
  return csr;
}
inline void LoadSseControl(std::uint32_t csr) { asm volatile("ldmxcsr %0" : : "m"(csr) : "memory"); }

// Puts the start-up settings in force: flags cleared, start-up control word,
// every SSE exception masked. Run at program start, and before every error
// the unit signals.
inline void LoadStartupSettings() {
  ClearFlags();
  LoadControlWord(kStartupControlWord);
  const std::uint32_t csr = SseControl();
  if ((csr & kSseExceptionMasks) != kSseExceptionMasks) LoadSseControl(csr | kSseExceptionMasks);
}

// True when the unit holds the start-up control word and no error flag, and
// every SSE exception is masked.
inline bool AtStartupSettings() {
  return ControlWord() == kStartupControlWord && (StatusWord() & kErrorFlags) == 0 &&
         (SseControl() & kSseExceptionMasks) == kSseExceptionMasks;
}

// Puts the start-up settings in force unless they already are: a unit at
// those settings keeps its silent flags (underflow, denormal, inexact). Run
// where code that is not ours may have run before (a window's handlers,
// after a plugin, an input method or a hook).
inline void EnsureStartupSettings() {
  if (!AtStartupSettings()) LoadStartupSettings();
}

// The extended unit's square root, rounded once to 64 bits; a negative
// operand sets the invalid flag and gives a NaN.
inline long double Sqrt(long double v) {
  long double r;
  asm("fsqrt" : "=t"(r) : "0"(v));
  return r;
}

// The unit's FPATAN: the arctangent of y / x in the quadrant of (x, y), to
// 64 bits, but not always correctly rounded (numeric/engine_x87.h says how
// far off it may be, and where that matters).
inline long double ArcTan2(long double y, long double x) {
  long double r;
  asm("fpatan" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
  return r;
}

// The exception flags raised so far, once `a` and `b` are computed: the
// operands as inputs of the instruction keep the read after the operations
// they come from, and before any that uses them.
inline std::uint16_t FlagsBefore(const long double& a, const long double& b) {
  std::uint16_t sw;
  asm volatile("fnstsw %0" : "=a"(sw) : "f"(a), "f"(b));
  return static_cast<std::uint16_t>(sw & kAllFlags);
}

// Sets the status word's exception flags to exactly `flags`, the rest of the
// unit's state as it was: through the environment image (FNSTENV, FLDENV),
// the only way to clear some flags and not others. FNSTENV masks every
// exception as it saves; FLDENV puts the saved control word back. Slow (tens
// of cycles), for the rare case only. With every exception masked, as the
// unit always runs, no flag set here can trap.
inline void ReplaceFlags(std::uint16_t flags) {
  struct Environment {  // the 28-byte image of 32- and 64-bit mode
    std::uint16_t control_word, unused0, status_word, unused1;
    std::uint32_t rest[5];
  } env;
  static_assert(sizeof(Environment) == 28, "the x87 environment image is 28 bytes");
  asm volatile("fnstenv %0" : "=m"(env));
  env.status_word = static_cast<std::uint16_t>((env.status_word & ~kAllFlags) | (flags & kAllFlags));
  asm volatile("fldenv %0" : : "m"(env) : "memory");
}

// How far the unit's FPATAN may be from the correctly rounded arctangent (to
// nearest, ties to even), in units in the last place of its 64-bit result:
// tests/sweeps/arctangent_sweep.cpp measures it against MPFR, on the
// operands the arccosine gives it (atan2(sqrt(1 - x^2) / x, 1), every
// six-byte cosine x) and on pairs of any two extended values: FPATAN's
// error against the exact arctangent stays below 0.61 units there (an error
// below one unit, as the unit's makers state), so it lies one unit at most
// from the correctly rounded value, and differs from it for 2.5% of the
// arccosine's operands. The guard below takes four, a margin for what no
// sweep met and for another maker's unit, which costs nothing measurable: it
// widens the band around each midpoint that falls back to the software
// engine from 2 to 8 values of the 2^24 a stored value spans.
inline constexpr std::uint64_t kArcTanMeasuredUnits = 1;
inline constexpr std::uint64_t kArcTanGuardUnits = 4;

// The store (FromExtended, numeric/real6.cpp) keeps the top 40 bits of the
// 64-bit significand and rounds on the 41st alone, ties away from zero: the
// significand's bit 23 (checked against numeric/real6.h in engine_x87.cpp).
// So two values of one binade store alike unless one lies below a midpoint
// between two stored values (low 24 bits 0x800000) and the other at or above
// it. Near a binade's ends the low 24 bits are far from 0x800000, so a bound
// of a few units never reaches across a power of two to a midpoint.
inline constexpr int kStoreDecidingBit = 23;

// True when `r` is a normal number at least twice the smallest one (so never
// tiny, whatever the rounding) and no six-byte midpoint lies within
// kArcTanGuardUnits of it: then the correctly rounded arctangent, which lies
// within kArcTanMeasuredUnits of FPATAN's `r`, stores as `r` does, and the
// flags FPATAN raised (inexact, and denormal-operand for a denormal operand)
// are its flags too.
constexpr bool ArcTanStoresAsRounded(extended::Bits r) {
  const int biased = r.sign_exponent & extended::kExponentMask;
  if (biased <= 1 || biased == extended::kExponentMask || (r.significand >> 63) == 0) return false;
  constexpr std::uint64_t kMidpoint = std::uint64_t{1} << kStoreDecidingBit;
  constexpr std::uint64_t kLow = 2 * kMidpoint - 1;
  // In [midpoint - guard, midpoint + guard): a value within the guard on
  // one side or the other lies at or above the midpoint and one below it.
  return (r.significand & kLow) - (kMidpoint - kArcTanGuardUnits) >= 2 * kArcTanGuardUnits;
}
static_assert(kArcTanGuardUnits >= kArcTanMeasuredUnits);


using extended::BitsOf;

namespace detail {

constexpr long double PowerOfTwo(int e) {
  long double p = 1.0L;
  for (; e > 0; --e) p *= 2;
  for (; e < 0; ++e) p /= 2;
  return p;
}

// The value of a bit image, by arithmetic, for the constants: every step is
// exact, the significand scaled by powers of two at most 2^1000 at a time.
constexpr long double ValueOfBits(extended::Bits b) {
  const int biased = b.sign_exponent & extended::kExponentMask;
  long double v;
  if (biased == extended::kExponentMask) {
    v = (b.significand << 1) == 0 ? __builtin_huge_vall() : __builtin_nanl("");
  } else {
    v = static_cast<long double>(b.significand);
    int e = (biased == 0 ? 1 : biased) - extended::kExponentBias - (extended::kSignificandBits - 1);
    for (; e > 1000; e -= 1000) v *= PowerOfTwo(1000);
    for (; e < -1000; e += 1000) v /= PowerOfTwo(1000);
    v = e >= 0 ? v * PowerOfTwo(e) : v / PowerOfTwo(-e);
  }
  return (b.sign_exponent & extended::kSignBit) != 0 ? -v : v;
}

// 2^(e - 168) for e = 0 .. 255: the weight of a six-byte real's last bit.
// Every entry is exact.
inline constexpr std::array<long double, 256> kScale = [] {
  std::array<long double, 256> table{};
  long double p = PowerOfTwo(-168);
  for (long double& entry : table) {
    entry = p;
    p *= 2;
  }
  return table;
}();
inline constexpr int kScaleLowest = -168;

}  // namespace detail

}  // namespace numeric::x87

