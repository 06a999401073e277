// The sweep's run settings: the seed and the number of cases, both printed
// and both overridable from the environment, so that any failure can be
// replayed exactly.
//
//   DIEDRE_SWEEP_SEED   the seed (decimal or 0x hex); "random" draws one from
//                       the clock. Default: a fixed seed, so that CI runs are
//                       reproducible.
//   DIEDRE_SWEEP_CASES  the number of command cases, spread over the regions;
//                       each direct sweep runs the same number of cases.
#pragma once

#include <cstdint>
#include <random>

namespace sweep {

struct Config {
  std::uint64_t seed;
  std::uint64_t cases;
};

// Read once by main(), before any test runs.
const Config& Settings();
void LoadSettings();

// A small deterministic generator: the same seed gives the same cases with
// every compiler and standard library (no std distributions).
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : engine_(seed) {}
  std::uint64_t Next() { return engine_(); }
  // Uniform in [0, n), n > 0.
  std::uint64_t Below(std::uint64_t n) { return Next() % n; }
  // Uniform in [lo, hi].
  long long Between(long long lo, long long hi) {
    return lo + static_cast<long long>(Below(static_cast<std::uint64_t>(hi - lo) + 1));
  }
  // True with probability num/den.
  bool Chance(std::uint64_t num, std::uint64_t den) { return Below(den) < num; }

 private:
  std::mt19937_64 engine_;
};

// A seed for one part of the sweep, derived from the run's seed and a label.
std::uint64_t SubSeed(std::uint64_t seed, const char* label);

// The start-up settings, then the run's settings, then every test: what
// each sweep program's main() runs.
int RunSweeps(int argc, char** argv);

}  // namespace sweep
