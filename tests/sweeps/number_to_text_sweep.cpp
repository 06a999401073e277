// Number to text over six-byte values against the model, with the 18 digits
// it starts from.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "generators.h"
#include "model.h"
#include "numeric/number_to_text.h"
#include "numeric/real6.h"
#include "report.h"
#include "sweep_config.h"

namespace sweep {
namespace {

TEST(NumberToTextSweep, RandomValuesAgreeWithModel) {
  const sweep::Config& cfg = sweep::Settings();
  Rng rng(sweep::SubSeed(cfg.seed, "number_to_text"));
  const auto start = std::chrono::steady_clock::now();
  for (std::uint64_t i = 0; i < cfg.cases; ++i) {
    // The value is drawn before the separator from the same generator, so changing the order or
    // number of draws changes the cases that a given seed produces.
    const Bytes b = NumberPattern(rng);
    const char sep = RandomSeparator(rng);
    const numeric::Real6 v = numeric::Real6::FromBytes(b);
    const std::string core = numeric::NumberToText(v, sep);
    char buffer[numeric::kMaxNumberText];
    // The buffer form returns its length, and the text is rebuilt from that length below, so the
    // comparison does not rely on a terminator.
    const std::size_t len = numeric::NumberToText(v, sep, buffer);
    const std::string model = reference::NumberToText(b, sep);
    // The 18 digits before the 15-digit step, so that a fault there shows
    // even where the 15-digit rounding hides it.
    std::string digits_note;
    // The model's 18 digits are not defined for zero, so zero is compared by its final text alone.
    if (!v.is_zero()) {
      const numeric::Digits18 cd = numeric::ToDigits18(v);
      const reference::Digits md = reference::EighteenDigits(b);
      if (std::to_string(cd.digits) != md.digits || cd.exponent != md.exponent) {
        digits_note = "\n  18 digits: core " + std::to_string(cd.digits) + " E" +
                      std::to_string(cd.exponent) + ", model " + md.digits + " E" +
                      std::to_string(md.exponent);
      }
    }
    // A case fails on any of three grounds: the core's text differs from the model's, its two
    // forms disagree with each other, or the 18 digits or their exponent differ even though the
    // final texts match.
    if (core != model || std::string(buffer, len) != core || !digits_note.empty()) {
      ADD_FAILURE() << "NumberToText, case " << i << ", seed DIEDRE_SWEEP_SEED=0x" << std::hex
                    << cfg.seed << std::dec << ", separator '" << sep << "'\n  value ["
                    << HexBytes(b) << "]\n  core  " << Show(core) << " (buffer "
                    << Show(std::string(buffer, len)) << ")\n  model " << Show(model) << digits_note
                    << "\n  replay: " << Replay();
      // The first failure ends the sweep, so one fault does not flood the log with similar cases.
      break;
    }
  }
  std::printf("[number_to_text] %llu cases in %.2f s\n", static_cast<unsigned long long>(cfg.cases),
              Seconds(start));
}

}  // namespace
}  // namespace sweep
