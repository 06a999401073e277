// Nanoseconds per operation of the software extended unit beside the x87,
// each batch of operands run on one then on the other, alternately, so that
// both see the same machine state. The x87 side is long double arithmetic as
// the core writes it (and FPATAN through numeric/fpu.h). Prints the median
// of the rounds. The arctangent is timed on the core's pairs (y = q of
// moderate size over x = 1) and on pairs of any octant; "line" is one line of
// the batch companion's work: twelve three-digit numbers read (a product and
// a sum per digit), five square roots, forty products, sums and differences,
// three quotients and one arctangent of q over 1. Then each short way beside
// the general path it stands in for, alternately on the same operands: the
// figures the short ways state beside them (numeric/soft/*). Not a test: run
// bench/soft_engine/run.sh, or build the bench_soft_engine target.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "numeric/engine_soft.h"
#include "numeric/soft/testing.h"
#include "numeric/engine_x87_unit.h"

namespace {

namespace soft = numeric::soft;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kBatch = 4096;
constexpr int kRounds = 31;

struct Operands {
  std::vector<soft::Value> a, b;
  std::vector<long double> la, lb;
};

// Finite operands of moderate size, as the core's are.
Operands Make(std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  Operands o;
  for (std::size_t i = 0; i < kBatch; ++i) {
    const soft::Value a{rng() | 0x8000000000000000ULL,
                        static_cast<std::uint16_t>(0x3FFF + static_cast<int>(rng() % 40) - 20)};
    const soft::Value b{rng() | 0x8000000000000000ULL,
                        static_cast<std::uint16_t>(0x3FFF + static_cast<int>(rng() % 40) - 20)};
    o.a.push_back(a);
    o.b.push_back(b);
    o.la.push_back(soft::testing::ToLongDouble(a));
    o.lb.push_back(soft::testing::ToLongDouble(b));
  }
  return o;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

volatile std::uint64_t g_sink;
volatile long double g_long_sink;

template <class Soft, class Hard>
void Measure(const char* name, const Operands& o, Soft soft_op, Hard hard_op) {
  std::vector<double> soft_ns, hard_ns;
  for (int round = 0; round < kRounds; ++round) {
    auto t0 = Clock::now();
    std::uint64_t acc = 0;
    soft::Flags flags;
    for (std::size_t i = 0; i < kBatch; ++i) acc += soft_op(o.a[i], o.b[i], flags).significand;
    auto t1 = Clock::now();
    long double lacc = 0;
    for (std::size_t i = 0; i < kBatch; ++i) lacc += hard_op(o.la[i], o.lb[i]);
    auto t2 = Clock::now();
    g_sink = acc + flags.bits;
    g_long_sink = lacc;
    soft_ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / kBatch);
    hard_ns.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count() / kBatch);
  }
  std::printf("%-12s soft %8.1f ns   x87 %6.1f ns   ratio %6.1f\n", name, Median(soft_ns),
              Median(hard_ns), Median(soft_ns) / Median(hard_ns));
}

// One line of work, on the software unit and on the x87, from the same
// operands (a[0..11], b[0..11] stand for the twelve numbers' digits).
soft::Value SoftLine(const soft::Value* a, const soft::Value* b, soft::Flags& f) {
  const soft::Value ten = soft::FromInt64(10);
  soft::Value n[12];
  for (int c = 0; c < 12; ++c) {
    soft::Value v = soft::FromInt64((c * 7 + 3) % 10);
    for (int digit = 0; digit < 3; ++digit) v = soft::Add(soft::Mul(v, ten, f), a[(c + digit) % 12], f);
    n[c] = v;
  }
  // Three vectors of four, their lengths, a cross product, two normals.
  soft::Value acc = b[0];
  for (int k = 0; k < 10; ++k) {
    const soft::Value p = soft::Mul(n[k], n[k + 1], f);
    const soft::Value q = soft::Mul(n[k + 2 > 11 ? 0 : k + 2], b[k], f);
    acc = soft::Add(acc, soft::Sub(p, q, f), f);
    acc = soft::Mul(acc, b[k + 1], f);
  }
  soft::Value r[5];
  for (int k = 0; k < 5; ++k) r[k] = soft::Sqrt(soft::testing::Abs(soft::Add(n[k], n[k + 5], f)), f);
  const soft::Value d0 = soft::Div(acc, r[0], f);
  const soft::Value d1 = soft::Div(r[1], r[2], f);
  const soft::Value q = soft::Div(soft::Add(d0, d1, f), soft::Mul(r[3], r[4], f), f);
  return soft::Atan2(q, soft::FromInt64(1), f);
}

long double HardLine(const long double* a, const long double* b) {
  const long double ten = 10;
  long double n[12];
  for (int c = 0; c < 12; ++c) {
    long double v = static_cast<long double>((c * 7 + 3) % 10);
    for (int digit = 0; digit < 3; ++digit) v = v * ten + a[(c + digit) % 12];
    n[c] = v;
  }
  long double acc = b[0];
  for (int k = 0; k < 10; ++k) {
    const long double p = n[k] * n[k + 1];
    const long double q = n[k + 2 > 11 ? 0 : k + 2] * b[k];
    acc = (acc + (p - q)) * b[k + 1];
  }
  long double r[5];
  for (int k = 0; k < 5; ++k) {
    const long double s = n[k] + n[k + 5];
    r[k] = numeric::x87::Sqrt(s < 0 ? -s : s);
  }
  const long double q = (acc / r[0] + r[1] / r[2]) / (r[3] * r[4]);
  return numeric::x87::ArcTan2(q, 1);
}

// Lines of work, twelve operands each, from the batch.
void MeasureLines(const Operands& o) {
  constexpr std::size_t kLines = kBatch / 12;
  std::vector<double> soft_ns, hard_ns;
  for (int round = 0; round < kRounds; ++round) {
    auto t0 = Clock::now();
    std::uint64_t acc = 0;
    soft::Flags flags;
    for (std::size_t i = 0; i < kLines; ++i) acc += SoftLine(&o.a[12 * i], &o.b[12 * i], flags).significand;
    auto t1 = Clock::now();
    long double lacc = 0;
    for (std::size_t i = 0; i < kLines; ++i) lacc += HardLine(&o.la[12 * i], &o.lb[12 * i]);
    auto t2 = Clock::now();
    g_sink = acc + flags.bits;
    g_long_sink = lacc;
    soft_ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / kLines);
    hard_ns.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count() / kLines);
  }
  std::printf("%-12s soft %8.1f ns   x87 %6.1f ns   ratio %6.1f\n", "line", Median(soft_ns),
              Median(hard_ns), Median(soft_ns) / Median(hard_ns));
}

// A short way against the general path it stands in for, both in software,
// alternately on the same operands.
template <class Short, class General>
void MeasureShortWay(const char* name, const Operands& o, Short short_op, General general_op) {
  std::vector<double> short_ns, general_ns;
  for (int round = 0; round < kRounds; ++round) {
    std::uint64_t acc = 0;
    soft::Flags flags;
    auto t0 = Clock::now();
    for (std::size_t i = 0; i < kBatch; ++i) acc += short_op(o.a[i], o.b[i], flags).significand;
    auto t1 = Clock::now();
    for (std::size_t i = 0; i < kBatch; ++i) acc += general_op(o.a[i], o.b[i], flags).significand;
    auto t2 = Clock::now();
    g_sink = acc + flags.bits;
    short_ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / kBatch);
    general_ns.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count() / kBatch);
  }
  std::printf("%-22s short %6.1f ns   general %6.1f ns   gain %5.2fx\n", name, Median(short_ns),
              Median(general_ns), Median(general_ns) / Median(short_ns));
}

void MeasureShortWays(const Operands& o) {
  namespace in = soft::internal;
  MeasureShortWay("add, short way", o, soft::Add,
                  [](soft::Value a, soft::Value b, soft::Flags& f) { return in::AddGeneral(a, b, false, f); });
  MeasureShortWay("mul, short way", o, soft::Mul, in::MulGeneral);
  MeasureShortWay("div, short way", o, soft::Div, in::DivGeneral);
  MeasureShortWay(
      "sqrt, short way", o, [](soft::Value a, soft::Value, soft::Flags& f) { return soft::Sqrt(a, f); },
      [](soft::Value a, soft::Value, soft::Flags& f) { return in::SqrtGeneral(a, f); });
  // The interior of the one rounding, inline, against its out-of-line part,
  // on a's significand over b's as the guard bits, in a normal binade.
  MeasureShortWay(
      "round, inline interior", o,
      [](soft::Value a, soft::Value b, soft::Flags& f) {
        return in::RoundPack(0, a.sign_exponent, a.significand, b.significand, f);
      },
      [](soft::Value a, soft::Value b, soft::Flags& f) {
        return in::RoundPackAtTheEnds(0, a.sign_exponent, a.significand, b.significand, f);
      });
  MeasureShortWay(
      "atan2, first pass", o, soft::Atan2, [](soft::Value a, soft::Value b, soft::Flags& f) {
        return soft::testing::Atan2From(a, b, f, soft::testing::kFirstLimbs, nullptr);
      });
}

}  // namespace

int main() {
  numeric::x87::LoadStartupSettings();
  const Operands o = Make(0x5EED);
  Measure("add", o, soft::Add, [](long double a, long double b) { return a + b; });
  Measure("mul", o, soft::Mul, [](long double a, long double b) { return a * b; });
  Measure("div", o, soft::Div, [](long double a, long double b) { return a / b; });
  Measure("sqrt", o, [](soft::Value a, soft::Value, soft::Flags& f) { return soft::Sqrt(a, f); },
          [](long double a, long double) { return numeric::x87::Sqrt(a); });
  Measure("atan2 (q, 1)", o,
          [](soft::Value a, soft::Value, soft::Flags& f) { return soft::Atan2(a, soft::FromInt64(1), f); },
          [](long double a, long double) { return numeric::x87::ArcTan2(a, 1); });
  Measure("atan2 any", o, soft::Atan2,
          [](long double a, long double b) { return numeric::x87::ArcTan2(a, b); });
  MeasureLines(o);
  MeasureShortWays(o);
  return 0;
}
