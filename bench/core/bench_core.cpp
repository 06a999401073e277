// The angle command and its two text conversions, each beside what a program
// written with plain double and the C library would do on the same inputs.
//
//   Command/exact          diedre::ComputeAngleText on twelve texts
//   Command/double         12 x strtod, the same differences, cross products,
//                          dot product and norms in double, acos, "%.15g"
//   TextToNumber/exact     numeric::TextToNumber on one coordinate text
//   TextToNumber/strtold   strtold on the same text
//   NumberToText/exact     numeric::NumberToText (caller's buffer) on one Real6
//   NumberToText/snprintf  snprintf("%.15Lg") on ToExtended of the same Real6
//   Command/plain          diedre::plain::ComputeAngle, the procedure alone,
//                          then the text: what the fast path saves
//   ClearFlags             clearing the flags (fnclex) alone
//
// Every benchmark walks through the same pool of inputs, one input per
// iteration, so the times are per command or per conversion. bench/core/run.sh
// runs them with repetitions and prints the ratios.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "bench/core/cases.h"
#include "diedre/command.h"
#include "numeric/extended.h"
#include "numeric/number_to_text.h"
#include "numeric/real6.h"
#include "numeric/text_to_number.h"

namespace {

using bench_core::Case;

constexpr std::size_t kCommandCases = 1024;
constexpr std::uint64_t kSeed = 0x5EED'D1ED'2E00'0001ULL;

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = bench_core::CommandCases(kCommandCases, kSeed);
  return cases;
}

const std::vector<diedre::CoordinateTexts>& CaseViews() {
  static const std::vector<diedre::CoordinateTexts> views = [] {
    std::vector<diedre::CoordinateTexts> v;
    for (const Case& c : Cases()) v.push_back(c.views());
    return v;
  }();
  return views;
}

const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = bench_core::AllTexts(Cases());
  return texts;
}

// The values the command writes: the angles of the cases.
const std::vector<numeric::Real6>& Angles() {
  static const std::vector<numeric::Real6> angles = [] {
    std::vector<numeric::Real6> a;
    for (const diedre::CoordinateTexts& t : CaseViews()) a.push_back(diedre::ComputeAngle(t, '.'));
    return a;
  }();
  return angles;
}

// Values over the whole six-byte range: every exponent and random fractions.
const std::vector<numeric::Real6>& WideValues() {
  static const std::vector<numeric::Real6> values = [] {
    std::vector<numeric::Real6> v;
    std::uint64_t state = kSeed ^ 0xABCDEFULL;
    while (v.size() < 4096) {
      const std::uint64_t r = bench_core::NextRandom(state);
      const auto e = static_cast<std::uint8_t>(1 + r % 255);
      v.push_back(numeric::Real6::FromFields((r >> 8) & 1U, e, (r >> 9) & numeric::Real6::kFractionMask));
    }
    return v;
  }();
  return values;
}

// ---------------------------------------------------------------- command

// The same command with double: the same formulas in the same order, acos for
// the angle, "%.15g" for the text. strtod needs the NUL that follows each
// case's text in its std::string.
double StrToDouble(std::string_view text) {
  char* end = nullptr;
  const double v = std::strtod(text.data(), &end);
  benchmark::DoNotOptimize(end);
  return v;
}

struct V3 {
  double x, y, z;
};
V3 Cross(const V3& u, const V3& v) {
  return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}
double Dot(const V3& u, const V3& v) { return u.x * v.x + u.y * v.y + u.z * v.z; }
double Norm(const V3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

std::string DoubleAngleText(const diedre::CoordinateTexts& texts) {
  double c[diedre::kCoordinateCount];
  for (std::size_t i = 0; i < diedre::kCoordinateCount; ++i) c[i] = StrToDouble(texts[i]);
  const V3 sa{c[diedre::kXa] - c[diedre::kXs], c[diedre::kYa] - c[diedre::kYs], c[diedre::kZa] - c[diedre::kZs]};
  const V3 sb{c[diedre::kXb] - c[diedre::kXs], c[diedre::kYb] - c[diedre::kYs], c[diedre::kZb] - c[diedre::kZs]};
  const V3 sc{c[diedre::kXc] - c[diedre::kXs], c[diedre::kYc] - c[diedre::kYs], c[diedre::kZc] - c[diedre::kZs]};
  const V3 n1 = Cross(sb, sa);
  const V3 n2 = Cross(sc, sb);
  double angle = 0.0;
  const double nu = Norm(n1);
  const double nv = Norm(n2);
  if (nu != 0.0 && nv != 0.0) {
    const double cosine = Dot(n1, n2) / (nv * nu);
    angle = std::acos(cosine) * (180.0 / std::numbers::pi);
  }
  char buffer[32];
  const int len = std::snprintf(buffer, sizeof buffer, "%.15g", angle);
  return std::string(buffer, static_cast<std::size_t>(len));
}

void CommandExact(benchmark::State& state) {
  const auto& cases = CaseViews();
  std::size_t i = 0;
  for (auto _ : state) {
    std::string text = diedre::ComputeAngleText(cases[i], '.');
    benchmark::DoNotOptimize(text.data());
    if (++i == cases.size()) i = 0;
  }
}
BENCHMARK(CommandExact)->Name("Command/exact");

void CommandPlain(benchmark::State& state) {
  const auto& views = CaseViews();
  std::size_t i = 0;
  char buffer[numeric::kMaxNumberText];
  for (auto _ : state) {
    const numeric::Real6 angle = diedre::plain::ComputeAngle(views[i], '.');
    benchmark::DoNotOptimize(numeric::NumberToText(angle, '.', buffer));
    if (++i == views.size()) i = 0;
  }
}
BENCHMARK(CommandPlain)->Name("Command/plain");

void CommandDouble(benchmark::State& state) {
  const auto& cases = CaseViews();
  std::size_t i = 0;
  for (auto _ : state) {
    std::string text = DoubleAngleText(cases[i]);
    benchmark::DoNotOptimize(text.data());
    if (++i == cases.size()) i = 0;
  }
}
BENCHMARK(CommandDouble)->Name("Command/double");

// ---------------------------------------------------------- text to number

void TextToNumberExact(benchmark::State& state) {
  const auto& texts = Texts();
  const std::size_t size = texts.size();
  std::size_t i = 0;
  for (auto _ : state) {
    numeric::Extended v = numeric::TextToNumber(texts[i], '.');
    benchmark::DoNotOptimize(v);
    if (++i == size) i = 0;
  }
}
BENCHMARK(TextToNumberExact)->Name("TextToNumber/exact");

void TextToNumberStrtold(benchmark::State& state) {
  const auto& texts = Texts();
  const std::size_t size = texts.size();
  std::size_t i = 0;
  for (auto _ : state) {
    char* end = nullptr;
    long double v = std::strtold(texts[i].c_str(), &end);
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(end);
    if (++i == size) i = 0;
  }
}
BENCHMARK(TextToNumberStrtold)->Name("TextToNumber/strtold");

// ---------------------------------------------------------- number to text

// The C library's side formats the host's long double, the x87 format on the
// x86 machines these benchmarks run on.
long double AsLongDouble(const numeric::Extended& x) {
  const numeric::extended::Bits b = x.Bits();
  long double v = 0.0L;
  std::memcpy(&v, &b.significand, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(&v) + 8, &b.sign_exponent, 2);
  return v;
}

const std::vector<numeric::Real6>& ValueSet(const benchmark::State& state) {
  return state.range(0) == 0 ? Angles() : WideValues();
}

void NumberToTextExact(benchmark::State& state) {
  const auto& values = ValueSet(state);
  const std::size_t size = values.size();
  std::size_t i = 0;
  char buffer[numeric::kMaxNumberText];
  for (auto _ : state) {
    std::size_t len = numeric::NumberToText(values[i], '.', buffer);
    benchmark::DoNotOptimize(len);
    benchmark::DoNotOptimize(buffer);
    if (++i == size) i = 0;
  }
}
BENCHMARK(NumberToTextExact)->Name("NumberToText/exact")->ArgName("wide")->Arg(0)->Arg(1);

void NumberToTextSnprintf(benchmark::State& state) {
  const auto& values = ValueSet(state);
  const std::size_t size = values.size();
  std::size_t i = 0;
  char buffer[numeric::kMaxNumberText];
  for (auto _ : state) {
    const long double v = AsLongDouble(numeric::ToExtended(values[i]));
    int len = std::snprintf(buffer, sizeof buffer, "%.15Lg", v);
    benchmark::DoNotOptimize(len);
    benchmark::DoNotOptimize(buffer);
    if (++i == size) i = 0;
  }
}
BENCHMARK(NumberToTextSnprintf)->Name("NumberToText/snprintf")->ArgName("wide")->Arg(0)->Arg(1);

// ----------------------------------------------------- the settings' price

// The one costly instruction the command pays for its state: clearing the
// flags (fnclex).
#if DIEDRE_EXTENDED_ENGINE_X87
void ClearFlags(benchmark::State& state) {
  for (auto _ : state) numeric::x87::ClearFlags();
}
BENCHMARK(ClearFlags)->Name("ClearFlags");
#endif

}  // namespace

int main(int argc, char** argv) {
  numeric::LoadStartupSettings();
  // Both sides must have something to measure: the start-up points give the
  // known angle, and the pools are built before the clock starts.
  if (diedre::ComputeAngleText(CaseViews()[0], '.') != "126.788833558909") {
    std::fputs("bench_core: the start-up points no longer give 126.788833558909\n", stderr);
    return 1;
  }
  (void)Texts();
  (void)Angles();
  (void)WideValues();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
