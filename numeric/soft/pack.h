// Unpacking, the one rounding and packing, and the checks every operation
// makes before its arithmetic: the engine's common ground. Each operation
// (numeric/soft/*.cpp) unpacks its operands once, computes the exact result
// or enough of it (the significand with guard bits and a sticky bit), and
// hands it to RoundPack, the only place a result is rounded.
#pragma once

#include <bit>
#include <cstdint>

#include "numeric/engine_soft.h"
#include "numeric/extended_layout.h"

namespace numeric::soft::internal {

using u64 = std::uint64_t;
__extension__ typedef unsigned __int128 u128;  // GCC and Clang, every target we build for

// The layout, by the names used here (numeric/extended_layout.h).
inline constexpr int kBias = extended::kExponentBias;
inline constexpr int kMaxField = extended::kMaxFiniteField;  // 0x7FFE
inline constexpr int kInfinityField = extended::kExponentMask;  // 0x7FFF
inline constexpr std::uint16_t kFieldMask = extended::kExponentMask;
inline constexpr std::uint16_t kSign = extended::kSignBit;
inline constexpr u64 kLeadingBit = extended::kLeadingBit;
inline constexpr u64 kQuietBit = extended::kQuietBit;
inline constexpr int kMinExponent = extended::kMinNormalField - kBias;  // of 2^-16382, the smallest normal

constexpr int Field(Value v) { return v.sign_exponent & kFieldMask; }
constexpr std::uint16_t SignOf(Value v) { return v.sign_exponent & kSign; }

// A normal operand: exponent field in 1..0x7FFE and the leading bit set.
constexpr bool Normal(Value v) {
  return static_cast<unsigned>(Field(v) - 1) < static_cast<unsigned>(kMaxField) &&
         (v.significand & kLeadingBit) != 0;
}
constexpr bool IsZero(Value v) { return Field(v) == 0 && v.significand == 0; }

constexpr std::uint16_t SignWord(bool negative) { return negative ? kSign : 0; }
constexpr Value Zero(bool negative) { return {0, SignWord(negative)}; }
constexpr Value Infinity(bool negative) {
  return {kLeadingBit, static_cast<std::uint16_t>(SignWord(negative) | kInfinityField)};
}
// The quiet NaN that a NaN operand gives.
constexpr Value Quiet(Value v) { return {v.significand | kQuietBit, v.sign_exponent}; }

// The leading zeros of a non-zero 128-bit number.
inline int CountLeadingZeros128(u128 x) {
  const u64 hi = static_cast<u64>(x >> 64);
  return hi != 0 ? std::countl_zero(hi) : 64 + std::countl_zero(static_cast<u64>(x));
}

// x >> n with every bit shifted out ORed into bit 0, for any n >= 0.
inline u128 ShiftRightJam(u128 x, int n) {
  if (n <= 0) return x;
  if (n >= 128) return x != 0 ? 1 : 0;
  const u128 lost = x & ((u128{1} << n) - 1);
  return (x >> n) | (lost != 0 ? 1 : 0);
}

// To nearest with ties to even: 1 when the 128-bit significand hi:lo goes up
// to hi + 1, that is above half-way, or on it with hi odd. In arithmetic
// rather than branches, the round bit being a coin toss.
constexpr u64 RoundsUp(u64 hi, u64 lo) {
  return (lo >> 63) & (static_cast<u64>((lo << 1) != 0) | (hi & 1));
}

// The cases of RoundPack at the ends of the range, out of line: a result
// that is tiny or may overflow. Any biased exponent.
[[gnu::cold]] Value RoundPackAtTheEnds(std::uint16_t sign, int biased, u64 hi, u64 lo, Flags& flags);

// The one rounding. The value is hi:lo * 2^(biased - kBias - 127), bit 63 of
// hi set; bit 0 of lo may carry a sticky bit for anything below. Rounds to 64
// bits, nearest with ties to even, raises inexact, denormalises a result
// below 2^-16382 (tininess after rounding, underflow when also inexact),
// overflows to infinity, and packs.
//
// Its interior (exponent field 1..0x7FFD, where the result is normal and a
// carry stays finite) is RoundPackInterior, inline, which declines the ends
// with nothing done; they are RoundPackAtTheEnds, out of line. The short ways
// of add, sub and mul call the interior alone and decline in turn, so that
// they stay leaves (no call, no saved register). Measured with
// bench/soft_engine ("round, inline interior"), alternately on the same
// interior operands: 1.0 ns inline against 2.3 ns out of line.
inline bool RoundPackInterior(std::uint16_t sign, int biased, u64 hi, u64 lo, Flags& flags, Value& out) {
  if (static_cast<unsigned>(biased - 1) >= static_cast<unsigned>(kMaxField - 1)) return false;
  hi += RoundsUp(hi, lo);
  if (hi == 0) {  // carried out: 2^64
    hi = kLeadingBit;
    ++biased;
  }
  flags.Raise(lo != 0 ? kInexact : 0);
  out = {hi, static_cast<std::uint16_t>(sign | biased)};
  return true;
}
inline Value RoundPack(std::uint16_t sign, int biased, u64 hi, u64 lo, Flags& flags) {
  Value out;
  if (RoundPackInterior(sign, biased, hi, lo, flags, out)) [[likely]] return out;
  return RoundPackAtTheEnds(sign, biased, hi, lo, flags);
}
inline Value RoundPack(std::uint16_t sign, int biased, u128 sig, Flags& flags) {
  return RoundPack(sign, biased, static_cast<u64>(sig >> 64), static_cast<u64>(sig), flags);
}
// RoundPack for a non-zero sig that need not have bit 127 set: the value is
// sig * 2^(biased - kBias - 127) still.
inline Value NormaliseRoundPack(std::uint16_t sign, int biased, u128 sig, Flags& flags) {
  const int shift = CountLeadingZeros128(sig);
  return RoundPack(sign, biased - shift, sig << shift, flags);
}

enum class Kind { kZero, kFinite, kInfinity, kNaN, kUnsupported };

// An operand unpacked. A finite one has its significand normalised (bit 63
// set) and an exponent that may lie below kMinExponent for a denormal:
// value = significand * 2^(exponent - 63).
struct Unpacked {
  Kind kind;
  bool negative;
  bool denormal;   // a denormal or pseudo-denormal operand
  bool signaling;  // a NaN without its quiet bit
  int exponent;
  u64 significand;
};

Unpacked Unpack(Value v);

// A finite non-zero operand packed again: a pseudo-denormal comes out as the
// unit writes it.
inline Value Repack(const Unpacked& u, Flags& flags) {
  return RoundPack(SignWord(u.negative), u.exponent + kBias, u.significand, 0, flags);
}

// The checks before the arithmetic of a two-operand instruction: unsupported
// operands, then NaNs. True when they settled the result.
bool NaNOrUnsupported(Value a, const Unpacked& ua, Value b, const Unpacked& ub, Flags& flags,
                      Value& result);

inline Value Invalid(Flags& flags) {
  flags.Raise(kInvalid);
  return kIndefinite;
}

inline void DenormalOperands(const Unpacked& a, const Unpacked& b, Flags& flags) {
  if (a.denormal || b.denormal) flags.Raise(kDenormal);
}

}  // namespace numeric::soft::internal
