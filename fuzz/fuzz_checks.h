// The invariants every fuzz target checks after each input, shared with the
// replay driver of the ordinary test run.
//
// A violation prints what was expected, what came out and the input in hex,
// then aborts: libFuzzer keeps the input as a crash, the replay test fails.
// The expected messages are the tests' own literals, not taken from the
// core, so that a changed message text is caught as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "numeric/real6.h"
#include "tests/support/messages.h"

namespace fuzz {

// The tests' own literals (tests/support/messages.h).
using test_messages::kFormatTooLong;
using test_messages::kInvalidOp;
using test_messages::kOverflow;
inline const std::string& kConvertTail = test_messages::kNotAFloat;
// The longest rejected text still quoted in its message, in code points.
inline constexpr std::size_t kLongestQuotedText = 4054;

// The input being checked, shown in hex when an invariant fails.
void SetCurrentInput(const std::uint8_t* data, std::size_t size);

// Prints the violation and the current input, then aborts.
[[noreturn]] void Fail(std::string_view what, std::string_view detail = {});

// Characters of a UTF-8 text: each well-formed sequence, and each byte that
// belongs to none.
std::size_t CodePoints(std::string_view text);

// The message a rejected text must raise: the text quoted whole, or the fixed
// long-message text from 4055 code points on.
std::string ExpectedConvertMessage(std::string_view text);

#if defined(DIEDRE_EXTENDED_ENGINE_X87)
// The registers of the extended unit's stack that hold a value, one bit
// each, as FXSAVE reports them (which changes nothing in the unit).
unsigned UsedRegisters();
#endif

// The extended unit is as the program put it at start-up: the start-up
// control word, no error flag pending, and an empty register stack (a value
// left behind by an error would overflow the stack some commands later). On
// the software engine there is no such state, and nothing is checked.
void CheckStartupState(std::string_view where);

// An angle's text: only digits, the separator, "E" and "-" (the exponent of
// the smallest angles), no sign in front, within the room of the no-allocation
// conversion; it reads back through text to number, with the same separator,
// to a value in [0, 180]. Returns that value as stored.
numeric::Real6 CheckAngleText(std::string_view text, char separator);

// What the boxes alone decide, read in order: the first box whose text is
// rejected ends the command with the conversion error, the first whose value
// is beyond the stored range with the overflow error; otherwise the outcome
// depends on the computation.
struct BoxVerdict {
  enum Kind { kComputation, kRejected, kBeyondRange } kind = kComputation;
  std::size_t box = 0;
};
BoxVerdict FirstFailingBox(const std::string_view* boxes, std::size_t count, char separator);

// Six bytes in hex, for messages.
std::string HexBytes(const numeric::Real6& r);
std::string HexText(std::string_view text, std::size_t limit = 256);
std::string HexExtended(long double x);

// The fuzz targets run on x86, where long double is the extended format,
// which the checks compute with: on the x87 engine the core's Extended is
// the unit's long double, on the software engine the same bits.
#if defined(DIEDRE_EXTENDED_ENGINE_X87)
inline long double Ld(const numeric::Extended& x) { return x.native(); }
inline numeric::Extended Ext(long double x) { return numeric::Extended(x); }
#else
inline long double Ld(const numeric::Extended& x) { return numeric::extended::LongDoubleOf(x.Bits()); }
inline numeric::Extended Ext(long double x) { return numeric::Extended::FromBits(numeric::extended::BitsOf(x)); }
#endif

// The stored magnitude at and beyond which FromExtended raises the overflow
// error ((2 - 2^-40) x 2^126 rounds up to 2^127), and below which it gives
// zero (just below (2 - 2^-40) x 2^-129, which rounds up to 2^-128).
inline constexpr long double kOverflowThreshold = 0x1.ffffffffffp126L;
inline constexpr long double kZeroThreshold = 0x1.ffffffffffp-129L;

}  // namespace fuzz

// Defined here for every target: puts the extended unit's start-up settings
// in force before the first input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
