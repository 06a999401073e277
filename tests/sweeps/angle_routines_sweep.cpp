// The angle routines on six-byte values against the model: CosToDeg and
// ArcCosRaw over cosines, RadToDeg, and the vector routines at every scale.
// Nothing is tolerated: on both engines the stored arctangent is that of the
// correctly rounded one, the model's.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "diedre/geometry.h"
#include "generators.h"
#include "model.h"
#include "numeric/extended.h"
#include "numeric/real6.h"
#include "report.h"
#include "sweep_config.h"

namespace sweep {
namespace {

using reference::AtanSource;

// The silent flags the routines leave in the x87 unit; the software engine's
// routines each compute in a unit of their own.
void ClearUnitFlags() {
#if DIEDRE_EXTENDED_ENGINE_X87
  // The exception flags are sticky, so without this those raised by one call would still be set
  // when the next one runs.
  numeric::x87::ClearFlags();
#endif
}

// Compares one routine's core result with the model's.
template <class Core, class Model>
bool CompareRoutine(const char* label, std::uint64_t i, const std::string& input, Core&& core_fn,
                    Model&& model_fn, AtanTally& tally) {
  // Filled through the pointer given to the model on the next line. It is new for each call, so
  // the tally receives the arctangents of this routine and this case alone.
  std::vector<AtanEvent> events;
  reference::Geometry model_cr(AtanSource::kCorrectlyRounded, &events);
  const reference::Geometry::Result model = model_fn(model_cr);
  Bytes core{};
  std::string message;
  // If core_fn throws, the assignment never happens and core keeps its zero bytes. That is why the
  // record below holds the fault's name in that case, not the bytes.
  const Fault fault = Catch([&] { core = core_fn(); }, message);
  // Read straight after the core call, before the clean-up and the formatting of results, so that
  // it tells the state the routine itself left.
  const bool settings = numeric::AtStartupSettings();
  ClearUnitFlags();
  RecordResult(label, i, fault == Fault::kNone ? HexBytes(core) : reference::FaultName(fault));
  tally.Add(events);
  // The kind of fault must match first; then only the part that has a meaning is compared. With no
  // fault that is the six bytes; when both sides overflow, for instance, the bytes are ignored and
  // the core's message must be the expected one.
  auto same = [&](const reference::Geometry::Result& m) {
    return fault == m.fault && (fault != Fault::kNone || core == m.bytes) &&
           (fault == Fault::kNone || message == reference::FaultMessage(fault));
  };
  // A right result is not enough: a routine that returns the model's bytes but leaves the unit's
  // settings changed fails too.
  if (same(model) && settings) return true;
  // ADD_FAILURE records the failure without leaving the function, so the settings are still
  // restored below and the caller gets its false.
  ADD_FAILURE() << label << ", case " << i << ", seed DIEDRE_SWEEP_SEED=0x" << std::hex
                << sweep::Settings().seed << std::dec << "\n  in    " << input << "\n  core  "
                << reference::FaultName(fault) << " " << Show(message) << " [" << HexBytes(core)
                << "]\n  model " << reference::FaultName(model.fault) << " ["
                << HexBytes(model.bytes) << "]"
                << (settings ? "" : "\n  the unit is not at its start-up settings after it")
                << "\n  replay: " << Replay();
  // Changed settings would otherwise carry over into the tests that follow in this process.
  numeric::LoadStartupSettings();
  return false;
}

TEST(AngleRoutinesSweep, CosToDegAgreesWithModel) {
  const sweep::Config& cfg = sweep::Settings();
  Rng rng(sweep::SubSeed(cfg.seed, "cos_to_deg"));
  AtanTally tally;
  const auto start = std::chrono::steady_clock::now();
  // A quarter of the configured count, but at least one: 1000 gives 250, while 3 / 4 is 0 and is
  // raised to 1.
  const std::uint64_t cases = std::max<std::uint64_t>(1, cfg.cases / 4);
  for (std::uint64_t i = 0; i < cases; ++i) {
    const Bytes x = CosinePattern(rng);
    const numeric::Real6 xr = numeric::Real6::FromBytes(x);
    const std::string input = "[" + HexBytes(x) + "]";
    if (!CompareRoutine(
            "cos_to_deg", i, input, [&] { return diedre::CosToDeg(xr).bytes(); },
            [&](reference::Geometry& g) { return g.CosToDeg(x); }, tally)) {
      break;
    }
    // ArcCosRaw on its own, so that a difference is seen before RadToDeg.
    if (!CompareRoutine(
            "arc_cos_raw", i, input, [&] { return diedre::ArcCosRaw(xr).bytes(); },
            [&](reference::Geometry& g) { return g.ArcCosRaw(x); }, tally)) {
      break;
    }
  }
  tally.Print("cos_to_deg and arc_cos_raw", cases, Seconds(start));
}

TEST(AngleRoutinesSweep, RadToDegAgreesWithModel) {
  const sweep::Config& cfg = sweep::Settings();
  Rng rng(sweep::SubSeed(cfg.seed, "rad_to_deg"));
  AtanTally tally;
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t cases = std::max<std::uint64_t>(1, cfg.cases / 4);
  for (std::uint64_t i = 0; i < cases; ++i) {
    // Mostly angles in radians; now and then the top of the range, where
    // r x 180 / pi overflows the store.
    Bytes x = RandomReal6(rng);
    // Byte 0 is the biased exponent, where e stands for magnitudes in [2^(e-129), 2^(e-128)). So
    // 110 starts at 2^-19 and 131 covers [4, 8), which takes in both pi and 2 pi. The other draws
    // keep the exponent RandomReal6 gave.
    if (!rng.Chance(1, 8)) x[0] = static_cast<std::uint8_t>(rng.Between(110, 131));
    const numeric::Real6 xr = numeric::Real6::FromBytes(x);
    if (!CompareRoutine(
            "rad_to_deg", i, "[" + HexBytes(x) + "]", [&] { return diedre::RadToDeg(xr).bytes(); },
            [&](reference::Geometry& g) { return g.RadToDeg(x); }, tally)) {
      break;
    }
  }
  tally.Print("rad_to_deg", cases, Seconds(start));
}

TEST(AngleRoutinesSweep, VectorRoutinesAgreeWithModel) {
  const sweep::Config& cfg = sweep::Settings();
  Rng rng(sweep::SubSeed(cfg.seed, "vectors"));
  AtanTally tally;
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t cases = std::max<std::uint64_t>(1, cfg.cases / 4);
  for (std::uint64_t i = 0; i < cases; ++i) {
    const std::uint64_t pick = rng.Below(4);
    // Picks 0 and 1 take the low and the high end of the scales; picks 2 and 3, half of the draws,
    // stay at 120 to 140. Both vectors share the scale, so neither is negligible merely because of
    // a different one.
    const int scale = pick == 0   ? static_cast<int>(rng.Between(1, 70))
                      : pick == 1 ? static_cast<int>(rng.Between(180, 255))
                                  : static_cast<int>(rng.Between(120, 140));
    reference::Vector mu, mv;
    RandomVector(rng, scale, mu);
    RandomVector(rng, scale, mv);
    if (rng.Chance(1, 20)) mu = {};  // a zero u: v is not looked at
    // Coming after the zeroing, this can also copy a zero u, which gives the case where both
    // vectors are zero.
    if (rng.Chance(1, 10)) mv = mu;  // a vector with itself
    // Converted only after the two special cases above, so that the core and the model work on the
    // same bytes.
    const diedre::TVector u{numeric::Real6::FromBytes(mu.x), numeric::Real6::FromBytes(mu.y),
                            numeric::Real6::FromBytes(mu.z)};
    const diedre::TVector vv{numeric::Real6::FromBytes(mv.x), numeric::Real6::FromBytes(mv.y),
                             numeric::Real6::FromBytes(mv.z)};
    const std::string input = "u = ([" + HexBytes(mu.x) + "], [" + HexBytes(mu.y) + "], [" +
                              HexBytes(mu.z) + "]), v = ([" + HexBytes(mv.x) + "], [" +
                              HexBytes(mv.y) + "], [" + HexBytes(mv.z) + "])";
    // The && stops at the first routine that differs: a wrong norm or dot product is reported by
    // itself, and the angle is then not run.
    const bool ok = CompareRoutine(
                        "vec_norm", i, input, [&] { return diedre::VecNorm(u).bytes(); },
                        [&](reference::Geometry& g) { return g.VecNorm(mu); }, tally) &&
                    CompareRoutine(
                        "vec_dot", i, input, [&] { return diedre::VecDot(u, vv).bytes(); },
                        [&](reference::Geometry& g) { return g.VecDot(mu, mv); }, tally) &&
                    CompareRoutine(
                        "vec_angle", i, input, [&] { return diedre::VecAngle(u, vv).bytes(); },
                        [&](reference::Geometry& g) { return g.VecAngle(mu, mv); }, tally);
    if (!ok) break;
    // The cross product, all three components; w is the same record as u.
    reference::Vector mw{};
    // CompareRoutine handles a single six-byte result, so the cross product, with three, is
    // compared by hand. No event list is passed, and nothing from here enters the tally.
    reference::Geometry g(AtanSource::kCorrectlyRounded);
    const Fault model_fault = g.VecCross(mu, mv, mw);
    // Using w as both input and output checks that no component is stored before the others have
    // read their operands. With u = (1, 2, 3) and v = (4, 5, 6) the product is (-3, 6, -3); had x
    // been stored first, y would come out as 3 x 4 - (-3) x 6 = 30.
    diedre::TVector w = u;
    std::string message;
    const Fault core_fault = Catch([&] { diedre::VecCross(w, vv, w); }, message);
    ClearUnitFlags();
    // On an error the output keeps its previous contents.
    const reference::Vector expected = model_fault == Fault::kNone ? mw : mu;
    const bool same = core_fault == model_fault && w.x.bytes() == expected.x &&
                      w.y.bytes() == expected.y && w.z.bytes() == expected.z;
    if (!same) {
      ADD_FAILURE() << "vec_cross, case " << i << ", seed DIEDRE_SWEEP_SEED=0x" << std::hex
                    << cfg.seed << std::dec << "\n  in    " << input << "\n  core  "
                    << reference::FaultName(core_fault) << " ([" << HexBytes(w.x.bytes()) << "], ["
                    << HexBytes(w.y.bytes()) << "], [" << HexBytes(w.z.bytes()) << "])\n  model "
                    << reference::FaultName(model_fault) << " ([" << HexBytes(mw.x) << "], ["
                    << HexBytes(mw.y) << "], [" << HexBytes(mw.z) << "])"
                    << "\n  replay: " << Replay();
      break;
    }
  }
  tally.Print("vectors", cases, Seconds(start));
}

}  // namespace
}  // namespace sweep
