// The fast paths against the procedure they stand in front of, bit for bit:
// the integer conversion of plain decimal texts against the conversion step
// by step on the extended type, and the command on 64-bit words against the
// command step by step. Both sides run on the same machine, so every input
// must give the same six bytes, the same text, or the same error class and
// message, and leave the extended unit at its start-up settings.
//
// DIEDRE_SWEEP_CASES sets the number of command cases; the conversion sweep
// runs ten texts per command case.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "diedre/command.h"
#include "diedre/fast_command.h"
#include "generators.h"
#include "numeric/errors.h"
#include "numeric/fast_text_to_number.h"
#include "numeric/fpu.h"
#include "numeric/number_to_text.h"
#include "numeric/real6.h"
#include "numeric/text_to_number.h"
#include "report.h"
#include "sweep_config.h"

namespace sweep {
namespace {

// A plain decimal text, the fast path's own ground and its edges: 1 to 21
// digits (19 is the most it takes), the separator anywhere among them or at
// either end, a sign or none, leading and trailing zeros; sometimes with a
// space, an exponent or a stray byte, which leave it to the procedure.
std::string PlainDecimal(Rng& r, char sep) {
  std::string t;
  const auto sign = r.Below(4);
  if (sign == 0) t += '-';
  if (sign == 1) t += '+';
  const std::size_t count = static_cast<std::size_t>(r.Between(1, 21));
  std::string digits;
  for (std::size_t i = 0; i < count; ++i) {
    const auto kind = r.Below(10);
    digits += static_cast<char>(kind == 0 ? '0' : kind == 1 ? '9' : '0' + r.Below(10));
  }
  const auto point = r.Below(4) == 0 ? count + 1 : r.Below(count + 1);  // count + 1: none
  if (point <= count) digits.insert(point, 1, sep);
  t += digits;
  switch (r.Below(16)) {
    case 0: t += ' '; break;
    case 1: t = ' ' + t; break;
    case 2: t += "e" + std::to_string(r.Between(-30, 30)); break;
    case 3: t.insert(r.Below(t.size() + 1), 1, static_cast<char>(r.Below(256))); break;
    default: break;
  }
  return t;
}

// A plain decimal text of 19 digits next to a midpoint between two six-byte
// values: there the quotient's rounding to 64 bits decides which way the
// store goes, and one wrong bit in the integer division shows.
std::string NearMidpoint(Rng& r, char sep) {
  const auto sig40 = (std::uint64_t{1} << 39) | (r.Next() & ((std::uint64_t{1} << 39) - 1));
  const int power = static_cast<int>(r.Between(-20, 33));
  const long double m =
      (static_cast<long double>(sig40) + 0.5L) * __builtin_ldexpl(1.0L, power - 39);
  int whole_digits = 0;
  for (long double p = 1.0L; p <= m; p *= 10.0L) ++whole_digits;
  const int fraction = whole_digits == 0 ? 18 : 19 - whole_digits;
  long double scale = 1.0L;
  for (int i = 0; i < fraction; ++i) scale *= 10.0L;
  const auto whole = static_cast<std::uint64_t>(__builtin_llroundl(m * scale) + r.Between(-2, 2));
  std::string digits = std::to_string(whole);
  if (digits.size() < static_cast<std::size_t>(fraction) + 1) {
    digits.insert(0, static_cast<std::size_t>(fraction) + 1 - digits.size(), '0');
  }
  digits.insert(digits.size() - static_cast<std::size_t>(fraction), 1, sep);
  return (r.Below(2) == 0 ? "-" : "") + digits;
}

struct Outcome {
  Fault fault = Fault::kNone;
  std::string message;
  Bytes bytes{};
  std::string text;
  bool startup = true;
};

template <class F>
Outcome RunSide(F&& f, char sep) {
  Outcome o;
  o.fault = Catch(
      [&] {
        const numeric::Real6 v = f();
        o.bytes = v.bytes();
        o.text = numeric::NumberToText(v, sep);
      },
      o.message);
  o.startup = numeric::fpu::AtStartupSettings();
  if (!o.startup) numeric::fpu::LoadStartupSettings();
  return o;
}

bool operator==(const Outcome& a, const Outcome& b) {
  return a.fault == b.fault && a.message == b.message && a.bytes == b.bytes && a.text == b.text &&
         a.startup == b.startup;
}

std::string Describe(const Outcome& o) {
  std::string s = o.fault == Fault::kNone ? "bytes " + HexBytes(o.bytes) + " text " + Show(o.text)
                                          : "error " + Show(o.message);
  if (!o.startup) s += " (unit not at start-up settings afterwards)";
  return s;
}

TEST(FastPathSweep, IntegerConversionEqualsTheProcedure) {
  const Config& cfg = Settings();
  const std::uint64_t texts = 10 * cfg.cases;
  Rng rng(SubSeed(cfg.seed, "fast_conversion"));
  std::uint64_t taken = 0;
  const auto start = std::chrono::steady_clock::now();
  for (std::uint64_t i = 0; i < texts; ++i) {
    const char sep = rng.Below(8) == 0 ? RandomSeparator(rng) : (rng.Below(2) == 0 ? '.' : ',');
    const auto kind = rng.Below(4);
    const std::string t = kind == 0   ? RandomText(rng, sep)
                          : kind == 1 ? NearMidpoint(rng, sep)
                                      : PlainDecimal(rng, sep);
    const Outcome plain = RunSide([&] { return numeric::plain::TextToReal6(t, sep); }, sep);
    const Outcome first = RunSide([&] { return numeric::TextToReal6(t, sep); }, sep);
    std::uint64_t word = 0;
    const bool fast = numeric::fast::PlainDecimalToReal6(t, sep, word);
    taken += fast ? 1 : 0;
    const bool fast_agrees =
        !fast || (plain.fault == Fault::kNone && numeric::Real6::FromWord(word).bytes() == plain.bytes);
    if (!(plain == first) || !fast_agrees) {
      ADD_FAILURE() << "text " << i << ": " << Show(t) << " separator " << Show(std::string(1, sep))
                    << "\n  procedure      " << Describe(plain) << "\n  fast first     "
                    << Describe(first) << "\n  integer path   "
                    << (fast ? HexBytes(numeric::Real6::FromWord(word).bytes()) : "undecided")
                    << "\n  " << Replay();
      return;
    }
  }
  std::printf("[fast conversion] %llu texts, %llu taken by the integer path, all equal to the "
              "procedure, %.1f s\n",
              static_cast<unsigned long long>(texts), static_cast<unsigned long long>(taken),
              Seconds(start));
}

// Coordinates as a drawing or a survey gives them, every text plain decimal:
// the fast path's usual ground.
Case SurveyCase(Rng& r) {
  Case c;
  c.separator = r.Below(2) == 0 ? '.' : ',';
  for (std::string& t : c.texts) {
    const auto digits = static_cast<std::size_t>(r.Between(1, 19));
    const auto fraction = static_cast<std::size_t>(r.Below(digits + 1));
    std::string d;
    for (std::size_t k = 0; k < digits; ++k) d += static_cast<char>('0' + r.Below(10));
    if (fraction != 0) d.insert(digits - fraction, 1, c.separator);
    t = (r.Below(4) == 0 ? "-" : "") + d;
  }
  // Now and then two points alike, for zero normals, parallel planes and
  // cosines just beyond one.
  if (r.Below(8) == 0) {
    const auto from = 3 * r.Below(4);
    const auto to = 3 * r.Below(4);
    for (std::size_t k = 0; k < 3; ++k) c.texts[to + k] = c.texts[from + k];
  }
  return c;
}

TEST(FastPathSweep, CommandEqualsTheProcedure) {
  const Config& cfg = Settings();
  Rng rng(SubSeed(cfg.seed, "fast_command"));
  const auto regions = Regions();
  std::uint64_t decided = 0;
  const auto start = std::chrono::steady_clock::now();
  for (std::uint64_t i = 0; i < cfg.cases; ++i) {
    const bool survey = rng.Below(2) == 0;
    const Region* region = survey ? nullptr : &regions[rng.Below(regions.size())];
    const Case c = survey ? SurveyCase(rng) : region->make(rng);
    diedre::CoordinateTexts texts;
    for (std::size_t k = 0; k < texts.size(); ++k) texts[k] = c.texts[k];
    const char sep = c.separator;
    const Outcome plain = RunSide([&] { return diedre::plain::ComputeAngle(texts, sep); }, sep);
    const Outcome first = RunSide([&] { return diedre::ComputeAngle(texts, sep); }, sep);
    numeric::Real6 angle;
    bool fast = false;
    std::string fast_message;
    const Fault fast_fault =
        Catch([&] { fast = diedre::fast::TryComputeAngle(texts, sep, angle); }, fast_message);
    if (fast_fault != Fault::kNone && !numeric::fpu::AtStartupSettings()) {
      numeric::fpu::LoadStartupSettings();
    }
    decided += fast ? 1 : 0;
    // Decided, it gives the procedure's angle; what it throws is what the
    // procedure throws.
    const bool fast_agrees =
        (!fast || (plain.fault == Fault::kNone && angle.bytes() == plain.bytes)) &&
        (fast_fault == Fault::kNone || (fast_fault == plain.fault && fast_message == plain.message));
    if (!(plain == first) || !fast_agrees) {
      std::string shown;
      for (const std::string& t : c.texts) shown += "\n    " + Show(t);
      ADD_FAILURE() << "case " << i << " (" << (survey ? "survey" : region->name) << ")"
                    << shown << "\n  separator " << Show(std::string(1, sep))
                    << "\n  procedure   " << Describe(plain) << "\n  fast first  "
                    << Describe(first) << "\n  fast path   "
                    << (fast ? HexBytes(angle.bytes())
                             : fast_fault != Fault::kNone ? "raised " + Show(fast_message)
                                                          : std::string("undecided"))
                    << "\n  " << Replay();
      return;
    }
  }
  std::printf("[fast command] %llu cases, %llu decided by the fast path, all equal to the "
              "procedure, %.1f s\n",
              static_cast<unsigned long long>(cfg.cases), static_cast<unsigned long long>(decided),
              Seconds(start));
}

}  // namespace
}  // namespace sweep
