// The software extended unit against the hardware and against MPFR.
//   - add, sub, mul, div, sqrt, both comparisons and the loads of doubles and
//     integers against the x87 itself, bit for bit and flag for flag, on
//     operands drawn as a floating-point test suite draws them: significands
//     with runs of ones and zeros around the rounding bits, exponents at both
//     ends of the range and around each other, denormals, zeros, infinities,
//     NaNs of both kinds and the unsupported encodings;
//   - the arctangent against mpfr_atan2 at 64 bits, nearest, with the
//     extended range and its denormals, on random pairs and on pairs built to
//     lie next to a half-way point; the x87's FPATAN is measured on the same
//     pairs, and how often it misses the correctly rounded value is printed.
//
// DIEDRE_SWEEP_CASES sets the size: the arithmetic runs 20 operations per
// case (4 of each), the comparisons and loads 4 operand pairs per case, the
// arctangent one pair per case and one near-halfway pair per ten. With
// DIEDRE_SWEEP_STOP_AT_FIRST set (bench/soft_engine/check.sh sets it), the
// arithmetic and the comparisons stop at their first difference.
#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "numeric/engine_soft.h"
#include "numeric/soft/testing.h"
#include "report.h"
#include "sweep_config.h"
#include "tests/support/units_between.h"
#include "tests/support/x87_ops.h"

namespace sweep {
namespace {

namespace soft = numeric::soft;
using soft::Value;

constexpr int kPrintLimit = 10;

// Whether a long run stops at its first difference, already printed.
bool StopAtFirst() {
  static const bool stop = [] {
    const char* s = std::getenv("DIEDRE_SWEEP_STOP_AT_FIRST");
    return s != nullptr && *s != '\0' && *s != '0';
  }();
  return stop;
}

x87::Image Image(Value v) { return {v.significand, v.sign_exponent}; }
bool Same(Value v, const x87::Image& h) {
  return v.significand == h.significand && v.sign_exponent == h.sign_exponent;
}

void PrintValue(const char* label, std::uint16_t se, std::uint64_t sig) {
  std::printf(" %s=%04X:%016llX", label, se, static_cast<unsigned long long>(sig));
}

// ---- Operands --------------------------------------------------------------

constexpr std::uint64_t kLead = 0x8000000000000000ULL;

std::uint64_t Mask(int bits) { return bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1; }

// A 64-bit significand with its leading bit, drawn among the patterns that
// decide rounding: runs of ones or zeros that end at or around the rounding
// bits, single bits, both ends.
std::uint64_t Significand(Rng& r) {
  const int a = static_cast<int>(r.Below(64));
  const int b = static_cast<int>(r.Below(64));
  switch (r.Below(10)) {
    case 0: return kLead;
    case 1: return ~std::uint64_t{0};
    case 2: return kLead | Mask(a);                           // 1000...0111
    case 3: return ~std::uint64_t{0} << a;                    // 1111...1000
    case 4: return kLead | (std::uint64_t{1} << a);           // one bit more
    case 5: return kLead | (Mask(a) & ~Mask(b));              // a run of ones
    case 6: return (r.Next() | kLead) & ~Mask(a);             // random, low zeros
    case 7: return r.Next() | kLead | Mask(a);                // random, low ones
    default: return r.Next() | kLead;
  }
}

// A biased exponent for a finite operand: at both ends, around 1, anywhere.
int Exponent(Rng& r) {
  switch (r.Below(5)) {
    case 0: return static_cast<int>(r.Between(1, 70));
    case 1: return static_cast<int>(r.Between(0x7FFE - 70, 0x7FFE));
    case 2: return static_cast<int>(r.Between(0x3FFF - 70, 0x3FFF + 70));
    default: return static_cast<int>(r.Between(1, 0x7FFE));
  }
}

std::uint16_t Signed(Rng& r, int biased) {
  return static_cast<std::uint16_t>(biased | (r.Below(2) == 0 ? 0 : 0x8000));
}

// Any operand, the exceptional ones about one time in six.
Value Operand(Rng& r) {
  const auto kind = r.Below(96);
  if (kind < 4) {  // denormal
    const std::uint64_t s = Significand(r) >> r.Between(1, 63);
    return {s != 0 ? s : 1, Signed(r, 0)};
  }
  if (kind < 6) return {0, Signed(r, 0)};
  if (kind < 8) return {kLead, Signed(r, 0x7FFF)};
  if (kind < 10) return {kLead | 0x4000000000000000ULL | (r.Next() >> 2), Signed(r, 0x7FFF)};  // quiet
  if (kind < 12) {  // signalling
    const std::uint64_t payload = r.Next() >> 2;
    return {kLead | (payload != 0 ? payload : 1), Signed(r, 0x7FFF)};
  }
  if (kind == 12) return {Significand(r) | kLead, Signed(r, 0)};  // pseudo-denormal
  if (kind == 13) return {Significand(r) >> 1, Signed(r, Exponent(r))};  // unnormal
  if (kind == 14) return {r.Next() >> 1, Signed(r, 0x7FFF)};  // pseudo-infinity or pseudo-NaN
  return {Significand(r), Signed(r, Exponent(r))};
}

int Biased(Value v) { return v.sign_exponent & 0x7FFF; }
// A normal number.
bool Finite(Value v) { return Biased(v) != 0 && Biased(v) != 0x7FFF && (v.significand & kLead) != 0; }
// A normal, denormal or pseudo-denormal number.
bool FiniteNonZero(Value v) { return Finite(v) || (Biased(v) == 0 && v.significand != 0); }

// b with its significand chosen so that the significands' product (op 2) or
// quotient (op 3) lies just below or above a power of two: there rounding
// carries into the next binade, and at the bottom of the range it decides
// tininess.
Value NextToPowerOfTwo(Rng& r, Value a, Value b, int op) {
  __extension__ typedef unsigned __int128 u128;
  const auto delta = static_cast<std::uint64_t>(r.Between(0, 4));
  std::uint64_t s;
  if (op == 2) {
    s = static_cast<std::uint64_t>((u128{1} << 127) / a.significand);  // in (2^63, 2^64]
    s = r.Below(2) == 0 ? s - delta : s + delta;
    if (s < kLead) s = kLead;
  } else {
    s = r.Below(2) == 0 ? a.significand - delta : a.significand + delta;
  }
  return {s | kLead, b.sign_exponent};
}

// b with its exponent moved so that a op b lands around `target`.
Value Aimed(Rng& r, Value a, Value b, int op) {
  if (!Finite(a) || !Finite(b) || r.Below(4) == 0) return b;
  if ((op == 2 || op == 3) && r.Below(3) == 0) b = NextToPowerOfTwo(r, a, b, op);
  const int ea = Biased(a);
  int eb;
  if (op <= 1) {  // add, sub: b next to a, for rounding and cancellation
    eb = ea + static_cast<int>(r.Between(-70, 70));
  } else {
    int target;
    switch (r.Below(3)) {
      case 0: target = static_cast<int>(r.Between(-70, 70)); break;        // around denormals
      case 1: target = static_cast<int>(r.Between(0x7FFE - 2, 0x7FFE + 2)); break;  // overflow
      default: target = static_cast<int>(r.Between(0x3FFF - 70, 0x3FFF + 70)); break;
    }
    eb = op == 2 ? target - ea + 0x3FFF : ea - target + 0x3FFF;
  }
  if (eb < 1 || eb > 0x7FFE) return b;
  return {b.significand, static_cast<std::uint16_t>((b.sign_exponent & 0x8000) | eb)};
}

// A square root's operand whose significand is a square or next to one: a
// 32-bit t squared, moved by up to two units, with its leading bit at the
// top. With the exponent's parity right the root is exact, or the remainder
// is a unit or two either side of 0 or of 2 root, where the last correction
// of an estimated root decides.
Value NextToASquare(Rng& r) {
  const std::uint64_t t = r.Next() >> 32 | 0x80000000ULL;
  std::uint64_t s = t * t + static_cast<std::uint64_t>(r.Between(-2, 2));
  s <<= std::countl_zero(s);
  return {s, static_cast<std::uint16_t>(r.Between(1, 0x7FFE))};
}

// ---- Arithmetic against the x87 --------------------------------------------

constexpr std::array<const char*, 5> kOpNames = {"add", "sub", "mul", "div", "sqrt"};

struct OpTally {
  std::uint64_t cases = 0, mismatches = 0, inexact = 0, underflow = 0, overflow = 0,
                denormal_results = 0, invalid = 0, zero_divide = 0, denormal_operand = 0;
};

TEST(SoftEngineSweep, ArithmeticMatchesTheX87BitForBitWithFlags) {
  const std::uint64_t seed = SubSeed(Settings().seed, "soft-arithmetic");
  const std::uint64_t cases = Settings().cases * 20;
  Rng r(seed);
  std::array<OpTally, 5> tally{};
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t printed = 0;
  for (std::uint64_t i = 0; i < cases; ++i) {
    const int op = static_cast<int>(i % 5);
    Value a = Operand(r);
    const Value b = Aimed(r, a, Operand(r), op);
    if (op == 4 && r.Below(4) == 0) a = NextToASquare(r);
    soft::Flags f;
    Value got;
    x87::Outcome want;
    switch (op) {
      case 0: got = soft::Add(a, b, f); want = x87::Add(Image(a), Image(b)); break;
      case 1: got = soft::Sub(a, b, f); want = x87::Sub(Image(a), Image(b)); break;
      case 2: got = soft::Mul(a, b, f); want = x87::Mul(Image(a), Image(b)); break;
      case 3: got = soft::Div(a, b, f); want = x87::Div(Image(a), Image(b)); break;
      default: got = soft::Sqrt(a, f); want = x87::Sqrt(Image(a)); break;
    }
    OpTally& t = tally[static_cast<std::size_t>(op)];
    ++t.cases;
    const std::uint16_t hw = want.flags;
    t.inexact += (hw & soft::kInexact) != 0;
    t.underflow += (hw & soft::kUnderflow) != 0;
    t.overflow += (hw & soft::kOverflow) != 0;
    t.invalid += (hw & soft::kInvalid) != 0;
    t.zero_divide += (hw & soft::kZeroDivide) != 0;
    t.denormal_operand += (hw & soft::kDenormal) != 0;
    t.denormal_results += (want.value.sign_exponent & 0x7FFF) == 0 && want.value.significand != 0;
    if (!Same(got, want.value) || f.bits != hw) {
      ++t.mismatches;
      if (printed++ < kPrintLimit) {
        std::printf("%s:", kOpNames[static_cast<std::size_t>(op)]);
        PrintValue("a", a.sign_exponent, a.significand);
        if (op != 4) PrintValue("b", b.sign_exponent, b.significand);
        PrintValue("soft", got.sign_exponent, got.significand);
        std::printf(" flags %02X", f.bits);
        PrintValue("x87", want.value.sign_exponent, want.value.significand);
        std::printf(" flags %02X\n", hw);
      }
      if (StopAtFirst()) break;
    }
  }
  std::printf("soft arithmetic against the x87, seed 0x%llX, %.2f s:\n",
              static_cast<unsigned long long>(seed), Seconds(start));
  std::uint64_t mismatches = 0;
  for (std::size_t op = 0; op < tally.size(); ++op) {
    const OpTally& t = tally[op];
    std::printf(
        "  %-4s %9llu cases  %llu mismatches  (inexact %llu, underflow %llu, denormal results %llu, "
        "overflow %llu, invalid %llu, zero divide %llu, denormal operand %llu)\n",
        kOpNames[op], static_cast<unsigned long long>(t.cases),
        static_cast<unsigned long long>(t.mismatches), static_cast<unsigned long long>(t.inexact),
        static_cast<unsigned long long>(t.underflow),
        static_cast<unsigned long long>(t.denormal_results),
        static_cast<unsigned long long>(t.overflow), static_cast<unsigned long long>(t.invalid),
        static_cast<unsigned long long>(t.zero_divide),
        static_cast<unsigned long long>(t.denormal_operand));
    mismatches += t.mismatches;
    // The draw must reach every outcome it is there for.
    EXPECT_GT(t.inexact, 0U) << kOpNames[op];
    EXPECT_GT(t.invalid, 0U) << kOpNames[op];
    EXPECT_GT(t.denormal_operand, 0U) << kOpNames[op];
  }
  for (std::size_t op = 0; op < 4; ++op) {
    EXPECT_GT(tally[op].denormal_results, 0U) << kOpNames[op];
    EXPECT_GT(tally[op].overflow, 0U) << kOpNames[op];
  }
  // A tiny sum is exact (both operands are multiples of 2^-16445), so sums
  // never underflow; products and quotients do.
  EXPECT_EQ(tally[0].underflow + tally[1].underflow, 0U);
  EXPECT_GT(tally[2].underflow, 0U);
  EXPECT_GT(tally[3].underflow, 0U);
  EXPECT_GT(tally[3].zero_divide, 0U);
  EXPECT_EQ(mismatches, 0U) << Replay();
}

TEST(SoftEngineSweep, ComparisonsAndLoadsMatchTheX87) {
  const std::uint64_t seed = SubSeed(Settings().seed, "soft-compare-load");
  const std::uint64_t cases = Settings().cases * 4;
  Rng r(seed);
  std::uint64_t mismatches = 0, unordered = 0, equal = 0;
  for (std::uint64_t i = 0; i < cases; ++i) {
    const Value a = Operand(r);
    // Equal pairs, neighbours and opposite zeros need to come up too.
    Value b = Operand(r);
    switch (r.Below(4)) {
      case 0: b = a; break;
      case 1: b = {a.significand + 1, a.sign_exponent}; break;
      case 2: b = soft::Negate(a); break;
      default: break;
    }
    for (const bool signalling : {false, true}) {
      soft::Flags f;
      const soft::Order got =
          signalling ? soft::CompareSignalling(a, b, f) : soft::CompareQuiet(a, b, f);
      const x87::Comparison want =
          signalling ? x87::CompareSignalling(Image(a), Image(b)) : x87::CompareQuiet(Image(a), Image(b));
      const soft::Order expected = want.pf   ? soft::Order::kUnordered
                                   : want.zf ? soft::Order::kEqual
                                   : want.cf ? soft::Order::kLess
                                             : soft::Order::kGreater;
      unordered += expected == soft::Order::kUnordered;
      equal += expected == soft::Order::kEqual;
      if (got != expected || f.bits != want.flags) {
        if (mismatches++ < kPrintLimit) {
          std::printf("%s compare:", signalling ? "signalling" : "quiet");
          PrintValue("a", a.sign_exponent, a.significand);
          PrintValue("b", b.sign_exponent, b.significand);
          std::printf(" soft %d flags %02X, x87 %d flags %02X\n", static_cast<int>(got), f.bits,
                      static_cast<int>(expected), want.flags);
        }
      }
    }
    if (mismatches != 0 && StopAtFirst()) break;
    // A double: any pattern, its exponent field often at either end.
    std::uint64_t d = r.Next();
    switch (r.Below(4)) {
      case 0: d &= 0x800FFFFFFFFFFFFFULL; break;  // denormal or zero
      case 1: d |= 0x7FF0000000000000ULL; break;  // NaN or infinity
      default: break;
    }
    if (r.Below(8) == 0) d &= 0xFFF0000000000000ULL;
    soft::Flags fd;
    const Value got_d = soft::FromDouble(std::bit_cast<double>(d), fd);
    const x87::Outcome want_d = x87::FromDouble(d);
    if (!Same(got_d, want_d.value) || fd.bits != want_d.flags) {
      if (mismatches++ < kPrintLimit) {
        std::printf("load double %016llX:", static_cast<unsigned long long>(d));
        PrintValue("soft", got_d.sign_exponent, got_d.significand);
        PrintValue("x87", want_d.value.sign_exponent, want_d.value.significand);
        std::printf(" flags %02X %02X\n", fd.bits, want_d.flags);
      }
    }
    const auto i64 = static_cast<std::int64_t>(r.Next() >> r.Below(64));
    const std::int64_t n = r.Below(2) == 0 ? i64 : -i64;
    const x87::Outcome want_i = x87::FromInt64(n);
    if (!Same(soft::FromInt64(n), want_i.value) || want_i.flags != 0) {
      if (mismatches++ < kPrintLimit) std::printf("load integer %lld\n", static_cast<long long>(n));
    }
    if (mismatches != 0 && StopAtFirst()) break;
  }
  std::printf("soft comparisons and loads against the x87, seed 0x%llX: %llu cases, %llu unordered, "
              "%llu equal, %llu mismatches\n",
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(cases),
              static_cast<unsigned long long>(unordered), static_cast<unsigned long long>(equal),
              static_cast<unsigned long long>(mismatches));
  EXPECT_GT(unordered, 0U);
  EXPECT_GT(equal, 0U);
  EXPECT_EQ(mismatches, 0U) << Replay();
}

// ---- The arctangent against MPFR -------------------------------------------

// The extended range in MPFR's terms (significand in [1/2, 1)): the smallest
// denormal is 2^-16445 = 0.5 * 2^-16444, the largest finite below 2^16384.
constexpr mpfr_exp_t kEmin = -16444;
constexpr mpfr_exp_t kEmax = 16384;

class MpfrRange {
 public:
  MpfrRange(mpfr_exp_t emin, mpfr_exp_t emax) : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
  }
  ~MpfrRange() {
    mpfr_set_emin(emin_);
    mpfr_set_emax(emax_);
  }
  MpfrRange(const MpfrRange&) = delete;
  MpfrRange& operator=(const MpfrRange&) = delete;

 private:
  mpfr_exp_t emin_, emax_;
};

class Mp {
 public:
  explicit Mp(mpfr_prec_t p = 64) { mpfr_init2(v_, p); }
  ~Mp() { mpfr_clear(v_); }
  Mp(const Mp&) = delete;
  Mp& operator=(const Mp&) = delete;
  mpfr_ptr get() { return v_; }

 private:
  mpfr_t v_;
};

// A finite extended value, exactly (the caller's range is the wide one).
void LoadExact(mpfr_ptr r, Value v) {
  const int biased = Biased(v);
  if (v.significand == 0) {
    mpfr_set_zero(r, (v.sign_exponent & 0x8000) != 0 ? -1 : 1);
    return;
  }
  mpfr_set_uj_2exp(r, v.significand, (biased == 0 ? 1 : biased) - 16383 - 63, MPFR_RNDN);
  if ((v.sign_exponent & 0x8000) != 0) mpfr_neg(r, r, MPFR_RNDN);
}

// A value MPFR holds in the extended range, at 64 bits, subnormalised.
Value Encode(mpfr_ptr r) {
  const std::uint16_t sign = mpfr_signbit(r) ? std::uint16_t{0x8000} : std::uint16_t{0};
  if (mpfr_zero_p(r)) return {0, sign};
  MpfrRange wide(-(mpfr_exp_t{1} << 20), mpfr_exp_t{1} << 20);
  const mpfr_exp_t e = mpfr_get_exp(r);  // |r| in [2^(e-1), 2^e)
  long biased = static_cast<long>(e) - 1 + 16383;
  Mp m;
  mpfr_abs(m.get(), r, MPFR_RNDN);
  if (biased <= 0) {
    mpfr_mul_2si(m.get(), m.get(), 16445, MPFR_RNDN);  // exact: a multiple of 2^-16445
    biased = 0;
  } else {
    mpfr_mul_2si(m.get(), m.get(), 63 - (e - 1), MPFR_RNDN);
  }
  return {static_cast<std::uint64_t>(mpfr_get_uj(m.get(), MPFR_RNDN)),
          static_cast<std::uint16_t>(sign | biased)};
}

// What the correctly rounded arctangent gives for finite non-zero operands:
// the value, and its flags (inexact always; underflow when the result
// rounded to 64 bits with an unbounded exponent lies below 2^-16382;
// denormal operand).
struct Reference {
  Value value;
  std::uint16_t flags;
};

Reference CorrectAtan2(Value y, Value x) {
  Mp my, mx, wide_result, result;
  {
    MpfrRange wide(-(mpfr_exp_t{1} << 20), mpfr_exp_t{1} << 20);
    LoadExact(my.get(), y);
    LoadExact(mx.get(), x);
    mpfr_atan2(wide_result.get(), my.get(), mx.get(), MPFR_RNDN);
  }
  std::uint16_t flags = soft::kInexact;
  if (Biased(y) == 0 || Biased(x) == 0) flags |= soft::kDenormal;
  if (!mpfr_zero_p(wide_result.get()) && mpfr_get_exp(wide_result.get()) - 1 < -16382) {
    flags |= soft::kUnderflow;
  }
  MpfrRange extended(kEmin, kEmax);
  const int t = mpfr_atan2(result.get(), my.get(), mx.get(), MPFR_RNDN);
  mpfr_subnormalize(result.get(), t, MPFR_RNDN);
  return {Encode(result.get()), static_cast<std::uint16_t>(flags)};
}

// A finite non-zero operand for the arctangent.
Value AtanOperand(Rng& r, int biased) {
  if (r.Below(32) == 0) {
    const std::uint64_t s = Significand(r) >> r.Between(1, 63);
    return {s != 0 ? s : 1, Signed(r, 0)};
  }
  return {Significand(r), Signed(r, biased)};
}

struct AtanCounts {
  std::uint64_t cases = 0, wrong = 0, wrong_flags = 0, fpatan_differs = 0, fpatan_beyond_one = 0,
                fpatan_flags_differ = 0, fpatan_worst_units = 0, soft_worst_units = 0, tiny = 0,
                more_passes = 0, exact_quotients = 0,
                // Atan2 itself: its first pass in two words, then the passes.
                public_wrong = 0, first_pass_fell_through = 0;
};

using test_support::UnitsBetween;

// One pair: the soft result against MPFR, and the x87's against both.
void CheckPair(Value y, Value x, int first_limbs, AtanCounts& c, std::uint64_t& printed) {
  const Reference ref = CorrectAtan2(y, x);
  soft::Flags f;
  soft::testing::AtanTrace trace;
  const Value got = soft::testing::Atan2From(y, x, f, first_limbs, &trace);
  const x87::Outcome hw = x87::Atan2(Image(y), Image(x));
  ++c.cases;
  c.tiny += (ref.flags & soft::kUnderflow) != 0;
  c.more_passes += trace.passes > 1;
  c.exact_quotients += trace.exact_quotient;
  const bool wrong = !soft::SameBits(got, ref.value);
  const bool wrong_flags = f.bits != ref.flags;
  c.wrong += wrong;
  c.wrong_flags += wrong_flags;
  soft::Flags fast_flags, public_flags;
  Value fast;
  c.first_pass_fell_through += !soft::testing::Atan2Fast(y, x, fast_flags, fast);
  const Value whole = soft::Atan2(y, x, public_flags);
  const bool public_wrong = !soft::SameBits(whole, ref.value) || public_flags.bits != ref.flags;
  c.public_wrong += public_wrong;
  c.soft_worst_units = std::max(c.soft_worst_units, UnitsBetween(Image(got), ref.value));
  if (!Same(ref.value, hw.value)) {
    ++c.fpatan_differs;
    const std::uint64_t units = UnitsBetween(hw.value, ref.value);
    c.fpatan_worst_units = std::max(c.fpatan_worst_units, units);
    if (units > 1) {
      ++c.fpatan_beyond_one;
      if (c.fpatan_beyond_one <= 3) {
        std::printf("FPATAN beyond one unit:");
        PrintValue("y", y.sign_exponent, y.significand);
        PrintValue("x", x.sign_exponent, x.significand);
        PrintValue("x87", hw.value.sign_exponent, hw.value.significand);
        PrintValue("mpfr", ref.value.sign_exponent, ref.value.significand);
        std::printf("\n");
      }
    }
  } else if (hw.flags != ref.flags) {
    ++c.fpatan_flags_differ;
  }
  if ((wrong || wrong_flags || public_wrong) && printed++ < kPrintLimit) {
    std::printf("atan2:");
    PrintValue("y", y.sign_exponent, y.significand);
    PrintValue("x", x.sign_exponent, x.significand);
    PrintValue("soft", got.sign_exponent, got.significand);
    std::printf(" flags %02X", f.bits);
    PrintValue("mpfr", ref.value.sign_exponent, ref.value.significand);
    std::printf(" flags %02X (%d passes)", ref.flags, trace.passes);
    PrintValue("Atan2", whole.sign_exponent, whole.significand);
    std::printf(" flags %02X\n", public_flags.bits);
  }
}

void PrintCounts(const char* label, std::uint64_t seed, const AtanCounts& c, double seconds) {
  std::printf(
      "%s, seed 0x%llX, %.2f s: %llu pairs, %llu wrong, %llu wrong flags, %llu tiny results, "
      "%llu exact tiny quotients, %llu needed more than one pass; Atan2 wrong %llu, its first pass "
      "fell through on %llu; FPATAN differs from the correctly rounded value on %llu "
      "(%.3f%%), by more than one unit %llu, flags differ on an equal value %llu; FPATAN equals "
      "it on %llu, worst distance from it in units: FPATAN %llu, soft %llu\n",
      label, static_cast<unsigned long long>(seed), seconds, static_cast<unsigned long long>(c.cases),
      static_cast<unsigned long long>(c.wrong), static_cast<unsigned long long>(c.wrong_flags),
      static_cast<unsigned long long>(c.tiny), static_cast<unsigned long long>(c.exact_quotients),
      static_cast<unsigned long long>(c.more_passes),
      static_cast<unsigned long long>(c.public_wrong),
      static_cast<unsigned long long>(c.first_pass_fell_through),
      static_cast<unsigned long long>(c.fpatan_differs),
      c.cases == 0 ? 0.0 : 100.0 * static_cast<double>(c.fpatan_differs) / static_cast<double>(c.cases),
      static_cast<unsigned long long>(c.fpatan_beyond_one),
      static_cast<unsigned long long>(c.fpatan_flags_differ),
      static_cast<unsigned long long>(c.cases - c.fpatan_differs),
      static_cast<unsigned long long>(c.fpatan_worst_units),
      static_cast<unsigned long long>(c.soft_worst_units));
}

TEST(SoftEngineSweep, ArctangentIsCorrectlyRounded) {
  const std::uint64_t seed = SubSeed(Settings().seed, "soft-atan2");
  Rng r(seed);
  AtanCounts c;
  std::uint64_t printed = 0;
  const auto start = std::chrono::steady_clock::now();
  for (std::uint64_t i = 0; i < Settings().cases; ++i) {
    // Mostly operands of nearby size (every octant, reductions near each
    // sixteenth), then any sizes: results near pi/2 and pi, tiny and denormal
    // results, underflow to zero.
    const int ex = Exponent(r);
    int ey;
    switch (r.Below(4)) {
      case 0: ey = Exponent(r); break;
      case 1: ey = ex - static_cast<int>(r.Between(0, 16500)); break;
      default: ey = ex + static_cast<int>(r.Between(-12, 12)); break;
    }
    if (ey < 1 || ey > 0x7FFE) ey = ex;
    Value x = AtanOperand(r, ex);
    Value y = AtanOperand(r, ey);
    if (r.Below(2) == 0) std::swap(x, y);
    if (r.Below(16) == 0) {
      // An exact quotient y/x (x a power of two, or three times one, that
      // divides y's significand) that lands around the denormal range, where
      // it can be a half-way point itself.
      const std::uint64_t times_three = r.Below(2);
      x = {times_three != 0 ? 0xC000000000000000ULL : kLead, Signed(r, static_cast<int>(r.Between(0x3FFF, 0x7FFE)))};
      std::uint64_t s = Significand(r) & ~Mask(static_cast<int>(r.Between(1, 62)));
      if (times_three != 0) {
        s -= s % 3;
        if (s < kLead) s += 3;  // a multiple of 3 still, with its leading bit
      }
      const int target = static_cast<int>(r.Between(-16450, -16370));  // the quotient's exponent
      y = {s, Signed(r, target + (Biased(x) - 0x3FFF) + 0x3FFF)};
      if (Biased(y) < 1 || Biased(y) > 0x7FFE) continue;
    }
    CheckPair(y, x, soft::testing::kFirstLimbs, c, printed);
  }
  PrintCounts("soft atan2 against MPFR", seed, c, Seconds(start));
  EXPECT_GT(c.tiny, 0U);
  EXPECT_GT(c.exact_quotients, 0U);
  EXPECT_EQ(c.wrong, 0U) << Replay();
  EXPECT_EQ(c.wrong_flags, 0U) << Replay();
  EXPECT_EQ(c.public_wrong, 0U) << Replay();
  // The pairs next to a boundary (an exact tiny quotient on a half-way point
  // of the denormal grid, say) go to the passes, a few in a thousand here.
  EXPECT_LT(c.first_pass_fell_through * 100, c.cases);
  // The unit's own arctangent is off by a unit in the last place for a few
  // pairs in a hundred, never by more.
  EXPECT_GT(c.fpatan_differs, 0U);
  EXPECT_EQ(c.fpatan_beyond_one, 0U);
}

// Pairs whose arctangent lies next to a half-way point m between two results:
// y / x is a continued-fraction convergent of tan(m) with y, x below 2^64, so
// that atan2(y, x) comes within about 2^-120 of m. Each is computed from the
// usual first precision, and from 2 fraction words (128 bits), too few for
// about one in five of them, so that the precision increase runs on them.
TEST(SoftEngineSweep, ArctangentNextToHalfwayPoints) {
  const std::uint64_t seed = SubSeed(Settings().seed, "soft-atan2-halfway");
  Rng r(seed);
  AtanCounts usual, narrow;
  std::uint64_t printed = 0;
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t cases = Settings().cases / 10 + 1;
  mpz_t num, den, a, p0, p1, q0, q1, t, limit;
  mpz_inits(num, den, a, p0, p1, q0, q1, t, limit, nullptr);
  mpz_ui_pow_ui(limit, 2, 64);
  for (std::uint64_t i = 0; i < cases; ++i) {
    // m = (2S + 1) 2^(e - 64), S a significand: between S 2^(e-63) and the
    // next value, in (0, pi).
    const int e = static_cast<int>(r.Between(-30, 1));
    const std::uint64_t s = Significand(r);
    Mp m(200), tangent(400);
    mpfr_set_uj_2exp(m.get(), s, 1, MPFR_RNDN);
    mpfr_add_ui(m.get(), m.get(), 1, MPFR_RNDN);
    mpfr_mul_2si(m.get(), m.get(), e - 64, MPFR_RNDN);
    if (mpfr_cmp_d(m.get(), 3.14159) >= 0) continue;
    mpfr_tan(tangent.get(), m.get(), MPFR_RNDN);
    const bool second_quadrant = mpfr_sgn(tangent.get()) < 0;
    mpfr_abs(tangent.get(), tangent.get(), MPFR_RNDN);
    // |tan m| = num / den exactly enough (400 bits), then its convergents.
    const mpfr_exp_t shift = -mpfr_get_z_2exp(num, tangent.get());
    if (shift <= 0) continue;
    mpz_ui_pow_ui(den, 2, static_cast<unsigned long>(shift));
    mpz_set_ui(p0, 1), mpz_set_ui(q0, 0), mpz_set_ui(p1, 0), mpz_set_ui(q1, 1);
    std::uint64_t best_p = 0, best_q = 0;
    while (mpz_sgn(den) != 0) {
      mpz_fdiv_qr(a, t, num, den);
      mpz_swap(num, den);
      mpz_swap(den, t);  // (num, den) = (den, num mod den)
      mpz_addmul(p1, a, p0);
      mpz_swap(p0, p1);  // p_new = a p_prev + p_prev2
      mpz_addmul(q1, a, q0);
      mpz_swap(q0, q1);
      if (mpz_cmp(p0, limit) >= 0 || mpz_cmp(q0, limit) >= 0) break;
      if (mpz_sgn(p0) != 0 && mpz_sgn(q0) != 0) {
        best_p = mpz_get_ui(p0);
        best_q = mpz_get_ui(q0);
      }
    }
    if (best_p == 0 || best_q == 0) continue;
    const int scale = static_cast<int>(r.Between(-60, 60));
    // y = p and x = q exactly, scaled by the same power of two.
    auto exact = [scale](std::uint64_t v, bool negative) {
      const int lead = 63 - std::countl_zero(v);
      return Value{v << (63 - lead), static_cast<std::uint16_t>((negative ? 0x8000 : 0) |
                                                                 (0x3FFF + lead + scale))};
    };
    const Value vy = exact(best_p, false);
    const Value vx = exact(best_q, second_quadrant);
    CheckPair(vy, vx, soft::testing::kFirstLimbs, usual, printed);
    CheckPair(vy, vx, 2, narrow, printed);
  }
  mpz_clears(num, den, a, p0, p1, q0, q1, t, limit, nullptr);
  PrintCounts("soft atan2 next to half-way points", seed, usual, Seconds(start));
  PrintCounts("  the same from 128 bits", seed, narrow, Seconds(start));
  EXPECT_GT(usual.cases, cases / 2);
  EXPECT_EQ(usual.wrong + usual.wrong_flags, 0U) << Replay();
  EXPECT_EQ(narrow.wrong + narrow.wrong_flags, 0U) << Replay();
  EXPECT_EQ(usual.public_wrong, 0U) << Replay();
  // Within about 2^-120 of a half-way point, the first pass's 2^-122 or so
  // leaves some of these to the passes.
  EXPECT_GT(usual.first_pass_fell_through, usual.cases / 10);
  EXPECT_EQ(usual.more_passes, 0U);  // the first precision settles them all
  EXPECT_GT(narrow.more_passes, usual.cases / 10);
  // These are hard for the unit: it misses far more of them.
  EXPECT_GT(usual.fpatan_differs * 10, usual.cases);
}

// The precision increase on ordinary pairs: from one fraction word most
// pairs need two or three passes, and every result is still right.
TEST(SoftEngineSweep, ArctangentFromOneWordIsStillCorrectlyRounded) {
  const std::uint64_t seed = SubSeed(Settings().seed, "soft-atan2-one-word");
  Rng r(seed);
  AtanCounts c;
  std::uint64_t printed = 0;
  const auto start = std::chrono::steady_clock::now();
  for (std::uint64_t i = 0; i < Settings().cases / 4 + 1; ++i) {
    const int ex = Exponent(r);
    int ey = r.Below(8) == 0 ? ex - static_cast<int>(r.Between(0, 16500))
                             : ex + static_cast<int>(r.Between(-12, 12));
    if (ey < 1 || ey > 0x7FFE) ey = ex;
    CheckPair(AtanOperand(r, ey), AtanOperand(r, ex), 1, c, printed);
  }
  PrintCounts("soft atan2 from one word", seed, c, Seconds(start));
  EXPECT_GT(c.more_passes, c.cases / 2);
  EXPECT_EQ(c.wrong + c.wrong_flags, 0U) << Replay();
  EXPECT_EQ(c.public_wrong, 0U) << Replay();
}

// Atan2's first pass, in two words, against the multiword passes it hands
// over to: on every pair it settles, the same bits and flags. The pairs are
// the core's (y = q of any size and sign over x = 1) and pairs of every
// octant and size; how often the first pass hands over is printed.
TEST(SoftEngineSweep, ArctangentFirstPassAgreesWithThePasses) {
  const std::uint64_t seed = SubSeed(Settings().seed, "soft-atan2-first-pass");
  Rng r(seed);
  constexpr Value kOne{kLead, 0x3FFF};
  std::uint64_t cases[2] = {}, fell_through[2] = {}, exact_handed_over = 0, disagree = 0;
  const auto start = std::chrono::steady_clock::now();
  for (std::uint64_t i = 0; i < Settings().cases; ++i) {
    const int mix = static_cast<int>(i % 2);
    Value y, x;
    if (mix == 0) {
      const int ey = r.Below(8) == 0 ? Exponent(r) : static_cast<int>(r.Between(0x3FFF - 40, 0x3FFF + 40));
      y = AtanOperand(r, ey);
      x = kOne;
    } else {
      const int ex = Exponent(r);
      int ey = r.Below(4) == 0 ? Exponent(r) : ex + static_cast<int>(r.Between(-12, 12));
      if (ey < 1 || ey > 0x7FFE) ey = ex;
      y = AtanOperand(r, ey);
      x = AtanOperand(r, ex);
    }
    ++cases[mix];
    soft::Flags fast_flags, reference_flags;
    Value fast;
    const bool settled = soft::testing::Atan2Fast(y, x, fast_flags, fast);
    soft::testing::AtanTrace trace;
    const Value reference =
        soft::testing::Atan2From(y, x, reference_flags, soft::testing::kFirstLimbs, &trace);
    if (!settled) {
      ++fell_through[mix];
      exact_handed_over += trace.exact_quotient;
      if (fell_through[0] + fell_through[1] <= 3) {
        std::printf("handed over:");
        PrintValue("y", y.sign_exponent, y.significand);
        PrintValue("x", x.sign_exponent, x.significand);
        PrintValue("result", reference.sign_exponent, reference.significand);
        std::printf("%s\n", trace.exact_quotient ? " (an exact tiny quotient)" : "");
      }
      EXPECT_EQ(fast_flags.bits, 0) << "a pass that hands over raises nothing";
      continue;
    }
    if (!soft::SameBits(fast, reference) || fast_flags.bits != reference_flags.bits) {
      if (disagree++ < kPrintLimit) {
        std::printf("atan2 first pass:");
        PrintValue("y", y.sign_exponent, y.significand);
        PrintValue("x", x.sign_exponent, x.significand);
        PrintValue("first pass", fast.sign_exponent, fast.significand);
        std::printf(" flags %02X", fast_flags.bits);
        PrintValue("passes", reference.sign_exponent, reference.significand);
        std::printf(" flags %02X\n", reference_flags.bits);
      }
    }
  }
  std::printf("soft atan2 first pass against the passes, seed 0x%llX, %.2f s: y over 1: %llu pairs, "
              "%llu handed over; any pairs: %llu pairs, %llu handed over (%llu exact tiny quotients); %llu "
              "disagree\n",
              static_cast<unsigned long long>(seed), Seconds(start),
              static_cast<unsigned long long>(cases[0]), static_cast<unsigned long long>(fell_through[0]),
              static_cast<unsigned long long>(cases[1]), static_cast<unsigned long long>(fell_through[1]),
              static_cast<unsigned long long>(exact_handed_over), static_cast<unsigned long long>(disagree));
  EXPECT_EQ(disagree, 0U) << Replay();
  // A pair comes within some 2^-120 of a rounding boundary about once in
  // 2^50 at random; the draw's significands (a power of two over 2^64 - 1, say)
  // come within 2^-128 of one far more often, and these go to the passes.
  EXPECT_LE(fell_through[0] * 10000, cases[0]) << Replay();
  EXPECT_LE(fell_through[1] * 100, cases[1]) << Replay();
}

// The running error analysis itself: the bound each evaluation gives holds
// against the arctangent computed by MPFR with 200 bits more, at one, two and
// three fraction words, in every octant and for tiny results; and it is not
// so loose that it says nothing (the largest bound is printed, in units).
TEST(SoftEngineSweep, ArctangentErrorBoundsHold) {
  const std::uint64_t seed = SubSeed(Settings().seed, "soft-atan2-bounds");
  Rng r(seed);
  std::uint64_t cases = 0, violations = 0, largest_bound = 0;
  double worst_ratio = 0;  // the largest actual error over its bound
  std::uint64_t largest_first_pass_bound = 0;
  double worst_first_pass_ratio = 0;
  MpfrRange wide(-(mpfr_exp_t{1} << 20), mpfr_exp_t{1} << 20);
  for (std::uint64_t i = 0; i < Settings().cases / 10 + 1; ++i) {
    const int ex = Exponent(r);
    int ey = r.Below(4) == 0 ? ex - static_cast<int>(r.Between(0, 16500))
                             : ex + static_cast<int>(r.Between(-12, 12));
    if (ey < 1 || ey > 0x7FFE) ey = ex;
    Value y = AtanOperand(r, ey), x = AtanOperand(r, ex);
    if (r.Below(2) == 0) std::swap(x, y);
    const int limbs = static_cast<int>(r.Between(1, 3));
    // The passes at `limbs` words, and Atan2's first pass, which counts as
    // two words.
    for (const bool first_pass : {false, true}) {
      const int words = first_pass ? 2 : limbs;
      const soft::testing::AtanApproximation a = first_pass
                                                    ? soft::testing::Atan2FastApproximation(y, x)
                                                    : soft::testing::Atan2Approximation(y, x, limbs);
      const mpfr_prec_t precision = 64 * words + 264;
      Mp my(64), mx(64), exact(precision), approx(precision), diff(precision);
      LoadExact(my.get(), y);
      LoadExact(mx.get(), x);
      mpfr_atan2(exact.get(), my.get(), mx.get(), MPFR_RNDN);
      mpfr_abs(exact.get(), exact.get(), MPFR_RNDN);
      mpz_t z;
      mpz_init(z);
      mpz_import(z, a.words.size(), -1, sizeof(std::uint64_t), 0, 0, a.words.data());
      mpfr_set_z_2exp(approx.get(), z, a.scale - 64 * words, MPFR_RNDN);  // exact: fits the precision
      mpz_clear(z);
      mpfr_sub(diff.get(), approx.get(), exact.get(), MPFR_RNDN);
      mpfr_abs(diff.get(), diff.get(), MPFR_RNDN);
      mpfr_mul_2si(diff.get(), diff.get(), 64 * words - a.scale, MPFR_RNDN);  // in units
      const double units = mpfr_get_d(diff.get(), MPFR_RNDU);
      ++cases;
      std::uint64_t& largest = first_pass ? largest_first_pass_bound : largest_bound;
      double& worst = first_pass ? worst_first_pass_ratio : worst_ratio;
      largest = std::max(largest, a.err);
      worst = std::max(worst, units / static_cast<double>(a.err));
      if (units > static_cast<double>(a.err)) {
        if (violations++ < kPrintLimit) {
          std::printf("bound broken %s:", first_pass ? "in the first pass" : "in a pass");
          std::printf(" %d words", words);
          PrintValue("y", y.sign_exponent, y.significand);
          PrintValue("x", x.sign_exponent, x.significand);
          std::printf(" error %.3f units, bound %llu\n", units, static_cast<unsigned long long>(a.err));
        }
      }
    }
  }
  std::printf("soft atan2 error bounds, seed 0x%llX: %llu evaluations, %llu broken, largest bound "
              "%llu units, largest error / bound %.3f; first pass: largest bound %llu units, largest "
              "error / bound %.3f\n",
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(cases),
              static_cast<unsigned long long>(violations),
              static_cast<unsigned long long>(largest_bound), worst_ratio,
              static_cast<unsigned long long>(largest_first_pass_bound), worst_first_pass_ratio);
  EXPECT_EQ(violations, 0U) << Replay();
  EXPECT_LT(largest_bound, 1U << 16);
  EXPECT_LT(largest_first_pass_bound, 1U << 8);
}

// Zeros, infinities, NaNs and the unsupported encodings against the x87,
// whose results there are exact, NaNs, or multiples of pi/4 that it rounds
// correctly (the unit tests hold those to their hex).
TEST(SoftEngineSweep, ArctangentExceptionalOperandsMatchTheX87) {
  const std::uint64_t seed = SubSeed(Settings().seed, "soft-atan2-exceptional");
  Rng r(seed);
  std::uint64_t cases = 0, mismatches = 0;
  for (std::uint64_t i = 0; i < Settings().cases / 4 + 1; ++i) {
    Value y = Operand(r), x = Operand(r);
    if (FiniteNonZero(y) && FiniteNonZero(x)) continue;
    ++cases;
    soft::Flags f;
    const Value got = soft::Atan2(y, x, f);
    const x87::Outcome hw = x87::Atan2(Image(y), Image(x));
    if (!Same(got, hw.value) || f.bits != hw.flags) {
      if (mismatches++ < kPrintLimit) {
        std::printf("atan2 exceptional:");
        PrintValue("y", y.sign_exponent, y.significand);
        PrintValue("x", x.sign_exponent, x.significand);
        PrintValue("soft", got.sign_exponent, got.significand);
        PrintValue("x87", hw.value.sign_exponent, hw.value.significand);
        std::printf(" flags %02X %02X\n", f.bits, hw.flags);
      }
    }
  }
  std::printf("soft atan2 exceptional operands against the x87, seed 0x%llX: %llu pairs, %llu mismatches\n",
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(cases),
              static_cast<unsigned long long>(mismatches));
  EXPECT_GT(cases, 0U);
  EXPECT_EQ(mismatches, 0U) << Replay();
}

}  // namespace
}  // namespace sweep
