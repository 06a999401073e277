// ToExtended over six-byte values, zero exponents with any other bytes too,
// against the model.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "generators.h"
#include "model.h"
#include "numeric/real6.h"
#include "report.h"
#include "sweep_config.h"

namespace sweep {
namespace {

TEST(ToExtendedSweep, RandomValuesAgreeWithModel) {
  const sweep::Config& cfg = sweep::Settings();
  Rng rng(sweep::SubSeed(cfg.seed, "to_extended"));
  for (std::uint64_t i = 0; i < cfg.cases; ++i) {
    Bytes b = NumberPattern(rng);
    if (rng.Chance(1, 20)) b[0] = 0;
    const numeric::extended::Bits core = numeric::ToExtended(numeric::Real6::FromBytes(b)).Bits();
    const std::uint64_t cm = core.significand;
    const std::uint16_t cse = core.sign_exponent;
    std::uint64_t mm = 0;
    std::uint16_t mse = 0;
    reference::ExtendedOf(b, mm, mse);
    if (cm != mm || cse != mse) {
      ADD_FAILURE() << "ToExtended, case " << i << ", seed DIEDRE_SWEEP_SEED=0x" << std::hex
                    << cfg.seed << std::dec << "\n  value [" << HexBytes(b) << "]\n  core  "
                    << reference::HexExtended(cm, cse) << "\n  model "
                    << reference::HexExtended(mm, mse) << "\n  replay: " << Replay();
      break;
    }
  }
}

}  // namespace
}  // namespace sweep
