// Nanoseconds per operation of the software extended unit beside the x87,
// each batch of operands run on one then on the other, alternately, so that
// both see the same machine state. The x87 side is long double arithmetic as
// the core writes it (and FPATAN through numeric/fpu.h). Prints the median
// of the rounds. Not a test: run bench/soft_engine/run.sh.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "numeric/engine_soft.h"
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
    o.la.push_back(soft::ToLongDouble(a));
    o.lb.push_back(soft::ToLongDouble(b));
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
  std::printf("%-6s soft %8.1f ns   x87 %6.1f ns   ratio %6.1f\n", name, Median(soft_ns),
              Median(hard_ns), Median(soft_ns) / Median(hard_ns));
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
  Measure("atan2", o, soft::Atan2,
          [](long double a, long double b) { return numeric::x87::ArcTan2(a, b); });
  return 0;
}
