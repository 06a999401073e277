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
#include "numeric/fpu.h"
#include "numeric/real6.h"
#include "report.h"
#include "sweep_config.h"

namespace sweep {
namespace {

long double FromBits(std::uint64_t significand, std::uint16_t sign_exponent) {
  long double x = 0.0L;
  std::memcpy(&x, &significand, sizeof significand);
  std::memcpy(reinterpret_cast<unsigned char*>(&x) + 8, &sign_exponent, sizeof sign_exponent);
  // Read back through a volatile: the store below runs at run time.
  volatile long double v = x;
  return v;
}

TEST(FromExtendedSweep, BoundaryPatternsAgreeWithModel) {
  const sweep::Config& cfg = sweep::Settings();
  Rng rng(sweep::SubSeed(cfg.seed, "from_extended"));
  const auto start = std::chrono::steady_clock::now();
  for (std::uint64_t i = 0; i < cfg.cases; ++i) {
    std::uint64_t m;
    std::uint16_t se;
    BoundaryPattern(rng, m, se);
    const long double x = FromBits(m, se);
    const reference::Stored model = reference::StoreExtendedBits(m, se);
    Bytes core{};
    std::string message;
    const Fault fault = Catch([&] { core = numeric::FromExtended(x).bytes(); }, message);
    const bool settings = numeric::fpu::AtStartupSettings();
    if (fault != model.fault || (fault == Fault::kNone && core != model.bytes) || !settings) {
      ADD_FAILURE() << "FromExtended, case " << i << ", seed DIEDRE_SWEEP_SEED=0x" << std::hex
                    << cfg.seed << std::dec << "\n  in    " << reference::HexExtended(m, se) << " ("
                    << Hex80(x) << ")\n  core  " << reference::FaultName(fault) << " ["
                    << HexBytes(core) << "]\n  model " << reference::FaultName(model.fault) << " ["
                    << HexBytes(model.bytes) << "]"
                    << (settings ? "" : "\n  the unit is not at its start-up settings after it")
                    << "\n  replay: " << Replay();
      numeric::fpu::LoadStartupSettings();
      break;
    }
  }
  std::printf("[from_extended] %llu cases in %.2f s\n", static_cast<unsigned long long>(cfg.cases),
              Seconds(start));
}

}  // namespace
}  // namespace sweep
