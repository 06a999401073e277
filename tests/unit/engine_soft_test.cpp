// The software extended unit on named cases with their bits and flags written
// out, so that the tables mean the same wherever they run. On x86 every row
// the x87 computes is also run on the x87 itself, which must agree with the
// row: the rows are the unit's behaviour, not the engine's opinion of it.
// Arctangent rows away from the exceptional operands hold the correctly rounded
// value (from MPFR), which the x87 misses now and then, and are not compared.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>

#include "numeric/engine_soft.h"
#include "numeric/extended.h"
#include "numeric/soft/testing.h"
#include "tests/support/units_between.h"

#if defined(__unix__)
#include <unistd.h>  // alarm
#endif

#if defined(__x86_64__) || defined(__i386__)
#include "numeric/engine_x87_unit.h"
#include "tests/support/x87_ops.h"
// Turns on the hardware half of the tests below. On other processors the tables are checked
// against the software engine alone.
#define DIEDRE_TEST_HAS_X87 1
#endif

namespace numeric::soft {
// GoogleTest prints values as sign-exponent word and significand in hex.
inline void PrintTo(const Value& v, std::ostream* os) {
  // Four hex digits, a colon, sixteen digits and the NUL take 22 bytes. kOne prints as
  // 3FFF:8000000000000000.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04X:%016llX", v.sign_exponent,
                static_cast<unsigned long long>(v.significand));
  *os << buf;
}
}  // namespace numeric::soft

namespace {

namespace soft = numeric::soft;
using soft::Value;

// Goes through PrintTo so that the messages built here and the values GoogleTest prints by itself
// look the same.
std::string Hex(Value v) {
  std::ostringstream os;
  soft::PrintTo(v, &os);
  return os.str();
}

std::string HexFlags(std::uint16_t f) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X", f);
  return buf;
}

// Bit 63, the integer bit that the extended format stores explicitly. A normal value has it set,
// and its magnitude is significand / 2^63 times 2^(exponent field - 0x3FFF).
constexpr std::uint64_t kLead = 0x8000000000000000ULL;
constexpr std::uint64_t kOnes = ~std::uint64_t{0};

// The significand comes first, then the word with the sign in bit 15 and the exponent field below
// it. For example kThree is 0xC000000000000000 / 2^63 = 1.5, times 2^(0x4000 - 0x3FFF) = 2.
constexpr Value kOne{kLead, 0x3FFF};
constexpr Value kMinusOne{kLead, 0xBFFF};
constexpr Value kTwo{kLead, 0x4000};
constexpr Value kThree{0xC000000000000000ULL, 0x4000};
constexpr Value kHalf{kLead, 0x3FFE};
constexpr Value kZero{0, 0x0000};
constexpr Value kMinusZero{0, 0x8000};
constexpr Value kInf{kLead, 0x7FFF};
constexpr Value kMinusInf{kLead, 0xFFFF};
// 0x7FFE is the largest exponent field of a finite value, since 0x7FFF belongs to the infinities
// and NaNs. The last bit of this significand is odd, so a tie just above it rounds away, to
// infinity.
constexpr Value kMax{kOnes, 0x7FFE};
constexpr Value kMinusMax{kOnes, 0xFFFE};
constexpr Value kMinNormal{kLead, 0x0001};
// Exponent field 0 has the same scale as field 1, without the integer bit. One unit of the
// significand is therefore 2^-16382 / 2^63 = 2^-16445, the step of the whole denormal grid.
constexpr Value kMinDenormal{1, 0x0000};
constexpr Value kMinusMinDenormal{1, 0x8000};
// Bit 62 tells a quiet NaN from a signalling one. kQNaN is kSNaN with that bit set, so it is also
// the exact result wanted when kSNaN is quieted; the negative pair ending in 2 is related in the
// same way.
constexpr Value kQNaN{0xC000000000000001ULL, 0x7FFF};
constexpr Value kMinusQNaN{0xC000000000000001ULL, 0xFFFF};
constexpr Value kQNaN2Negative{0xC000000000000002ULL, 0xFFFF};
constexpr Value kSNaN{0x8000000000000001ULL, 0x7FFF};
constexpr Value kSNaN2Negative{0x8000000000000002ULL, 0xFFFF};
// A nonzero exponent field with bit 63 clear is an encoding the x87 no longer accepts as an
// operand. kPseudoInfinity is the same kind at field 0x7FFF, and must not be taken for an infinity
// or a NaN.
constexpr Value kUnnormal{0x4000000000000000ULL, 0x3FFF};
constexpr Value kPseudoInfinity{0, 0x7FFF};
constexpr Value kIndefinite = soft::kIndefinite;

// 2^e, for e in the normal range.
constexpr Value Pow2(int e) { return {kLead, static_cast<std::uint16_t>(0x3FFF + e)}; }

// One letter per flag keeps the flag column of the tables narrow; rows join them with |, as in O |
// P. The tables compare the whole flag set, so an extra flag fails a row just as a missing one
// does.
constexpr std::uint16_t I = soft::kInvalid, D = soft::kDenormal, Z = soft::kZeroDivide,
                        O = soft::kOverflow, U = soft::kUnderflow, P = soft::kInexact;

// pi, pi/2, pi/4 and 3pi/4, rounded to nearest in the extended format.
constexpr std::uint64_t kPiSignificand = 0xC90FDAA22168C235ULL;
constexpr Value kExtendedPi{kPiSignificand, 0x4000};
constexpr Value kExtendedHalfPi{kPiSignificand, 0x3FFF};
constexpr Value kExtendedQuarterPi{kPiSignificand, 0x3FFE};
constexpr Value kExtendedThreeQuartersPi{0x96CBE3F9990E91A8ULL, 0x4000};

// A new operation needs a case in OpName, in Compute and in the x87 switch of the Operation test.
// None of these switches has a default, which lets a compiler warn about a case left out.
enum class Op { kAdd, kSub, kMul, kDiv, kSqrt, kAtan2 };

const char* OpName(Op op) {
  switch (op) {
    case Op::kAdd: return "Add";
    case Op::kSub: return "Sub";
    case Op::kMul: return "Mul";
    case Op::kDiv: return "Div";
    case Op::kSqrt: return "Sqrt";
    case Op::kAtan2: return "Atan2";
  }
  // Reached only with a value outside the enumeration; the return keeps the function defined then
  // too.
  return "?";
}

// One operation with its operands and the exact outcome wanted. The last field has a default, so
// rows that the hardware must confirm can leave it out.
struct Row {
  const char* name;
  Op op;
  Value a;
  Value b;  // unused by Sqrt; x for Atan2 (a is y)
  Value want;
  std::uint16_t flags;
  bool x87_computes_it = true;  // false: a correctly rounded arctangent
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Row.
// Failures then show the row's name in place of its raw bytes.
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

// Names the generated tests after their rows, for every row type with a `name` member. GoogleTest
// accepts letters, digits and underscores here and wants names unique within an instantiation;
// LargerQuietNaNWins may appear in two tables because their prefixes, Exceptional and
// AtanExceptional, differ.
struct RowName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return info.param.name;
  }
};

// Maps a row's operation to the engine's function, which adds its flags to `f`. The caller passes
// clear flags when it wants those of this operation alone. Sqrt ignores `b`, which its rows leave
// as {}.
Value Compute(Op op, Value a, Value b, soft::Flags& f) {
  switch (op) {
    case Op::kAdd: return soft::Add(a, b, f);
    case Op::kSub: return soft::Sub(a, b, f);
    case Op::kMul: return soft::Mul(a, b, f);
    case Op::kDiv: return soft::Div(a, b, f);
    case Op::kSqrt: return soft::Sqrt(a, f);
    case Op::kAtan2: return soft::Atan2(a, b, f);
  }
  return {};
}

// Builds the whole failure text: the call with its operands in hex, what it gave and what was
// wanted. The software and x87 checks share it, so their messages can be compared directly.
std::string Describe(const Row& r, Value got, std::uint16_t flags) {
  std::string s = std::string(OpName(r.op)) + "(" + Hex(r.a);
  if (r.op != Op::kSqrt) s += ", " + Hex(r.b);
  return s + ") gave " + Hex(got) + " flags " + HexFlags(flags) + ", want " + Hex(r.want) +
         " flags " + HexFlags(r.flags);
}

class Operation : public ::testing::TestWithParam<Row> {};

// Runs the row on the software engine, then, where the x87 is present and the row allows it, on
// the hardware. Both are compared with the table and not with each other, so a wrong row shows up
// even if the engine agrees with it.
TEST_P(Operation, GivesTheBitsAndFlagsOfTheUnit) {
  const Row& r = GetParam();
  soft::Flags f;
  const Value got = Compute(r.op, r.a, r.b, f);
  // Bits are compared because == could not tell -0 from +0 and would find a NaN unequal to itself.
  // Value and flags share one expectation, so a single message shows both.
  EXPECT_TRUE(soft::SameBits(got, r.want) && f.bits == r.flags) << Describe(r, got, f.bits);
#if defined(DIEDRE_TEST_HAS_X87)
  // Rows marked false hold correctly rounded arctangents, which FPATAN may miss by a unit in the
  // last place; comparing them here would fail on correct hardware.
  if (r.x87_computes_it) {
    const x87::Image a{r.a.significand, r.a.sign_exponent}, b{r.b.significand, r.b.sign_exponent};
    // Value-initialised, so an operation missing from the switch below would compare a zero result
    // instead of an indeterminate one.
    x87::Outcome hw{};
    switch (r.op) {
      case Op::kAdd: hw = x87::Add(a, b); break;
      case Op::kSub: hw = x87::Sub(a, b); break;
      case Op::kMul: hw = x87::Mul(a, b); break;
      case Op::kDiv: hw = x87::Div(a, b); break;
      case Op::kSqrt: hw = x87::Sqrt(a); break;
      case Op::kAtan2: hw = x87::Atan2(a, b); break;
    }
    const Value hv{hw.value.significand, hw.value.sign_exponent};
    EXPECT_TRUE(soft::SameBits(hv, r.want) && hw.flags == r.flags)
        << "the x87 " << Describe(r, hv, hw.flags);
  }
#endif
}

// Rounding to nearest, ties to even, from the bits below the 64th.
const Row kRounding[] = {
    {"TieStaysOnEven", Op::kAdd, kOne, Pow2(-64), kOne, P},
    {"TieGoesUpToEven", Op::kAdd, {kLead | 1, 0x3FFF}, Pow2(-64), {kLead | 2, 0x3FFF}, P},
    {"AboveTieRoundsUp", Op::kAdd, kOne, {kLead | 1, 0x3FFF - 64}, {kLead | 1, 0x3FFF}, P},
    {"BelowTieRoundsDown", Op::kAdd, kOne, {kOnes, 0x3FFF - 65}, kOne, P},
    {"FarSmallerAddendIsSticky", Op::kAdd, kOne, Pow2(-16000), kOne, P},
    {"FarSmallerSubtrahendIsSticky", Op::kSub, kOne, Pow2(-16000), kOne, P},
    {"SubtrahendAtTheTieBelowOneStaysOnEven", Op::kSub, kOne, Pow2(-65), kOne, P},
    {"SubtrahendAboveTheTieBelowOneRoundsDown", Op::kSub, kOne, {kLead | 1, 0x3FFF - 65},
     {kOnes, 0x3FFE}, P},
    {"TieCarriesIntoTheNextBinade", Op::kAdd, {kOnes, 0x3FFF}, Pow2(-64), kTwo, P},
    {"ExactSum", Op::kAdd, kOne, kTwo, kThree, 0},
    {"CancellationLeavesOneBit", Op::kSub, {kLead | 1, 0x3FFF}, kOne, Pow2(-63), 0},
    {"ProductJustAboveAnEvenValue", Op::kMul, {kLead | 1, 0x3FFF}, {kLead | 1, 0x3FFF},
     {kLead | 2, 0x3FFF}, P},
    {"ProductOfAllOnes", Op::kMul, {kOnes, 0x3FFF}, {kOnes, 0x3FFF}, {kOnes - 1, 0x4000}, P},
    {"OneThird", Op::kDiv, kOne, kThree, {0xAAAAAAAAAAAAAAABULL, 0x3FFD}, P},
    {"MinusTwoThirds", Op::kDiv, kMinusOne, {0xC000000000000000ULL, 0x3FFF},
     {0xAAAAAAAAAAAAAAABULL, 0xBFFE}, P},
    {"ExactQuotient", Op::kDiv, kThree, kTwo, {0xC000000000000000ULL, 0x3FFF}, 0},
    {"SquareRootOfTwo", Op::kSqrt, kTwo, {}, {0xB504F333F9DE6484ULL, 0x3FFF}, P},
    {"ExactSquareRoot", Op::kSqrt, {kLead, 0x4001}, {}, kTwo, 0},
    {"SquareRootOfLargestJustBelowHalfway", Op::kSqrt, kMax, {}, {kOnes, 0x5FFE}, P},
};
// The spacing just above 1 is 2^-63, so 1 + 2^-64 is a tie: it stays on 1, whose last bit is even,
// while 1 + 2^-63 plus the same addend goes up to 1 + 2^-62. Just below 1 the spacing is half as
// wide, so there the tie comes at 1 - 2^-65. ProductOfAllOnes is (2^64 - 1)^2 = 2^128 - 2^65 + 1:
// its top 64 bits are 2^64 - 2, and the 1 left over makes it inexact.
INSTANTIATE_TEST_SUITE_P(Rounding, Operation, ::testing::ValuesIn(kRounding), RowName{});

// Both ends of the exponent range: overflow, denormal results, tininess
// after rounding, underflow only when inexact, denormal operands.
const Row kRange[] = {
    {"ProductOverflows", Op::kMul, kMax, kTwo, kInf, O | P},
    {"SumOverflows", Op::kAdd, kMax, kMax, kInf, O | P},
    {"NegativeSumOverflows", Op::kSub, kMinusMax, kMax, kMinusInf, O | P},
    {"QuotientOverflows", Op::kDiv, kMax, kHalf, kInf, O | P},
    {"TieAboveTheLargestOverflows", Op::kAdd, kMax, Pow2(16319), kInf, O | P},
    {"BelowTheTieAboveTheLargestStays", Op::kAdd, kMax, Pow2(16318), kMax, P},
    {"ExactDenormalProductRaisesNothing", Op::kMul, kMinNormal, {0xC000000000000000ULL, 0x3FFE},
     {0x6000000000000000ULL, 0}, 0},
    {"InexactTinyProductUnderflows", Op::kMul, kMinNormal, {kOnes, 0x3FFE}, kMinNormal, U | P},
    // (2^65 - 1) 2^-16447: tiny before rounding, 2^-16382 after: no underflow.
    {"TinyOnlyBeforeRoundingDoesNotUnderflow", Op::kMul, {31ULL << 59, 0x3FFE},
     {0x8421084210842108ULL, 0x0001}, kMinNormal, P},
    {"DenormalRoundsUpToTheSmallestNormal", Op::kMul, {kOnes, 0x0001}, kHalf, kMinNormal, U | P},
    {"HalfTheSmallestDenormalTiesToZero", Op::kMul, kMinDenormal, kHalf, kZero, D | U | P},
    {"OneAndAHalfDenormalsTieToTwo", Op::kMul, {3, 0}, kHalf, {2, 0}, D | U | P},
    {"ProductUnderflowsToZero", Op::kMul, Pow2(-16000), Pow2(-16000), kZero, U | P},
    {"NegativeProductUnderflowsToMinusZero", Op::kMul, {kLead, 0x8000 | (0x3FFF - 16000)},
     Pow2(-16000), kMinusZero, U | P},
    {"QuotientUnderflows", Op::kDiv, kMinNormal, kThree, {0x2AAAAAAAAAAAAAABULL, 0}, U | P},
    {"DenormalSumIsExact", Op::kAdd, kMinDenormal, kMinDenormal, {2, 0}, D},
    {"DenormalTimesOne", Op::kMul, kMinDenormal, kOne, kMinDenormal, D},
    {"DenormalPlusOne", Op::kAdd, kMinDenormal, kOne, kOne, D | P},
    {"DenormalOverDenormal", Op::kDiv, {3, 0}, kMinDenormal, kThree, D},
    {"SquareRootOfADenormal", Op::kSqrt, kMinDenormal, {}, {0xB504F333F9DE6484ULL, 0x1FE0}, D | P},
    {"SquareRootOfTheSmallestNormal", Op::kSqrt, kMinNormal, {}, Pow2(-8191), 0},
    // A pseudo-denormal is read with exponent field 1 and written normalised.
    {"PseudoDenormalTimesOne", Op::kMul, {kLead | 1, 0}, kOne, {kLead | 1, 0x0001}, D},
    {"PseudoDenormalPlusZero", Op::kAdd, {kLead, 0}, kZero, kMinNormal, D},
};
// Near kMax the spacing is 2^(16383 - 63) = 2^16320, so adding 2^16319 is a tie that overflows,
// and adding 2^16318 rounds back to kMax. At the other end, 2^-16382 times 0.75 is tiny but exact
// and raises nothing, while 2^-16382 / 3 is 2^63 / 3 units of the denormal grid, has to be
// rounded, and so raises both U and P.
INSTANTIATE_TEST_SUITE_P(Range, Operation, ::testing::ValuesIn(kRange), RowName{});

// The signs of zero results at nearest.
const Row kZeros[] = {
    {"ExactCancellationIsPlusZero", Op::kSub, kOne, kOne, kZero, 0},
    {"OppositeSumIsPlusZero", Op::kAdd, kMinusOne, kOne, kZero, 0},
    {"DenormalCancellationIsPlusZero", Op::kSub, kMinDenormal, kMinDenormal, kZero, D},
    {"MinusZeroPlusMinusZero", Op::kAdd, kMinusZero, kMinusZero, kMinusZero, 0},
    {"MinusZeroMinusZero", Op::kSub, kMinusZero, kZero, kMinusZero, 0},
    {"ZeroMinusZero", Op::kSub, kZero, kZero, kZero, 0},
    {"ZeroPlusMinusZero", Op::kAdd, kZero, kMinusZero, kZero, 0},
    {"OnePlusMinusZeroIsOne", Op::kAdd, kOne, kMinusZero, kOne, 0},
    {"MinusOneTimesZero", Op::kMul, kMinusOne, kZero, kMinusZero, 0},
    {"MinusZeroTimesMinusZero", Op::kMul, kMinusZero, kMinusZero, kZero, 0},
    {"MinusZeroOverFive", Op::kDiv, kMinusZero, {0xA000000000000000ULL, 0x4001}, kMinusZero, 0},
    {"ZeroOverMinusInfinity", Op::kDiv, kZero, kMinusInf, kMinusZero, 0},
    {"DenormalTimesZero", Op::kMul, kMinDenormal, kZero, kZero, D},
    {"SquareRootOfMinusZero", Op::kSqrt, kMinusZero, {}, kMinusZero, 0},
};
// An exact cancellation gives +0 when rounding to nearest. A sum of zeros is -0 only if both
// addends are -0; -0 minus +0 is such a sum once the subtrahend's sign is flipped, which is why it
// keeps its sign while +0 plus -0 does not.
INSTANTIATE_TEST_SUITE_P(Zeros, Operation, ::testing::ValuesIn(kZeros), RowName{});

// Invalid operations, zero divides, infinities and NaNs: which wins, and that
// a denormal operand is not reported behind any of them.
const Row kExceptional[] = {
    {"InfinityMinusInfinity", Op::kSub, kInf, kInf, kIndefinite, I},
    {"InfinityPlusMinusInfinity", Op::kAdd, kInf, kMinusInf, kIndefinite, I},
    {"InfinityPlusInfinity", Op::kAdd, kInf, kInf, kInf, 0},
    {"ZeroTimesInfinity", Op::kMul, kZero, kInf, kIndefinite, I},
    {"ZeroOverZero", Op::kDiv, kZero, kMinusZero, kIndefinite, I},
    {"InfinityOverInfinity", Op::kDiv, kInf, kMinusInf, kIndefinite, I},
    {"OneOverZero", Op::kDiv, kOne, kZero, kInf, Z},
    {"MinusOneOverZero", Op::kDiv, kMinusOne, kZero, kMinusInf, Z},
    {"OneOverMinusZero", Op::kDiv, kOne, kMinusZero, kMinusInf, Z},
    {"DenormalOverZeroIsOnlyAZeroDivide", Op::kDiv, kMinDenormal, kZero, kInf, Z},
    {"InfinityOverZeroIsNoZeroDivide", Op::kDiv, kInf, kZero, kInf, 0},
    {"InfinityOverDenormal", Op::kDiv, kInf, kMinDenormal, kInf, D},
    {"InfinityPlusDenormal", Op::kAdd, kInf, kMinDenormal, kInf, D},
    {"DenormalTimesInfinity", Op::kMul, kMinusMinDenormal, kInf, kMinusInf, D},
    {"SignallingNaNPlusOne", Op::kAdd, kSNaN, kOne, kQNaN, I},
    {"OnePlusSignallingNaN", Op::kAdd, kOne, kSNaN, kQNaN, I},
    {"QuietNaNPlusOne", Op::kAdd, kQNaN, kOne, kQNaN, 0},
    {"QuietNaNHidesADenormal", Op::kMul, kQNaN, kMinDenormal, kQNaN, 0},
    {"QuietNaNBeatsALargerSignallingNaN", Op::kAdd, kSNaN2Negative, kQNaN, kQNaN, I},
    {"LargerQuietNaNWins", Op::kSub, kQNaN, kQNaN2Negative, kQNaN2Negative, 0},
    {"LargerSignallingNaNWinsQuiet", Op::kDiv, kSNaN, kSNaN2Negative,
     {0xC000000000000002ULL, 0xFFFF}, I},
    {"EqualNaNsGiveThePositive", Op::kAdd, kMinusQNaN, kQNaN, kQNaN, 0},
    {"EqualNaNsGiveThePositiveEitherWay", Op::kMul, kQNaN, kMinusQNaN, kQNaN, 0},
    {"IndefinitePropagates", Op::kMul, kIndefinite, kOne, kIndefinite, 0},
    {"UnnormalIsInvalid", Op::kAdd, kUnnormal, kOne, kIndefinite, I},
    {"UnnormalBeatsANaN", Op::kAdd, kUnnormal, kQNaN, kIndefinite, I},
    {"PseudoInfinityIsInvalid", Op::kMul, kPseudoInfinity, kOne, kIndefinite, I},
    {"SquareRootOfMinusOne", Op::kSqrt, kMinusOne, {}, kIndefinite, I},
    {"SquareRootOfAMinusDenormal", Op::kSqrt, kMinusMinDenormal, {}, kIndefinite, I},
    {"SquareRootOfMinusInfinity", Op::kSqrt, kMinusInf, {}, kIndefinite, I},
    {"SquareRootOfInfinity", Op::kSqrt, kInf, {}, kInf, 0},
    {"SquareRootOfASignallingNaN", Op::kSqrt, kSNaN2Negative, {}, {0xC000000000000002ULL, 0xFFFF}, I},
    {"SquareRootOfAQuietNaN", Op::kSqrt, kMinusQNaN, {}, kMinusQNaN, 0},
    {"SquareRootOfAnUnnormal", Op::kSqrt, kUnnormal, {}, kIndefinite, I},
};
// The rows fix an order of precedence. An unsupported encoding gives the indefinite NaN even
// beside another NaN; then NaNs decide, then invalid operations and zero divides. An infinity by
// itself does not hide a denormal: InfinityOverDenormal still raises D. Of two quiet or two
// signalling NaNs the larger significand wins, a quiet one beats a signalling one, and on equal
// significands the positive one is returned.
INSTANTIATE_TEST_SUITE_P(Exceptional, Operation, ::testing::ValuesIn(kExceptional), RowName{});

// FPATAN's results for zeros, infinities and NaNs, which the unit gives
// exactly or as its correctly rounded multiples of pi/4.
const Row kAtanExceptional[] = {
    {"ZeroOverPlusZero", Op::kAtan2, kZero, kZero, kZero, 0},
    {"MinusZeroOverPlusZero", Op::kAtan2, kMinusZero, kZero, kMinusZero, 0},
    {"ZeroOverMinusZero", Op::kAtan2, kZero, kMinusZero, kExtendedPi, P},
    {"MinusZeroOverMinusZero", Op::kAtan2, kMinusZero, kMinusZero, soft::Negate(kExtendedPi), P},
    {"ZeroOverMinusOne", Op::kAtan2, kZero, kMinusOne, kExtendedPi, P},
    {"ZeroOverADenormal", Op::kAtan2, kZero, kMinDenormal, kZero, D},
    {"OneOverZero", Op::kAtan2, kOne, kZero, kExtendedHalfPi, P},
    {"MinusOneOverMinusZero", Op::kAtan2, kMinusOne, kMinusZero, soft::Negate(kExtendedHalfPi), P},
    {"DenormalOverZero", Op::kAtan2, kMinDenormal, kZero, kExtendedHalfPi, D | P},
    {"InfinityOverInfinity", Op::kAtan2, kInf, kInf, kExtendedQuarterPi, P},
    {"MinusInfinityOverMinusInfinity", Op::kAtan2, kMinusInf, kMinusInf,
     soft::Negate(kExtendedThreeQuartersPi), P},
    {"InfinityOverOne", Op::kAtan2, kInf, kOne, kExtendedHalfPi, P},
    {"InfinityOverADenormal", Op::kAtan2, kInf, kMinDenormal, kExtendedHalfPi, D | P},
    {"OneOverInfinity", Op::kAtan2, kOne, kInf, kZero, 0},
    {"MinusOneOverInfinity", Op::kAtan2, kMinusOne, kInf, kMinusZero, 0},
    {"DenormalOverInfinity", Op::kAtan2, kMinDenormal, kInf, kZero, D},
    {"OneOverMinusInfinity", Op::kAtan2, kOne, kMinusInf, kExtendedPi, P},
    {"MinusDenormalOverMinusInfinity", Op::kAtan2, kMinusMinDenormal, kMinusInf,
     soft::Negate(kExtendedPi), D | P},
    {"OneOverOne", Op::kAtan2, kOne, kOne, kExtendedQuarterPi, P},
    {"OneOverMinusOne", Op::kAtan2, kOne, kMinusOne, kExtendedThreeQuartersPi, P},
    {"DenormalOverOne", Op::kAtan2, kMinDenormal, kOne, kMinDenormal, D | U | P},
    {"DenormalOverMinusOne", Op::kAtan2, kMinDenormal, kMinusOne, kExtendedPi, D | P},
    {"SmallestNormalOverThree", Op::kAtan2, kMinNormal, kThree, {0x2AAAAAAAAAAAAAABULL, 0}, U | P},
    {"TinyOverHugeUnderflowsToZero", Op::kAtan2, Pow2(-16000), Pow2(16000), kZero, U | P},
    {"OneOverHugeIsNotTiny", Op::kAtan2, kOne, Pow2(16000), Pow2(-16000), P},
    {"SignallingNaNOverOne", Op::kAtan2, kSNaN, kOne, kQNaN, I},
    {"QuietNaNOverADenormal", Op::kAtan2, kQNaN, kMinDenormal, kQNaN, 0},
    {"LargerQuietNaNWins", Op::kAtan2, kQNaN, kQNaN2Negative, kQNaN2Negative, 0},
    {"OneOverAnUnnormal", Op::kAtan2, kOne, kUnnormal, kIndefinite, I},
    {"HugeOverTinyNegativeIsHalfPi", Op::kAtan2, {kLead, 0x7FFE}, {kLead, 0x8001}, kExtendedHalfPi, P},
    {"SmallestNormalOverMinusOneIsPi", Op::kAtan2, kMinNormal, kMinusOne, kExtendedPi, P},
};
// The sign of a zero x matters: atan2(0, +0) is an exact 0, but atan2(0, -0) is pi, which has to
// be rounded and raises P. For a denormal y over 1 the arctangent lies just below y and rounds
// back to it, so the result is tiny and inexact as well as having a denormal operand: D | U | P.
// Over -1 the same y gives pi, which is not tiny, and U goes away.
INSTANTIATE_TEST_SUITE_P(AtanExceptional, Operation, ::testing::ValuesIn(kAtanExceptional), RowName{});

// Correctly rounded arctangents (the values from mpfr_atan2 at 64 bits):
// pairs where the x87's FPATAN is one unit off, results in the denormal range,
// and pairs whose arctangent lies next to a half-way point (found with
// continued fractions of the tangent of a half-way point).
const Row kAtanValues[] = {
    {"UnitIsOffSecondOctant", Op::kAtan2, {0x9897145BE4F48693ULL, 0x4001},
     {0x88664AC4A56A99A1ULL, 0x3FFE}, {0xBAD195A6C3399E3DULL, 0x3FFF}, P, false},
    {"UnitIsOffNearOne", Op::kAtan2, {0xB293B152E221F161ULL, 0x3FFF},
     {0xD06C0613412EDFEBULL, 0x3FFD}, {0xA4B9033BD01C3EEEULL, 0x3FFF}, P, false},
    {"UnitIsOffSteep", Op::kAtan2, {0xCC9DD8C1F772041AULL, 0x4001},
     {0x983B9A05598B4F4AULL, 0x4000}, {0x9B7A0FAA877AF96FULL, 0x3FFF}, P, false},
    {"UnitIsOffShallow", Op::kAtan2, {0xB405298971980834ULL, 0x3FFD},
     {0xE441CBB7380AC439ULL, 0x3FFE}, {0xC0508DAD89CE1662ULL, 0x3FFD}, P, false},
    {"DenormalResult", Op::kAtan2, {0xC000000000000000ULL, 0x0005},
     {0xB000000000000000ULL, 0x4010}, {0x00045D1745D1745DULL, 0x0000}, U | P, false},
    // y/x = 1.5 2^-16445 exactly, a half-way point of the denormal grid;
    // atan(y/x) lies below it by about 2^-49000.
    {"ExactQuotientOnADenormalHalfwayPoint", Op::kAtan2, {0xC000000000000000ULL, 0x3FFF - 16345},
     Pow2(100), kMinDenormal, U | P, false},
    // 3.5 units of 2^-16445: the value just below goes to 3, where a tie
    // would go to 4.
    {"ExactQuotientJustAboveTheResultToOdd", Op::kAtan2, {0xE000000000000000ULL, 0x3FFF - 16344},
     Pow2(100), {3, 0}, U | P, false},
    {"ExactRepresentableQuotient", Op::kAtan2, {0xC000000000000000ULL, 0x3FFF - 8000}, Pow2(100),
     {0xC000000000000000ULL, 0x3FFF - 8100}, P, false},
    {"JustBelowTheLargestOfItsBinade", Op::kAtan2, {kOnes, 0x0001},
     {0x8000000000000001ULL, 0x3FFF}, {0xFFFFFFFFFFFFFFFDULL, 0x0001}, P, false},
    {"NextToHalfwayA", Op::kAtan2, {0xCAD066331B133D80ULL, 0x4037},
     {0x8179DD23AF57F2F0ULL, 0x403A}, {0xC5FF3CA60F508136ULL, 0x3FFC}, P, false},
    {"NextToHalfwayB", Op::kAtan2, {0xB727AE18CE7B8988ULL, 0x403B},
     {0xDA0E439855C5E118ULL, 0x403B}, {0xB2D94A4F9169DEF2ULL, 0x3FFE}, P, false},
    {"NextToHalfwayC", Op::kAtan2, {0xC50472BB581D18C4ULL, 0x403C},
     {0x8D65D01EB492AAC2ULL, 0x403E}, {0xAB9E98C30A49E12AULL, 0x3FFD}, P, false},
    {"NextToHalfwayD", Op::kAtan2, {0xDED8FF0E716C9964ULL, 0x403C},
     {0xB48C1F7C8E733F9BULL, 0x403E}, {0x993E30F0FCCE9457ULL, 0x3FFD}, P, false},
};
INSTANTIATE_TEST_SUITE_P(AtanValues, Operation, ::testing::ValuesIn(kAtanValues), RowName{});

// The precision increases give the same results: from one, two or five
// fraction words as from the usual three. One word never settles a normal
// result, two do not settle the half-way pairs, and the usual three settle
// every row in one pass; the exact tiny quotients need no rounding test.
TEST(SoftAtan2, EveryStartingPrecisionGivesTheSameResult) {
  for (const Row& r : kAtanValues) {
    SCOPED_TRACE(r.name);
    for (const int first : {1, 2, 3, 5}) {
      soft::Flags f;
      soft::testing::AtanTrace trace;
      const Value got = soft::testing::Atan2From(r.a, r.b, f, first, &trace);
      EXPECT_TRUE(soft::SameBits(got, r.want) && f.bits == r.flags)
          << "from " << first << " words: " << Describe(r, got, f.bits);
      // The exact quotients take the short cut from any start, and only they.
      EXPECT_EQ(trace.exact_quotient, std::string(r.name).starts_with("ExactQuotient") ||
                                          std::string(r.name).starts_with("ExactRepresentable"));
      // One word cannot settle 64 significant bits; a denormal result has fewer.
      if (first == 1 && !trace.exact_quotient && (r.want.sign_exponent & 0x7FFF) != 0) {
        EXPECT_GT(trace.passes, 1);
      }
      if (first == soft::testing::kFirstLimbs) {
        EXPECT_EQ(trace.passes, 1);
      }
      if (first == 2 && std::string(r.name).starts_with("NextToHalfway")) {
        EXPECT_GT(trace.passes, 1) << "a pair that 128 bits cannot settle";
      }
    }
  }
}

// A first precision below one word starts at one, from where it doubles (from
// none it would never grow, and the passes would never end). Run in a child
// with a deadline where there is one, so that such a loop fails the test
// instead of hanging the run.
int WrongFromBelowOneWord() {
  int wrong = 0;
  for (const Row& r : kAtanValues) {
    for (const int first : {0, -1, -64}) {
      soft::Flags f;
      soft::testing::AtanTrace trace;
      const Value got = soft::testing::Atan2From(r.a, r.b, f, first, &trace);
      wrong += !soft::SameBits(got, r.want) || f.bits != r.flags || trace.limbs < 1;
    }
  }
  return wrong;
}

#if GTEST_HAS_DEATH_TEST && defined(__unix__)
TEST(SoftAtan2DeathTest, NoWordsToStartWithStartFromOne) {
  EXPECT_EXIT(
      {
        alarm(30);  // SIGALRM ends a child that never finishes
        std::_Exit(WrongFromBelowOneWord() == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
#else
TEST(SoftAtan2, NoWordsToStartWithStartFromOne) { EXPECT_EQ(WrongFromBelowOneWord(), 0); }
#endif

// Atan2's first pass, in two words: it settles the rows with their bits and
// flags, and hands over, raising nothing, the pairs within about 2^-120 of a
// half-way point and the exact quotients that are one (1.5 and 3.5 units of
// the denormal grid), for the passes to settle.
TEST(SoftAtan2, FirstPassSettlesOrHandsOver) {
  for (const Row& r : kAtanValues) {
    SCOPED_TRACE(r.name);
    const std::string name = r.name;
    const bool next_to_a_boundary =
        name.starts_with("NextToHalfway") || name.starts_with("ExactQuotient");
    soft::Flags f;
    Value got{};
    const bool settled = soft::testing::Atan2Fast(r.a, r.b, f, got);
    EXPECT_EQ(settled, !next_to_a_boundary);
    if (settled) {
      EXPECT_TRUE(soft::SameBits(got, r.want) && f.bits == r.flags) << Describe(r, got, f.bits);
    } else {
      EXPECT_EQ(f.bits, 0);
    }
  }
}

// atan2(-y, x) = -atan2(y, x), bit for bit and with the same flags: rounding
// to nearest is symmetric.
TEST(SoftAtan2, SignOfYOnlyNegatesTheResult) {
  for (const Row& r : kAtanValues) {
    // Two sets, so that the flags of the negated call can be compared with the first call's
    // instead of piling up on them.
    soft::Flags f, g;
    const Value plus = soft::Atan2(r.a, r.b, f);
    // The rows with denormal results take part too, so the symmetry is checked for rounding on the
    // denormal grid as well as for normal results.
    const Value minus = soft::Atan2(soft::Negate(r.a), r.b, g);
    EXPECT_TRUE(soft::SameBits(minus, soft::Negate(plus)) && f.bits == g.bits)
        << r.name << ": " << Hex(plus) << " and " << Hex(minus);
  }
}

// ---- Comparisons -----------------------------------------------------------

struct CompareRow {
  const char* name;
  Value a, b;
  // Says how `a` stands to `b`: kLess means that `a` is below `b`.
  soft::Order order;          // both forms give the same order
  std::uint16_t quiet_flags;  // FUCOMI, == and !=
  std::uint16_t signalling_flags;  // FCOMI, <, <=, >, >=
};
void PrintTo(const CompareRow& r, std::ostream* os) { *os << r.name; }

using soft::Order;
const CompareRow kCompares[] = {
    {"OneBelowThree", kOne, kThree, Order::kLess, 0, 0},
    {"ThreeAboveOne", kThree, kOne, Order::kGreater, 0, 0},
    {"MinusZeroEqualsZero", kMinusZero, kZero, Order::kEqual, 0, 0},
    {"NextValueUp", kOne, {kLead | 1, 0x3FFF}, Order::kLess, 0, 0},
    {"MinusOneAboveMinusThree", kMinusOne, soft::Negate(kThree), Order::kGreater, 0, 0},
    {"DenormalAboveZero", kMinDenormal, kZero, Order::kGreater, D, D},
    {"MinusDenormalBelowZero", kMinusMinDenormal, kMinusZero, Order::kLess, D, D},
    {"InfinityAboveTheLargest", kInf, kMax, Order::kGreater, 0, 0},
    {"MinusInfinityEqualsItself", kMinusInf, kMinusInf, Order::kEqual, 0, 0},
    {"QuietNaNIsUnordered", kQNaN, kOne, Order::kUnordered, 0, I},
    {"QuietNaNIsUnorderedWithItself", kQNaN, kQNaN, Order::kUnordered, 0, I},
    {"SignallingNaNIsInvalid", kOne, kSNaN, Order::kUnordered, I, I},
    {"NaNHidesADenormal", kMinDenormal, kQNaN, Order::kUnordered, 0, I},
    {"UnnormalIsInvalid", kUnnormal, kOne, Order::kUnordered, I, I},
};

class Comparison : public ::testing::TestWithParam<CompareRow> {};

TEST_P(Comparison, OrdersAndFlagsAsTheUnit) {
  const CompareRow& r = GetParam();
  const std::string what = Hex(r.a) + " against " + Hex(r.b);
  soft::Flags q, s;
  EXPECT_EQ(soft::CompareQuiet(r.a, r.b, q), r.order) << what;
  EXPECT_EQ(soft::CompareSignalling(r.a, r.b, s), r.order) << what;
  EXPECT_EQ(q.bits, r.quiet_flags) << what;
  EXPECT_EQ(s.bits, r.signalling_flags) << what;
  // The operators, each with its own flags.
  const bool lt = r.order == Order::kLess, eq = r.order == Order::kEqual,
             gt = r.order == Order::kGreater;
  struct Predicate {
    const char* name;
    bool (*f)(Value, Value, soft::Flags&);
    bool want;
    std::uint16_t flags;
  };
  const Predicate predicates[] = {
      {"==", soft::Equal, eq, r.quiet_flags},
      {"!=", soft::testing::NotEqual, !eq, r.quiet_flags},
      {"<", soft::testing::Less, lt, r.signalling_flags},
      {"<=", soft::testing::LessEqual, lt || eq, r.signalling_flags},
      {">", soft::testing::Greater, gt, r.signalling_flags},
      {">=", soft::GreaterEqual, gt || eq, r.signalling_flags},
  };
  for (const Predicate& p : predicates) {
    soft::Flags f;
    EXPECT_EQ(p.f(r.a, r.b, f), p.want) << what << " " << p.name;
    EXPECT_EQ(f.bits, p.flags) << what << " " << p.name;
  }
#if defined(DIEDRE_TEST_HAS_X87)
  const x87::Image a{r.a.significand, r.a.sign_exponent}, b{r.b.significand, r.b.sign_exponent};
  for (const bool signalling : {false, true}) {
    const x87::Comparison c = signalling ? x87::CompareSignalling(a, b) : x87::CompareQuiet(a, b);
    const Order hw = c.pf ? Order::kUnordered : c.zf ? Order::kEqual : c.cf ? Order::kLess : Order::kGreater;
    EXPECT_EQ(hw, r.order) << "the x87, " << what;
    EXPECT_EQ(c.flags, signalling ? r.signalling_flags : r.quiet_flags) << "the x87, " << what;
  }
#endif
}
INSTANTIATE_TEST_SUITE_P(Compare, Comparison, ::testing::ValuesIn(kCompares), RowName{});

// ---- Loads -----------------------------------------------------------------

struct IntegerRow {
  const char* name;
  std::int64_t i;
  Value want;
};
void PrintTo(const IntegerRow& r, std::ostream* os) { *os << r.name; }

// 1000 is 1.953125 times 2^9, which gives the significand 0xFA00000000000000 and the field 0x3FFF
// + 9 = 0x4008, or 0xC008 with the sign. The largest value has 63 one bits and moves up by one
// place, hence kOnes - 1. The smallest has the magnitude 2^63, which a signed 64-bit integer
// cannot hold, so it tests how the load takes the magnitude.
const IntegerRow kIntegers[] = {
    {"Zero", 0, kZero},
    {"One", 1, kOne},
    {"MinusOne", -1, kMinusOne},
    {"Three", 3, kThree},
    {"MinusThousand", -1000, {0xFA00000000000000ULL, 0xC008}},
    {"Largest", std::numeric_limits<std::int64_t>::max(), {kOnes - 1, 0x403D}},
    {"Smallest", std::numeric_limits<std::int64_t>::min(), {kLead, 0xC03E}},
};

class IntegerLoad : public ::testing::TestWithParam<IntegerRow> {};
// FromInt64 takes no flags, so the software side is checked for its bits alone; the hardware check
// also asks that the unit raised nothing.
TEST_P(IntegerLoad, IsExact) {
  const IntegerRow& r = GetParam();
  const Value got = soft::FromInt64(r.i);
  EXPECT_TRUE(soft::SameBits(got, r.want)) << r.i << " gave " << Hex(got) << ", want " << Hex(r.want);
#if defined(DIEDRE_TEST_HAS_X87)
  const x87::Outcome hw = x87::FromInt64(r.i);
  EXPECT_TRUE(soft::SameBits({hw.value.significand, hw.value.sign_exponent}, r.want) && hw.flags == 0)
      << "the x87 loads " << r.i;
#endif
}
INSTANTIATE_TEST_SUITE_P(Load, IntegerLoad, ::testing::ValuesIn(kIntegers), RowName{});

struct DoubleRow {
  const char* name;
  // The double as its bit pattern, so that NaNs with a chosen payload and the ends of the denormal
  // range can be written exactly.
  std::uint64_t bits;
  Value want;
  std::uint16_t flags;
};
void PrintTo(const DoubleRow& r, std::ostream* os) { *os << r.name; }

// The 52 fraction bits move up by 11 places under the explicit integer bit, and the exponent is
// rebased from 1023 to 16383. For OneTenth, field 0x3FB means 2^-4, hence 0x3FFB. A denormal
// double is normal in the wider format, 2^-1074 getting the field 16383 - 1074 = 0x3BCD, but
// loading it still raises D. A signalling NaN is quieted, keeps its payload and raises I.
const DoubleRow kDoubles[] = {
    {"One", 0x3FF0000000000000ULL, kOne, 0},
    {"MinusZero", 0x8000000000000000ULL, kMinusZero, 0},
    {"OneTenth", 0x3FB999999999999AULL, {0xCCCCCCCCCCCCD000ULL, 0x3FFB}, 0},
    {"Largest", 0x7FEFFFFFFFFFFFFFULL, {0xFFFFFFFFFFFFF800ULL, 0x43FE}, 0},
    {"SmallestDenormal", 0x0000000000000001ULL, {kLead, 0x3BCD}, D},
    {"LargestDenormal", 0x000FFFFFFFFFFFFFULL, {0xFFFFFFFFFFFFF000ULL, 0x3C00}, D},
    {"MinusInfinity", 0xFFF0000000000000ULL, kMinusInf, 0},
    {"QuietNaN", 0x7FF8000000000000ULL, {0xC000000000000000ULL, 0x7FFF}, 0},
    {"SignallingNaN", 0x7FF0000000000001ULL, {0xC000000000000800ULL, 0x7FFF}, I},
    {"NegativeSignallingNaN", 0xFFF4000000000000ULL, {0xE000000000000000ULL, 0xFFFF}, I},
};

class DoubleLoad : public ::testing::TestWithParam<DoubleRow> {};
// Widening a double is exact, so P, O and U do not occur in the table; the flags that do, D and I,
// come from the kind of operand.
TEST_P(DoubleLoad, IsExactWithTheUnitsFlags) {
  const DoubleRow& r = GetParam();
  soft::Flags f;
  const Value got = soft::FromDouble(std::bit_cast<double>(r.bits), f);
  EXPECT_TRUE(soft::SameBits(got, r.want) && f.bits == r.flags)
      << std::hex << r.bits << " gave " << Hex(got) << " flags " << HexFlags(f.bits);
#if defined(DIEDRE_TEST_HAS_X87)
  // The x87 helper is given the bit pattern itself, not the converted double used for the engine
  // above.
  const x87::Outcome hw = x87::FromDouble(r.bits);
  EXPECT_TRUE(soft::SameBits({hw.value.significand, hw.value.sign_exponent}, r.want) &&
              hw.flags == r.flags)
      << "the x87 loads " << std::hex << r.bits;
#endif
}
INSTANTIATE_TEST_SUITE_P(Load, DoubleLoad, ::testing::ValuesIn(kDoubles), RowName{});

// ---- Flags and the rest ----------------------------------------------------

TEST(SoftFlags, AreStickyAndOnlyEverSet) {
  soft::Flags f;
  f.Raise(soft::kInexact | soft::kDenormal);
  EXPECT_TRUE(soft::SameBits(soft::Add(kOne, kTwo, f), kThree));  // exact
  EXPECT_EQ(f.bits, soft::kInexact | soft::kDenormal);
  soft::Div(kOne, kZero, f);
  soft::Sqrt(kMinusOne, f);
  EXPECT_EQ(f.bits, soft::kInexact | soft::kDenormal | soft::kZeroDivide | soft::kInvalid);
  f.Clear();
  EXPECT_EQ(f.bits, 0);
}

#if defined(DIEDRE_EXTENDED_ENGINE_SOFT)
// On the software engine the start-up settings are the processor's own for
// doubles, which the core's double path uses: rounding to nearest, and no
// exception trapping where the C library can tell. Another rounding mode, or
// a trap, is seen, and put right.
TEST(SoftStartupSettings, AreTheProcessorsRoundingToNearestWithoutTraps) {
  ASSERT_TRUE(numeric::AtStartupSettings());
#if defined(FE_UPWARD) && defined(FE_DOWNWARD) && defined(FE_TOWARDZERO)
  for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    if (std::fesetround(mode) != 0) continue;  // a mode the target lacks
    EXPECT_FALSE(numeric::AtStartupSettings()) << "rounding mode " << mode;
    numeric::EnsureStartupSettings();
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_TRUE(numeric::AtStartupSettings());
  }
#endif
#if defined(__GLIBC__)
  // No floating-point operation between the trap and its removal.
  if (feenableexcept(FE_INVALID) != -1) {
    const bool seen = !numeric::AtStartupSettings();
    numeric::EnsureStartupSettings();
    EXPECT_TRUE(seen) << "a trap on invalid";
    EXPECT_EQ(fegetexcept(), 0);
  }
#endif
  EXPECT_TRUE(numeric::AtStartupSettings());
}
#endif

// The distance in units in the last place that the sweeps and the fuzzer
// allow between two arctangents: one step across each boundary of the
// encoding, none between a pseudo-denormal and the value it stands for.
TEST(UnitsBetween, CountsRepresentableStepsAcrossTheBoundaries) {
  struct Case {
    const char* name;
    Value a, b;
    std::uint64_t units;
  };
  const Case cases[] = {
      {"Same", kOne, kOne, 0},
      {"NextUp", kOne, {kLead | 1, 0x3FFF}, 1},
      {"BelowOneToOne", {kOnes, 0x3FFE}, kOne, 1},
      {"LargestDenormalToSmallestNormal", {kOnes >> 1, 0}, kMinNormal, 1},
      {"ZeroToSmallestDenormal", kZero, kMinDenormal, 1},
      {"PseudoDenormalIsTheSmallestNormal", {kLead, 0}, kMinNormal, 0},
      {"ABinadeApart", kOne, kTwo, std::uint64_t{1} << 63},
      {"MinusOneToItsNeighbour", kMinusOne, {kLead | 2, 0xBFFF}, 2},
      {"OppositeSignsAreFar", kOne, kMinusOne, ~std::uint64_t{0}},
      {"AcrossTheRangeSaturates", kMinDenormal, kMax, ~std::uint64_t{0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(test_support::UnitsBetween(c.a, c.b), c.units) << c.name;
    EXPECT_EQ(test_support::UnitsBetween(c.b, c.a), c.units) << c.name << ", the other way";
  }
}

TEST(SoftSign, NegateAndAbsTouchTheSignBitOnly) {
  EXPECT_TRUE(soft::SameBits(soft::Negate(kSNaN), {kSNaN.significand, 0xFFFF}));
  EXPECT_TRUE(soft::SameBits(soft::Negate(kZero), kMinusZero));
  EXPECT_TRUE(soft::SameBits(soft::testing::Abs(kMinusMinDenormal), kMinDenormal));
  EXPECT_TRUE(soft::SameBits(soft::testing::Abs(kMinusQNaN), kQNaN));
  EXPECT_TRUE(soft::testing::IsNaN(kSNaN) && soft::testing::IsNaN(kIndefinite) && !soft::testing::IsNaN(kInf) &&
              !soft::testing::IsNaN(kPseudoInfinity));
}

#if defined(DIEDRE_SOFT_HAS_X87_LONG_DOUBLE)
// The bit image bridge, and the engine against long double arithmetic as the
// core writes it (operands through volatile, so the unit computes them).
TEST(SoftLongDouble, BridgeKeepsEveryBitAndMatchesTheCompiledArithmetic) {
  for (const Value v : {kOne, kMinusZero, kMinDenormal, kMax, kQNaN, kSNaN, kIndefinite,
                        Value{0xCCCCCCCCCCCCCCCDULL, 0x3FFB}}) {
    EXPECT_TRUE(soft::SameBits(soft::testing::FromLongDouble(soft::testing::ToLongDouble(v)), v)) << Hex(v);
  }
  EXPECT_EQ(soft::testing::ToLongDouble(kThree), 3.0L);
  volatile long double one = 1.0L, ten = 10.0L, two = 2.0L;
  soft::Flags f;
  const Value tenth = soft::Div(kOne, soft::FromInt64(10), f);
  EXPECT_TRUE(soft::SameBits(soft::testing::FromLongDouble(one / ten), tenth)) << Hex(tenth);
  const Value root = soft::Sqrt(kTwo, f);
  EXPECT_TRUE(soft::SameBits(soft::testing::FromLongDouble(numeric::x87::Sqrt(two)), root)) << Hex(root);
  const Value sum = soft::Add(tenth, root, f);
  EXPECT_TRUE(soft::SameBits(soft::testing::FromLongDouble(one / ten + numeric::x87::Sqrt(two)), sum))
      << Hex(sum);
}
#endif

}  // namespace
