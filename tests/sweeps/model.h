// An independent model of the numeric path, on GNU MPFR.
//
// Nothing here calls the core, and no formula is evaluated in long double:
//   - extended arithmetic is MPFR at 64 bits with the x87 exponent range and
//     its denormals (subnormalised after every operation), each operation
//     rounded once to nearest, ties to even;
//   - the six-byte store rounds to 40 bits with ties away from zero through
//     MPFR, tests the range and packs the six bytes itself;
//   - both text conversions, the vector and angle routines and the command are
//     written again from their descriptions, with their own French messages.
// The only place that touches the hardware is the arctangent probe: it runs
// the x87 FPATAN instruction on the model's own operand, so that a sweep can
// tell a last-bit difference of that instruction from a real fault.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reference {

using Bytes = std::array<std::uint8_t, 6>;

// How a model computation ended.
enum class Fault { kNone, kConvert, kOverflow, kInvalidOp, kZeroDivide };
const char* FaultName(Fault f);

// The six-byte store of an extended value given by its raw 80-bit pattern
// (significand with its explicit leading bit, then sign and 15-bit exponent).
struct Stored {
  Fault fault = Fault::kNone;  // kNone or kOverflow
  Bytes bytes{};
};
Stored StoreExtendedBits(std::uint64_t significand, std::uint16_t sign_exponent);

// The exact extended value of a six-byte real, as an 80-bit pattern; a zero
// exponent gives +0 whatever the other bytes hold.
void ExtendedOf(const Bytes& value, std::uint64_t& significand, std::uint16_t& sign_exponent);

// Text to number, steps 1 to 9. `reason` mirrors the kinds of rejection:
// no digits, characters left over, beyond the extended range, invalid.
enum class Reason { kNone, kNoDigits, kTrailing, kOutOfRange, kInvalid };
struct Parsed {
  Reason reason = Reason::kNone;
  // The accepted value as an 80-bit pattern (valid when reason is kNone).
  std::uint64_t significand = 0;
  std::uint16_t sign_exponent = 0;
};
Parsed ParseText(std::string_view text, char separator);

// The number of characters of a text: each well-formed UTF-8 sequence
// (RFC 3629: no overlong form, no surrogate, nothing above U+10FFFF) is one,
// and so is every byte that belongs to none.
std::size_t CharacterCount(std::string_view text);

// The conversion error's message for a rejected text.
std::string ConvertMessage(std::string_view text);

// Text to number then the store (steps 1 to 11).
struct Converted {
  Fault fault = Fault::kNone;
  std::string message;  // when fault != kNone
  Bytes bytes{};
};
Converted TextToReal6(std::string_view text, char separator);

// The magnitude's 18 significant digits, nearest with ties to even from the
// exact value, and E: the magnitude is 0.d1...d18 x 10^E. Not for zero.
struct Digits {
  std::string digits;
  long exponent;
};
Digits EighteenDigits(const Bytes& value);

// Number to text, 15 significant digits, with the separator.
std::string NumberToText(const Bytes& value, char separator);

// Where the arctangent's 64-bit value comes from.
enum class AtanSource {
  kCorrectlyRounded,  // MPFR's correctly rounded arctangent
  kHardware,          // the x87 FPATAN instruction on the same operand
};

// One arctangent evaluated by the model, with what the hardware gives for the
// same operand.
struct AtanEvent {
  std::uint64_t q_significand;  // the operand, 80-bit pattern
  std::uint16_t q_sign_exponent;
  std::uint64_t mpfr_significand;  // MPFR's correctly rounded value
  std::uint16_t mpfr_sign_exponent;
  std::uint64_t x87_significand;  // FPATAN's value
  std::uint16_t x87_sign_exponent;
  int ulps;            // |difference| in extended units (0, 1, or 2 for "more")
  bool stores_differ;  // the two 64-bit values store as different six-byte reals
};

struct Vector {
  Bytes x, y, z;
};

// The geometry, with the first fault (if any). Every routine records the
// arctangents it evaluates into `events` when given.
struct Geometry {
  explicit Geometry(AtanSource source, std::vector<AtanEvent>* events = nullptr)
      : source_(source), events_(events) {}
  struct Result {
    Fault fault = Fault::kNone;
    Bytes bytes{};
  };
  Result RadToDeg(const Bytes& r);
  Result ArcCosRaw(const Bytes& x);
  Result CosToDeg(const Bytes& x);
  Result VecNorm(const Vector& v);
  Result VecDot(const Vector& u, const Vector& v);
  Fault VecCross(const Vector& u, const Vector& v, Vector& w);
  Result VecAngle(const Vector& u, const Vector& v);

  AtanSource source_;
  std::vector<AtanEvent>* events_;
};

// The whole command: twelve texts (a, b, c, S; x, y, z each) and the
// separator to the angle, its text, or exactly one message.
struct Command {
  Fault fault = Fault::kNone;
  std::string message;             // when fault != kNone
  Bytes angle{};                   // when fault == kNone
  std::string text;                // when fault == kNone
  std::vector<Bytes> coordinates;  // the coordinates stored before any fault
  std::vector<AtanEvent> atans;    // every arctangent the command evaluated
};
Command RunCommand(const std::array<std::string_view, 12>& texts, char separator,
                   AtanSource source = AtanSource::kCorrectlyRounded);

// The French message of a fault other than the conversion error.
std::string FaultMessage(Fault f);

// The six-byte real nearest (ties away) to 10^k, for building test values;
// zero when below the range, kOverflow above it.
Stored StorePowerOfTen(int k);

// Hex of six bytes, byte 0 first.
std::string HexBytes(const Bytes& b);
std::string HexExtended(std::uint64_t significand, std::uint16_t sign_exponent);

}  // namespace reference
