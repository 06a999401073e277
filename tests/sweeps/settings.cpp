// The sweeps' run settings and their start (sweep_config.h).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "numeric/extended.h"
#include "sweep_config.h"

namespace sweep {
namespace {

constexpr std::uint64_t kDefaultSeed = 0x5EED0D1EDE2026ULL;

// Case counts. The default command sweep is 100,000 cases, and each direct
// sweep as many again (the angle routines a quarter of that). Measured on one
// core: about 5 s in the RelWithDebInfo build and about 40 s in the Debug
// build under AddressSanitizer and UndefinedBehaviorSanitizer, which stays
// well inside two minutes, so sanitizer builds keep the same default. A
// build may set another default (DIEDRE_SWEEP_DEFAULT_CASES: the fast path's
// sweep under Wine); DIEDRE_SWEEP_CASES sets another size for a run.
#ifdef DIEDRE_SWEEP_DEFAULT_CASES
constexpr std::uint64_t kDefaultCases = DIEDRE_SWEEP_DEFAULT_CASES;
#else
constexpr std::uint64_t kDefaultCases = 100'000;
#endif

Config g_config{kDefaultSeed, kDefaultCases};

}  // namespace

const Config& Settings() { return g_config; }

void LoadSettings() {
  if (const char* s = std::getenv("DIEDRE_SWEEP_SEED"); s != nullptr && *s != '\0') {
    if (std::strcmp(s, "random") == 0) {
      g_config.seed =
          static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    } else {
      g_config.seed = std::strtoull(s, nullptr, 0);
    }
  }
  if (const char* s = std::getenv("DIEDRE_SWEEP_CASES"); s != nullptr && *s != '\0') {
    g_config.cases = std::strtoull(s, nullptr, 0);
  }
  std::printf("sweep seed: DIEDRE_SWEEP_SEED=0x%llX  cases: DIEDRE_SWEEP_CASES=%llu\n",
              static_cast<unsigned long long>(g_config.seed),
              static_cast<unsigned long long>(g_config.cases));
}

std::uint64_t SubSeed(std::uint64_t seed, const char* label) {
  // FNV-1a over the label, mixed into the seed with splitmix64.
  std::uint64_t h = 0xCBF29CE484222325ULL;
  for (const char* p = label; *p != '\0'; ++p) {
    h ^= static_cast<unsigned char>(*p);
    h *= 0x100000001B3ULL;
  }
  std::uint64_t z = seed + h + 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

int RunSweeps(int argc, char** argv) {
  // The settings the program puts in force at start-up.
  numeric::LoadStartupSettings();
  ::testing::InitGoogleTest(&argc, argv);
  LoadSettings();
  return RUN_ALL_TESTS();
}

}  // namespace sweep
