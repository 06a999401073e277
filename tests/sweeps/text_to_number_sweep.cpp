// Text to number over random texts against the model: the reason of each
// rejection, the extended value of each accepted text, then the whole
// conversion with the store and its message.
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
#include "numeric/text_to_number.h"
#include "report.h"
#include "sweep_config.h"

namespace sweep {
namespace {

// Maps the core's rejection onto the model's enum so the two can be compared directly. A rejection
// without a case here falls out of the switch as kNone and would count as accepted, so each new
// enumerator needs its own case.
reference::Reason ReasonOf(numeric::Rejection r) {
  switch (r) {
    case numeric::Rejection::kNone:
      return reference::Reason::kNone;
    case numeric::Rejection::kNoDigits:
      return reference::Reason::kNoDigits;
    case numeric::Rejection::kTrailingCharacters:
      return reference::Reason::kTrailing;
    case numeric::Rejection::kOutOfExtendedRange:
      return reference::Reason::kOutOfRange;
    case numeric::Rejection::kInvalidOperation:
      return reference::Reason::kInvalid;
  }
  return reference::Reason::kNone;
}

const char* ReasonName(reference::Reason r) {
  switch (r) {
    case reference::Reason::kNone:
      return "accepted";
    case reference::Reason::kNoDigits:
      return "no digits";
    case reference::Reason::kTrailing:
      return "characters left over";
    case reference::Reason::kOutOfRange:
      return "beyond the extended range";
    case reference::Reason::kInvalid:
      return "invalid operation";
  }
  return "?";
}

TEST(TextToNumberSweep, RandomTextsAgreeWithModel) {
  const sweep::Config& cfg = sweep::Settings();
  // One generator feeds the whole loop, so case i depends on every draw before it. Changing the
  // label, or the order in which separator and text are drawn, changes which texts a given seed
  // produces.
  Rng rng(sweep::SubSeed(cfg.seed, "text_to_number"));
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t accepted = 0;
  for (std::uint64_t i = 0; i < cfg.cases; ++i) {
    const char sep = RandomSeparator(rng);
    const std::string text = RandomText(rng, sep);
    const reference::Parsed model = reference::ParseText(text, sep);
    const numeric::ParsedNumber core = numeric::ParseNumber(text, sep);
    // Empty means agreement so far. The first check that fails fills it and the later ones are
    // skipped, so the report names the earliest stage that differs.
    std::string trouble;
    const reference::Reason core_reason = ReasonOf(core.rejection);
    const std::uint64_t cm = core.value.Bits().significand;
    const std::uint16_t cse = core.value.Bits().sign_exponent;
    // Reasons come first. The value is compared only when both sides accept, so what the core
    // leaves in value for a rejected text is not tested.
    if (core_reason != model.reason) {
      trouble = std::string("ParseNumber: core ") + ReasonName(core_reason) + ", model " +
                ReasonName(model.reason);
    } else if (model.reason == reference::Reason::kNone &&
               (cm != model.significand || cse != model.sign_exponent)) {
      trouble = "ParseNumber value: core " + reference::HexExtended(cm, cse) + ", model " +
                reference::HexExtended(model.significand, model.sign_exponent);
    }
    // Checked for rejected texts too, and before TextToReal6 runs, so that a change left in the
    // settings is not put down to the wrong call.
    if (trouble.empty() && !numeric::AtStartupSettings()) {
      trouble = "the settings in force were not restored by ParseNumber";
    }
    if (trouble.empty()) {
      // The whole conversion and the store: bytes, or the error and message.
      const reference::Converted mc = reference::TextToReal6(text, sep);
      // Zeroed because a conversion that throws never assigns it, yet the failure text below
      // prints it either way.
      Bytes cb{};
      std::string cmessage;
      const Fault cf = Catch([&] { cb = numeric::TextToReal6(text, sep).bytes(); }, cmessage);
      // Fault and message must match on every text, the bytes only when the core stored a number.
      if (cf != mc.fault || cmessage != mc.message || (cf == Fault::kNone && cb != mc.bytes)) {
        trouble = std::string("TextToReal6: core ") + reference::FaultName(cf) + " " +
                  Show(cmessage) + " [" + HexBytes(cb) + "], model " +
                  reference::FaultName(mc.fault) + " " + Show(mc.message) + " [" +
                  HexBytes(mc.bytes) + "]";
      }
      if (cf == Fault::kNone) ++accepted;
    }
    if (!trouble.empty()) {
      ADD_FAILURE() << "TextToNumber, case " << i << ", seed DIEDRE_SWEEP_SEED=0x" << std::hex
                    << cfg.seed << std::dec << ", separator '" << sep << "'\n  text " << Show(text)
                    << "\n  " << trouble << "\n  replay: " << Replay();
      // ADD_FAILURE does not leave the test, so the startup settings are loaded again for whatever
      // runs next in this process, and the loop then stops at the first mismatch.
      numeric::LoadStartupSettings();
      break;
    }
  }
  // The casts match %llu, since std::uint64_t is unsigned long on some platforms.
  std::printf("[text_to_number] %llu cases (%llu stored) in %.2f s\n",
              static_cast<unsigned long long>(cfg.cases), static_cast<unsigned long long>(accepted),
              Seconds(start));
}

}  // namespace
}  // namespace sweep
