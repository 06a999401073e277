// The six-byte store (FromExtended) over extended numbers around both ends
// of the six-byte range and around the 41st bit, against the model.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "generators.h"
#include "model.h"
#include "numeric/extended.h"
#include "numeric/real6.h"
#include "report.h"
#include "sweep_config.h"

namespace sweep {
namespace {

// Draws raw significand and sign-exponent pairs, stores each as six bytes and holds the fault and
// bytes against the model's answer for the same pair. It also checks that the unit keeps its
// start-up settings, and stops at the first mismatch.
numeric::Extended FromBits(std::uint64_t significand, std::uint16_t sign_exponent) {
  // Through volatiles: the store below runs at run time.
  volatile std::uint64_t m = significand;
  volatile std::uint16_t se = sign_exponent;
  return numeric::Extended::FromBits({m, se});
}

TEST(FromExtendedSweep, BoundaryPatternsAgreeWithModel) {
  const sweep::Config& cfg = sweep::Settings();
  Rng rng(sweep::SubSeed(cfg.seed, "from_extended"));
  const auto start = std::chrono::steady_clock::now();
  for (std::uint64_t i = 0; i < cfg.cases; ++i) {
    std::uint64_t m;
    std::uint16_t se;
    // Normally the top 40 bits of m are those a six-byte value can hold, bit 23 decides the
    // rounding, and bits 22 to 0 tell an exact tie from more than half.
    BoundaryPattern(rng, m, se);
    const numeric::Extended x = FromBits(m, se);
    // The model gets the raw pair, not x, so it does not depend on the extended type under test.
    const reference::Stored model = reference::StoreExtendedBits(m, se);
    Bytes core{};
    std::string message;
    const Fault fault = Catch([&] { core = numeric::FromExtended(x).bytes(); }, message);
    const bool settings = numeric::AtStartupSettings();
    // Bytes count only without a fault, since a store that throws leaves core all zero.
    if (fault != model.fault || (fault == Fault::kNone && core != model.bytes) || !settings) {
      ADD_FAILURE() << "FromExtended, case " << i << ", seed DIEDRE_SWEEP_SEED=0x" << std::hex
                    << cfg.seed << std::dec << "\n  in    " << reference::HexExtended(m, se) << " ("
                    << Hex80(x) << ")\n  core  " << reference::FaultName(fault) << " ["
                    << HexBytes(core) << "]\n  model " << reference::FaultName(model.fault) << " ["
                    << HexBytes(model.bytes) << "]"
                    << (settings ? "" : "\n  the unit is not at its start-up settings after it")
                    << "\n  replay: " << Replay();
      // Restored so that later tests in this process do not inherit the altered settings.
      numeric::LoadStartupSettings();
      break;
    }
  }
  std::printf("[from_extended] %llu cases in %.2f s\n", static_cast<unsigned long long>(cfg.cases),
              Seconds(start));
}

}  // namespace
}  // namespace sweep
