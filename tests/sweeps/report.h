// What the sweeps print: texts and values in a readable form, the tallies of
// each sweep, and the line that replays a failing sweep.
#pragma once

#include "numeric/extended.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model.h"
#include "numeric/errors.h"

namespace sweep {

using reference::AtanEvent;
using reference::Bytes;
using reference::Fault;
using reference::HexBytes;

// A text as printed in a report: quoted, with its length; very long texts are
// cut in the middle, control and non-ASCII bytes shown as \xNN.
std::string Show(std::string_view t);

std::string ShowBytesList(const std::vector<Bytes>& v);

// The raw 80-bit pattern of an extended number.
std::string Hex80(const numeric::Extended& x);

std::string ShowAtan(const AtanEvent& e);

// A command's result: the angle and its text, or the fault and its message;
// then the coordinates stored before it ended.
std::string ShowResult(Fault fault, const std::string& message, const Bytes& angle,
                       const std::string& text, const std::vector<Bytes>& coordinates);

// The arctangent tally of one sweep.
struct AtanTally {
  std::uint64_t evaluated = 0;       // arctangents evaluated by the model
  std::uint64_t last_bit = 0;        // FPATAN's 64-bit value differs from MPFR's
  std::uint64_t beyond_one_ulp = 0;  // ... by more than one unit in the last place
  std::uint64_t store_moved = 0;     // ... and the six-byte store of it differs
  void Add(const std::vector<AtanEvent>& events);
  void Print(const char* label, std::uint64_t cases, double seconds) const;
};

// Only the first few arctangent differences are printed in full.
constexpr std::uint64_t kAtanPrintLimit = 10;


// What the cases of a command region came to, so that a region shows it
// reaches what it is meant to reach.
struct Outcomes {
  std::uint64_t zero = 0, fixed = 0, scientific = 0, convert = 0, long_message = 0, overflow = 0,
                invalid = 0, zero_divide = 0;
  void Add(const reference::Command& m);
  void Print(const char* label) const;
};

double Seconds(std::chrono::steady_clock::time_point start);

// With DIEDRE_SWEEP_RESULTS naming a file, every case's result as the core
// computed it goes there, one line a case ("label case result"), so that two
// builds (the x87 and the software engine) can be compared case by case on
// the same seed. Without it, nothing is written.
void RecordResult(const char* label, std::uint64_t i, const std::string& result);

// The command line that runs the failing sweep again with the same cases.
std::string Replay();

// Runs `f` and returns which of the core's error classes it raised, with the
// message.
template <class F>
Fault Catch(F&& f, std::string& message) {
  try {
    f();
    return Fault::kNone;
  } catch (const numeric::EConvertError& e) {
    message = e.Message();
    return Fault::kConvert;
  } catch (const numeric::EOverflow& e) {
    message = e.Message();
    return Fault::kOverflow;
  } catch (const numeric::EInvalidOp& e) {
    message = e.Message();
    return Fault::kInvalidOp;
  } catch (const numeric::EZeroDivide& e) {
    message = e.Message();
    return Fault::kZeroDivide;
  }
}

}  // namespace sweep
