// The arctangent step, aimed at where it is hard: the stored arccosine must
// be the model's (the procedure with every operation rounded once to 64
// bits, the arctangent correctly rounded by MPFR) on both engines, for
// cosines whose arctangent lies next to a midpoint between two six-byte
// values, where a unit in the last place of the 64-bit arctangent moves the
// store. On x86 the unit's FPATAN is measured as well, against MPFR: how far
// it lies from the correctly rounded arctangent, which is the bound the x87
// engine relies on to keep it (numeric/engine_x87_unit.h).
#include <gmp.h>
#include <mpfr.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "diedre/geometry.h"
#include "generators.h"
#include "model.h"
#include "numeric/real6.h"
#include "report.h"
#include "sweep_config.h"
#include "tests/support/units_between.h"

#if defined(__x86_64__) || defined(__i386__)
#include "numeric/engine_x87_unit.h"
#define DIEDRE_SWEEP_HAS_FPATAN 1
#endif

namespace sweep {
namespace {

using reference::AtanSource;

// An MPFR variable that frees itself.
class Num {
 public:
  explicit Num(mpfr_prec_t precision) { mpfr_init2(v_, precision); }
  ~Num() { mpfr_clear(v_); }
  Num(const Num&) = delete;
  Num& operator=(const Num&) = delete;
  mpfr_ptr get() { return v_; }

 private:
  mpfr_t v_;
};

constexpr mpfr_prec_t kWide = 256;

#if DIEDRE_SWEEP_HAS_FPATAN
// Where long double is the x87 format: a value from its 80-bit pattern.
long double LongDoubleOf(std::uint64_t significand, std::uint16_t sign_exponent) {
  long double v = 0.0L;
  std::memcpy(&v, &significand, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(&v) + 8, &sign_exponent, 2);
  return v;
}
#endif

// The distance of a 64-bit significand's value from the nearest midpoint
// between two six-byte values, in units of its last place: the low 24 bits
// against 0x800000.
std::uint64_t UnitsFromMidpoint(std::uint64_t significand) {
  const std::int64_t low = static_cast<std::int64_t>(significand & 0xFFFFFF);
  return static_cast<std::uint64_t>(std::llabs(low - 0x800000));
}

// ---------------------------------------------------------------------------
// Cosines whose arccosine lies next to a midpoint.
//
// Over a run of consecutive six-byte cosines x_i = (m0 + i) h (h the unit in
// the last place of the run's binade), arccos(x_i) is a smooth function of i:
// in units U of the last place of its 64-bit value, A0 + A1 i + A2 i^2 to
// well below 2^-10 U, as long as the cubic term A3 i^3 is that small. Only
// the low 24 bits of the integer part and the fraction matter (how far the
// value lies from a midpoint), so the three coefficients are kept modulo
// 2^24 in fixed point with 40 fraction bits, and the polynomial is evaluated
// in 64-bit integers, wrapping. Each i whose value lies within kNear units of
// a midpoint is a candidate. The procedure's own arctangent differs from
// arccos(x) by the roundings of q = sqrt(1 - x^2) / x (a few units at most):
// the candidates are then checked on the model's actual value.
//
// |arctan(q(x))| = arccos(|x|) for either sign of x, and the procedure's q is
// odd in x, so each candidate gives two cosines, x and -x.

constexpr std::int64_t kNear = 8;  // units U
constexpr int kFractionBits = 40;

// v modulo 2^24, in fixed point with 40 fraction bits, wrapping in 64 bits.
std::uint64_t FixedModulo(mpfr_ptr v) {
  Num t(kWide);
  mpfr_mul_2si(t.get(), v, kFractionBits, MPFR_RNDN);
  mpz_t z;
  mpz_init(z);
  mpfr_get_z(z, t.get(), MPFR_RNDN);
  mpz_fdiv_r_2exp(z, z, 64);
  const std::uint64_t r = mpz_get_ui(z);
  mpz_clear(z);
  return r;
}

// The candidates of one run: fractions f0 .. f0 + n - 1 at biased exponent e.
void RunCandidates(std::uint8_t e, std::uint64_t f0, std::uint64_t n,
                   std::vector<std::uint64_t>& out) {
  Num x(kWide), a(kWide), d1(kWide), d2(kWide), d3(kWide), t(kWide), h(kWide), u(kWide),
      end(kWide);
  const mpfr_exp_t h_exp = static_cast<mpfr_exp_t>(e) - 129 - 39;
  mpfr_set_ui_2exp(h.get(), 1, h_exp, MPFR_RNDN);
  mpfr_set_ui_2exp(x.get(), (std::uint64_t{1} << 39) | f0, h_exp, MPFR_RNDN);
  mpfr_acos(a.get(), x.get(), MPFR_RNDN);
  // The run must stay in one binade of the arccosine.
  mpfr_set_ui_2exp(end.get(), (std::uint64_t{1} << 39) | (f0 + n - 1), h_exp, MPFR_RNDN);
  mpfr_acos(end.get(), end.get(), MPFR_RNDN);
  if (mpfr_get_exp(end.get()) != mpfr_get_exp(a.get())) return;
  // U: MPFR's exponent E puts |a| in [2^(E-1), 2^E), so U = 2^(E - 64).
  const mpfr_exp_t u_exp = mpfr_get_exp(a.get()) - 64;
  // 1 - x^2, and the derivatives: arccos' = -1/sqrt(1-x^2),
  // arccos'' = -x/(1-x^2)^(3/2), arccos''' = -(1+2x^2)/(1-x^2)^(5/2).
  Num w(kWide);
  mpfr_sqr(w.get(), x.get(), MPFR_RNDN);
  mpfr_ui_sub(w.get(), 1, w.get(), MPFR_RNDN);
  mpfr_rec_sqrt(d1.get(), w.get(), MPFR_RNDN);
  mpfr_neg(d1.get(), d1.get(), MPFR_RNDN);
  mpfr_pow_ui(t.get(), d1.get(), 3, MPFR_RNDN);  // -(1-x^2)^(-3/2)
  mpfr_mul(d2.get(), t.get(), x.get(), MPFR_RNDN);
  mpfr_pow_ui(t.get(), d1.get(), 5, MPFR_RNDN);  // -(1-x^2)^(-5/2)
  mpfr_sqr(d3.get(), x.get(), MPFR_RNDN);
  mpfr_mul_2ui(d3.get(), d3.get(), 1, MPFR_RNDN);
  mpfr_add_ui(d3.get(), d3.get(), 1, MPFR_RNDN);
  mpfr_mul(d3.get(), d3.get(), t.get(), MPFR_RNDN);
  // In units U, per step h: A1 = d1 h / U, A2 = d2 h^2 / (2U), A3 = d3 h^3 / (6U).
  mpfr_mul_2si(d1.get(), d1.get(), h_exp - u_exp, MPFR_RNDN);
  mpfr_mul_2si(d2.get(), d2.get(), 2 * h_exp - u_exp - 1, MPFR_RNDN);
  mpfr_mul_2si(d3.get(), d3.get(), 3 * h_exp - u_exp, MPFR_RNDN);
  mpfr_div_ui(d3.get(), d3.get(), 6, MPFR_RNDN);
  // The cubic term over the run (d3 grows along it: twice the start's, with
  // room) must stay below 2^-10 U; shorter runs otherwise.
  for (;;) {
    mpfr_mul_ui(t.get(), d3.get(), n, MPFR_RNDN);
    mpfr_mul_ui(t.get(), t.get(), n, MPFR_RNDN);
    mpfr_mul_ui(t.get(), t.get(), n, MPFR_RNDN);
    mpfr_abs(t.get(), t.get(), MPFR_RNDN);
    if (mpfr_cmp_d(t.get(), 0x1p-11) < 0 || n == 1) break;
    n /= 2;
  }
  mpfr_mul_2si(u.get(), a.get(), -u_exp, MPFR_RNDN);
  const std::uint64_t c0 = FixedModulo(u.get()), c1 = FixedModulo(d1.get()),
                      c2 = FixedModulo(d2.get());
  constexpr std::uint64_t kMid = std::uint64_t{0x800000} << kFractionBits;
  constexpr std::uint64_t kBand = static_cast<std::uint64_t>(kNear) << kFractionBits;
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::uint64_t v = c0 + c1 * i + c2 * (i * i);
    if (v - (kMid - kBand) < 2 * kBand) out.push_back(f0 + i);
  }
}

struct AimedTally {
  std::uint64_t cosines = 0;        // cosines checked (each candidate with both signs)
  std::uint64_t within_guard = 0;   // the correctly rounded arctangent within the x87 guard
  std::uint64_t store_moved = 0;    // FPATAN's value would store otherwise
  std::uint64_t would_fall_back = 0;  // the x87 engine takes the software arctangent
};

bool CheckCosine(const Bytes& x, std::uint64_t i, AimedTally& tally) {
  const numeric::Real6 xr = numeric::Real6::FromBytes(x);
  std::vector<reference::AtanEvent> events;
  reference::Geometry model(AtanSource::kCorrectlyRounded, &events);
  const reference::Geometry::Result raw = model.ArcCosRaw(x);
  const reference::Geometry::Result deg = model.CosToDeg(x);
  ++tally.cosines;
  if (!events.empty()) {
    const reference::AtanEvent& e = events.front();
    if (UnitsFromMidpoint(e.mpfr_significand) < 4) ++tally.within_guard;
    if (e.stores_differ && ++tally.store_moved <= kAtanPrintLimit) {
      std::printf("[arctangent aimed] cosine [%s]: %s\n", HexBytes(x).c_str(), ShowAtan(e).c_str());
    }
#if DIEDRE_SWEEP_HAS_FPATAN
    if (!numeric::x87::ArcTanStoresAsRounded({e.x87_significand, e.x87_sign_exponent})) {
      ++tally.would_fall_back;
    }
#endif
  }
  std::string message;
  Bytes core_raw{}, core_deg{};
  const Fault f1 = Catch([&] { core_raw = diedre::ArcCosRaw(xr).bytes(); }, message);
  const Fault f2 = Catch([&] { core_deg = diedre::CosToDeg(xr).bytes(); }, message);
#if DIEDRE_EXTENDED_ENGINE_X87
  numeric::x87::ClearFlags();
#endif
  RecordResult("arctangent_aimed", i, HexBytes(core_raw));
  if (f1 == raw.fault && f2 == deg.fault && core_raw == raw.bytes && core_deg == deg.bytes) {
    return true;
  }
  ADD_FAILURE() << "cosine [" << HexBytes(x) << "], case " << i << ", seed DIEDRE_SWEEP_SEED=0x"
                << std::hex << Settings().seed << std::dec << "\n  arc_cos_raw core "
                << reference::FaultName(f1) << " [" << HexBytes(core_raw) << "], model "
                << reference::FaultName(raw.fault) << " [" << HexBytes(raw.bytes) << "]"
                << "\n  cos_to_deg  core " << reference::FaultName(f2) << " ["
                << HexBytes(core_deg) << "], model " << reference::FaultName(deg.fault) << " ["
                << HexBytes(deg.bytes) << "]"
                << (events.empty() ? "" : "\n  " + ShowAtan(events.front()))
                << "\n  replay: " << Replay();
  return false;
}

TEST(ArctangentSweep, StoredArcCosNextToAMidpointAgreesWithModel) {
  const Config& cfg = Settings();
  Rng rng(SubSeed(cfg.seed, "arctangent_aimed"));
  const auto start = std::chrono::steady_clock::now();
  // About one candidate for 2^19 cosines; runs of 2^14 cosines each.
  const std::uint64_t wanted = std::max<std::uint64_t>(1, cfg.cases / 250);
  constexpr std::uint64_t kRun = std::uint64_t{1} << 14;
  AimedTally tally;
  std::uint64_t runs = 0, candidates = 0;
  std::vector<std::uint64_t> found;
  while (candidates < wanted && runs < 400 * wanted + 1000) {
    ++runs;
    // Cosines of every size: mostly in [1/4, 1), where the angles are those
    // of drawings, then smaller ones down to the tiny, and the binade right
    // below 1, where the run shortens as the derivatives grow.
    const std::uint8_t e = static_cast<std::uint8_t>(
        rng.Chance(1, 2) ? rng.Between(127, 128) : rng.Between(60, 126));
    const std::uint64_t f0 = rng.Below((std::uint64_t{1} << 39) - kRun);
    found.clear();
    RunCandidates(e, f0, kRun, found);
    for (const std::uint64_t f : found) {
      ++candidates;
      for (const bool negative : {false, true}) {
        const Bytes x = numeric::Real6::FromFields(negative, e, f).bytes();
        if (!CheckCosine(x, candidates, tally)) return;
      }
    }
  }
  std::printf(
      "[arctangent aimed] %llu runs of cosines, %llu candidates, %llu cosines checked in %.2f s: "
      "%llu with the correctly rounded arctangent within 4 units of a midpoint, %llu where "
      "FPATAN's value stores otherwise, %llu where the x87 engine takes the software arctangent\n",
      static_cast<unsigned long long>(runs), static_cast<unsigned long long>(candidates),
      static_cast<unsigned long long>(tally.cosines), Seconds(start),
      static_cast<unsigned long long>(tally.within_guard),
      static_cast<unsigned long long>(tally.store_moved),
      static_cast<unsigned long long>(tally.would_fall_back));
  // The sweep reaches what it is aimed at: arctangents right at a midpoint.
  EXPECT_GE(candidates, wanted);
  EXPECT_GT(tally.within_guard, 0u);
#if DIEDRE_SWEEP_HAS_FPATAN
  EXPECT_GT(tally.would_fall_back, 0u) << "the x87 engine's fallback never reached";
#endif
}

// Cosines the aimed sweep found where FPATAN's value stores otherwise than
// the correctly rounded arctangent (its last bit crosses the midpoint), kept
// so that every run meets some; tests/e2e/cli has whole lines for each.
TEST(ArctangentSweep, CosinesWhereFpatanMovesTheStore) {
  static constexpr Bytes kCosines[] = {
      {0x80, 0xD0, 0x34, 0x98, 0xE3, 0x3D},  // 0.741754067319562
      {0x65, 0x54, 0x23, 0x8C, 0x2E, 0x3D},  // 5.50591578463177E-9
      {0x7F, 0xE6, 0x09, 0x2A, 0xC6, 0x1F},  // 0.312058747967058
      {0x67, 0xD5, 0x08, 0xA3, 0x4B, 0x79},  // 2.90218107936726E-8
      {0x80, 0x8C, 0x65, 0xE8, 0x17, 0x2D},  // 0.67614605406925
  };
  AimedTally tally;
  std::uint64_t i = 0;
  for (Bytes x : kCosines) {
    for (int sign = 0; sign < 2; ++sign, x[5] ^= 0x80) EXPECT_TRUE(CheckCosine(x, i++, tally));
  }
#if DIEDRE_SWEEP_HAS_FPATAN
  EXPECT_EQ(tally.store_moved, tally.cosines) << "FPATAN's value stores as the model's for some";
  EXPECT_EQ(tally.would_fall_back, tally.cosines);
#endif
}

#if DIEDRE_SWEEP_HAS_FPATAN

// FPATAN against MPFR: the largest distance from the correctly rounded
// arctangent, in units, and the largest error against the exact one.
struct BoundTally {
  std::uint64_t evaluated = 0, off = 0, max_units = 0, fall_back = 0;
  double max_error = 0;  // |FPATAN - exact| in units in the last place
  void Add(std::uint64_t units, double error, bool falls_back) {
    ++evaluated;
    off += units != 0;
    max_units = std::max(max_units, units);
    max_error = std::max(max_error, error);
    fall_back += falls_back;
  }
  void Print(const char* label, double seconds) const {
    std::printf(
        "[%s] %llu arctangents in %.2f s: FPATAN differs from the correctly rounded value in "
        "%llu (%.3f%%), by %llu unit(s) at most; its largest error against the exact value is "
        "%.4f units; the x87 engine falls back for %llu\n",
        label, static_cast<unsigned long long>(evaluated), seconds,
        static_cast<unsigned long long>(off), 100.0 * static_cast<double>(off) /
                                                  static_cast<double>(std::max<std::uint64_t>(1, evaluated)),
        static_cast<unsigned long long>(max_units), max_error,
        static_cast<unsigned long long>(fall_back));
  }
};

// FPATAN's value against the exact arctangent of (y, x), in units in the last
// place of FPATAN's value; and its distance from the correctly rounded one.
void Measure(long double y, long double x, BoundTally& tally, const char* label) {
  const long double r = numeric::x87::ArcTan2(y, x);
  const numeric::extended::Bits rb = numeric::x87::BitsOf(r);
  Num my(64), mx(64), exact(kWide), rounded(64), diff(kWide);
  mpfr_set_ld(my.get(), y, MPFR_RNDN);
  mpfr_set_ld(mx.get(), x, MPFR_RNDN);
  mpfr_atan2(exact.get(), my.get(), mx.get(), MPFR_RNDN);
  mpfr_atan2(rounded.get(), my.get(), mx.get(), MPFR_RNDN);
  const numeric::extended::Bits cb = numeric::x87::BitsOf(mpfr_get_ld(rounded.get(), MPFR_RNDN));
  const std::uint64_t units = test_support::UnitsBetween(rb, cb);
  mpfr_set_ld(diff.get(), r, MPFR_RNDN);
  mpfr_sub(diff.get(), diff.get(), exact.get(), MPFR_RNDN);
  mpfr_mul_2si(diff.get(), diff.get(), -((rb.sign_exponent & 0x7FFF) - 16383 - 63), MPFR_RNDN);
  const double error = std::fabs(mpfr_get_d(diff.get(), MPFR_RNDN));
  tally.Add(units, error, !numeric::x87::ArcTanStoresAsRounded(rb));
  if (units > numeric::x87::kArcTanMeasuredUnits) {
    ADD_FAILURE() << label << ": FPATAN is " << units << " units from the correctly rounded "
                  << "arctangent, beyond the bound the x87 engine relies on\n  y "
                  << reference::HexExtended(numeric::x87::BitsOf(y).significand,
                                            numeric::x87::BitsOf(y).sign_exponent)
                  << "\n  x "
                  << reference::HexExtended(numeric::x87::BitsOf(x).significand,
                                            numeric::x87::BitsOf(x).sign_exponent)
                  << "\n  replay: " << Replay();
  }
}

TEST(ArctangentSweep, FpatanWithinItsBoundOnTheArcCosOperands) {
  const Config& cfg = Settings();
  Rng rng(SubSeed(cfg.seed, "fpatan_arccos"));
  BoundTally tally;
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t cases = std::max<std::uint64_t>(1, cfg.cases);
  for (std::uint64_t i = 0; i < cases && !HasFailure(); ++i) {
    // The operand the procedure gives FPATAN: q = sqrt(1 - x^2) / x, each
    // step rounded once (the model's), for a cosine x of every kind.
    const Bytes x = CosinePattern(rng);
    std::vector<reference::AtanEvent> events;
    reference::Geometry model(AtanSource::kCorrectlyRounded, &events);
    (void)model.ArcCosRaw(x);
    for (const reference::AtanEvent& e : events) {
      if ((e.q_sign_exponent & 0x7FFF) == 0) continue;  // q = 0: exact
      Measure(LongDoubleOf(e.q_significand, e.q_sign_exponent), 1.0L, tally, "arccos operand");
    }
  }
  tally.Print("fpatan on arccos operands", Seconds(start));
  EXPECT_GT(tally.off, 0u) << "FPATAN never differed: the sweep measures nothing";
}

TEST(ArctangentSweep, FpatanWithinItsBoundOnAnyPair) {
  const Config& cfg = Settings();
  Rng rng(SubSeed(cfg.seed, "fpatan_pairs"));
  BoundTally tally;
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t cases = std::max<std::uint64_t>(1, cfg.cases / 2);
  for (std::uint64_t i = 0; i < cases && !HasFailure(); ++i) {
    // Any two normal numbers of either sign whose quotient lies between
    // 2^-70 and 2^70: every octant, and the tails where atan(t) is t or
    // pi/2 - 1/t to nearly the last bit.
    auto value = [&](int exponent) {
      const std::uint64_t s = rng.Next() | (std::uint64_t{1} << 63);
      const std::uint16_t se = static_cast<std::uint16_t>((16383 + exponent) |
                                                          (rng.Chance(1, 2) ? 0x8000 : 0));
      return LongDoubleOf(s, se);
    };
    const int ex = static_cast<int>(rng.Between(-200, 200));
    const int ey = ex + static_cast<int>(rng.Chance(1, 2) ? rng.Between(-3, 3) : rng.Between(-70, 70));
    Measure(value(ey), value(ex), tally, "pair");
  }
  tally.Print("fpatan on pairs", Seconds(start));
  EXPECT_GT(tally.off, 0u) << "FPATAN never differed: the sweep measures nothing";
}

#endif  // DIEDRE_SWEEP_HAS_FPATAN

}  // namespace
}  // namespace sweep
