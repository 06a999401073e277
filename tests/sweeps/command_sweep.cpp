// The whole command, over labelled regions of input, against the MPFR model
// (model.h).
//
// Each region stops at its first real fault and prints the seed, the case and
// both results in hex, with the line that replays it. Nothing is tolerated:
// the arctangent is correctly rounded on both engines, or on the x87 stores
// as if it were, so the core agrees with the model on MPFR's arctangent. The
// tally still counts where the unit's FPATAN itself would have moved a store.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "diedre/command.h"
#include "generators.h"
#include "model.h"
#include "numeric/errors.h"
#include "numeric/extended.h"
#include "numeric/number_to_text.h"
#include "numeric/real6.h"
#include "numeric/text_to_number.h"
#include "report.h"
#include "sweep_config.h"

namespace sweep {
namespace {


std::uint64_t Share(std::uint64_t total, std::uint64_t weight, std::uint64_t weights) {
  return std::max<std::uint64_t>(1, total * weight / weights);
}

// ---------------------------------------------------------------------------
// The core's side

struct CoreCommand {
  Fault fault = Fault::kNone;
  std::string message;
  Bytes angle{};
  std::string text;
  std::vector<Bytes> coordinates;
  std::string problems;  // inconsistencies inside the core itself
};

CoreCommand RunCore(const diedre::CoordinateTexts& texts, char separator) {
  CoreCommand c;
  c.fault = Catch(
      [&] {
        const numeric::Real6 angle = diedre::ComputeAngle(texts, separator);
        c.angle = angle.bytes();
        c.text = numeric::NumberToText(angle, separator);
      },
      c.message);
  if (!numeric::AtStartupSettings()) {
    c.problems += "the extended unit is not at its start-up settings after the command; ";
    numeric::LoadStartupSettings();
  }
  std::string text2, message2;
  const Fault f2 = Catch([&] { text2 = diedre::ComputeAngleText(texts, separator); }, message2);
  if (f2 != c.fault || message2 != c.message || text2 != c.text) {
    c.problems += "ComputeAngleText gives " + Show(f2 == Fault::kNone ? text2 : message2) +
                  " where ComputeAngle gives " +
                  Show(c.fault == Fault::kNone ? c.text : c.message) + "; ";
  }
  for (std::string_view t : texts) {
    try {
      c.coordinates.push_back(numeric::TextToReal6(t, separator).bytes());
    } catch (const numeric::EError&) {
      break;
    }
  }
  return c;
}

bool Same(const CoreCommand& core, const reference::Command& model) {
  if (core.fault != model.fault || core.message != model.message) return false;
  if (core.coordinates != model.coordinates) return false;
  if (core.fault == Fault::kNone) return core.angle == model.angle && core.text == model.text;
  return true;
}

// ---------------------------------------------------------------------------
// The command sweep

class CommandSweep : public ::testing::TestWithParam<Region> {};

TEST_P(CommandSweep, AgreesWithModel) {
  const Region& region = GetParam();
  const sweep::Config& cfg = sweep::Settings();
  const std::uint64_t cases = Share(cfg.cases, region.weight, RegionWeights());
  Rng rng(sweep::SubSeed(cfg.seed, region.name));
  AtanTally tally;
  Outcomes outcomes;
  const auto start = std::chrono::steady_clock::now();
  for (std::uint64_t i = 0; i < cases; ++i) {
    const Case c = region.make(rng);
    diedre::CoordinateTexts texts;
    for (std::size_t k = 0; k < 12; ++k) texts[k] = c.texts[k];
    const reference::Command model = reference::RunCommand(texts, c.separator);
    const CoreCommand core = RunCore(texts, c.separator);
    RecordResult(region.name, i,
                 core.fault == Fault::kNone ? HexBytes(core.angle) : reference::FaultName(core.fault));
    tally.Add(model.atans);
    outcomes.Add(model);
    const bool agrees = Same(core, model) && core.problems.empty();
    if (!agrees) {
      std::string list;
      for (std::size_t k = 0; k < 12; ++k) {
        static constexpr const char* kNames[12] = {"xa", "ya", "za", "xb", "yb", "zb",
                                                   "xc", "yc", "zc", "xs", "ys", "zs"};
        list += std::string("\n    ") + kNames[k] + " " + Show(c.texts[k]);
      }
      ADD_FAILURE() << "region " << region.name << ", case " << i << " of " << cases
                    << ", seed DIEDRE_SWEEP_SEED=0x" << std::hex << cfg.seed << std::dec
                    << " DIEDRE_SWEEP_CASES=" << cfg.cases << ", separator '" << c.separator << "'"
                    << list << "\n  core:  "
                    << ShowResult(core.fault, core.message, core.angle, core.text, core.coordinates)
                    << (core.problems.empty() ? "" : "\n  core problems: " + core.problems)
                    << "\n  model: "
                    << ShowResult(model.fault, model.message, model.angle, model.text,
                                  model.coordinates)
                    << "\n  replay: " << Replay();
      break;  // the first real fault ends the sweep
    }
  }
  tally.Print(region.name, cases, Seconds(start));
  outcomes.Print(region.name);
}

struct RegionName {
  std::string operator()(const ::testing::TestParamInfo<Region>& row) const {
    return row.param.name;
  }
};

INSTANTIATE_TEST_SUITE_P(Regions, CommandSweep,
                         ::testing::ValuesIn(Regions().begin(), Regions().end()), RegionName());

}  // namespace
}  // namespace sweep
