// The fast paths against the procedure they stand in front of, bit for bit:
// the fast conversion of plain decimal texts against the conversion step by
// step on the extended type, and the command on doubles against the command
// step by step. Both sides run on the same machine, so every input
// must give the same six bytes, the same text, or the same error class and
// message, and leave the extended unit at its start-up settings.
//
// DIEDRE_SWEEP_CASES sets the number of command cases; the conversion sweep
// runs ten texts per command case.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "diedre/command.h"
#include "diedre/fast_command.h"
#include "generators.h"
#include "numeric/errors.h"
#include "numeric/extended.h"
#include "numeric/fast_text_to_number.h"
#include "numeric/number_to_text.h"
#include "numeric/real6.h"
#include "numeric/text_to_number.h"
#include "report.h"
#include "sweep_config.h"

namespace sweep {
namespace {

// A plain decimal text, the fast path's own ground and its edges: 1 to 18
// digits (8 on each side of the separator is the most it takes), the
// separator anywhere among them or at either end, a sign or none, leading and
// trailing zeros; sometimes with a space, an exponent or a stray byte, which
// leave it to the procedure.
std::string PlainDecimal(Rng& r, char sep) {
  std::string t;
  const auto sign = r.Below(4);
  if (sign == 0) t += '-';
  if (sign == 1) t += '+';
  const std::size_t count = static_cast<std::size_t>(r.Between(1, 18));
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

// A plain decimal text next to a midpoint between two six-byte values: there
// the quotient's rounding decides which way the store goes, and a carry from
// the rounding to a double into the deciding bit shows. Either 16 digits, 8
// on each side (the most the fast conversion takes, where the double's
// rounding comes within reach of the deciding bit), or 19 digits.
std::string NearMidpoint(Rng& r, char sep) {
  const auto sig40 = (std::uint64_t{1} << 39) | (r.Next() & ((std::uint64_t{1} << 39) - 1));
  const bool sixteen = r.Below(2) == 0;
  const int power = sixteen ? static_cast<int>(r.Between(-4, 26)) : static_cast<int>(r.Between(-20, 33));
  const long double m =
      (static_cast<long double>(sig40) + 0.5L) * __builtin_ldexpl(1.0L, power - 39);
  int whole_digits = 0;
  for (long double p = 1.0L; p <= m; p *= 10.0L) ++whole_digits;
  const int fraction = sixteen ? 8 : whole_digits == 0 ? 18 : 19 - whole_digits;
  long double scale = 1.0L;
  for (int i = 0; i < fraction; ++i) scale *= 10.0L;
  // m x 10^fraction lies below 10^19 < 2^64 and above 10^3, so it rounds to
  // an unsigned whole number exactly, and moving it by two stays in range
  // (a move up past 10^19 gives 20 digits, which the procedure alone takes).
  const auto rounded = static_cast<std::uint64_t>(__builtin_roundl(m * scale));
  const auto whole = rounded + static_cast<std::uint64_t>(r.Between(0, 4)) - 2;
  std::string digits = std::to_string(whole);
  if (digits.size() < static_cast<std::size_t>(fraction) + 1) {
    digits.insert(0, static_cast<std::size_t>(fraction) + 1 - digits.size(), '0');
  }
  digits.insert(digits.size() - static_cast<std::size_t>(fraction), 1, sep);
  const bool sign = r.Below(2) == 0;
  return (sign ? "-" : "") + digits;
}

// Now and then a separator other than "." and ",": a space, a sign, a digit,
// "e", ";", NUL or a byte outside ASCII, which the fast conversion must leave
// to the procedure or read as the procedure does.
char SweepSeparator(Rng& r) {
  static constexpr char kOdd[] = {' ', '-', '+', '0', '7', 'e', 'E', ';', '\0', '\x80', '\xC3', 'a'};
  if (r.Below(16) == 0) return kOdd[r.Below(sizeof kOdd)];
  return r.Below(2) == 0 ? '.' : ',';
}

// The text followed by random bytes, among them the separator and digits:
// what they hold must not matter.
std::string WithPadding(Rng& r, const std::string& t, char sep) {
  std::string room = t;
  for (std::size_t k = 0; k < numeric::fast::kTextPadding; ++k) {
    const auto kind = r.Below(4);
    room += kind == 0   ? sep
            : kind == 1 ? static_cast<char>('0' + r.Below(10))
                        : static_cast<char>(r.Below(256));
  }
  return room;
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
  o.startup = numeric::AtStartupSettings();
  if (!o.startup) numeric::LoadStartupSettings();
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

TEST(FastPathSweep, FastConversionEqualsTheProcedure) {
  const Config& cfg = Settings();
  const std::uint64_t texts = 10 * cfg.cases;
  Rng rng(SubSeed(cfg.seed, "fast_conversion"));
  std::uint64_t taken = 0;
  const auto start = std::chrono::steady_clock::now();
  for (std::uint64_t i = 0; i < texts; ++i) {
    const char sep = SweepSeparator(rng);
    const auto kind = rng.Below(4);
    const std::string t = kind == 0   ? RandomText(rng, sep)
                          : kind == 1 ? NearMidpoint(rng, sep)
                                      : PlainDecimal(rng, sep);
    const Outcome plain = RunSide([&] { return numeric::TextToReal6(t, sep); }, sep);
    const std::string room = WithPadding(rng, t, sep);
    std::uint64_t value = 0;
    const bool fast =
        numeric::fast::PlainDecimal(std::string_view(room.data(), t.size()), sep, value);
    const bool untouched = numeric::AtStartupSettings();
    taken += fast ? 1 : 0;
    const bool agrees = !fast || (plain.fault == Fault::kNone &&
                                  numeric::fast::Real6OfDoubleBits(value).bytes() == plain.bytes);
    if (!agrees || !untouched) {
      ADD_FAILURE() << "text " << i << ": " << Show(t) << " separator " << Show(std::string(1, sep))
                    << " padding " << Show(room.substr(t.size())) << "\n  procedure  "
                    << Describe(plain) << "\n  fast path  "
                    << (fast ? HexBytes(numeric::fast::Real6OfDoubleBits(value).bytes()) : "undecided")
                    << (untouched ? "" : " (unit not at start-up settings afterwards)") << "\n  "
                    << Replay();
      numeric::LoadStartupSettings();
      return;
    }
  }
  std::printf("[fast conversion] %llu texts, %llu taken by the fast path, all equal to the "
              "procedure, %.1f s\n",
              static_cast<unsigned long long>(texts), static_cast<unsigned long long>(taken),
              Seconds(start));
}

#if defined(DIEDRE_EXTENDED_ENGINE_X87)  // the extended division on the x87
// The fast conversion's one division in double precision against the
// extended unit's division by the exact power of ten, which is the
// procedure's step, then stored: whole numbers of every length up to 53 bits
// and up to 15 digits, with 0 to 8 fraction digits. Where the double's
// rounding may have carried into the deciding bit, the conversion must leave
// the text to the procedure; such texts are counted.
TEST(FastPathSweep, DoubleQuotientEqualsTheExtendedDivision) {
  const Config& cfg = Settings();
  const std::uint64_t cases = 10 * cfg.cases;
  Rng rng(SubSeed(cfg.seed, "fast_quotient"));
  long double pow10[17];
  pow10[0] = 1.0L;
  for (int k = 1; k < 17; ++k) pow10[k] = pow10[k - 1] * 10.0L;  // exact
  std::uint64_t undecided = 0;
  for (std::uint64_t i = 0; i < cases; ++i) {
    const auto k = static_cast<std::size_t>(rng.Between(0, 8));
    const auto bits = static_cast<int>(rng.Between(1, 53));
    std::uint64_t whole = rng.Next() >> (64 - bits);
    whole |= std::uint64_t{1} << (bits - 1);
    std::string digits = std::to_string(whole);
    // At most 8 digits before the separator and 16 bytes in all.
    const std::size_t most = std::min<std::size_t>(8, 15 - k) + k;
    if (digits.size() > most) digits.erase(0, digits.size() - most);
    whole = std::stoull(digits);
    if (digits.size() < k + 1) digits.insert(0, k + 1 - digits.size(), '0');
    digits.insert(digits.size() - k, 1, '.');
    const std::string room = digits + std::string(numeric::fast::kTextPadding, '9');
    std::uint64_t value = 0;
    const bool fast = numeric::fast::PlainDecimal(std::string_view(room.data(), digits.size()), '.', value);
    const numeric::Real6 divided =
        numeric::FromExtended(numeric::Extended(static_cast<long double>(whole) / pow10[k]));
    numeric::x87::ClearFlags();
    undecided += fast ? 0 : 1;
    if (fast && numeric::fast::Real6OfDoubleBits(value) != divided) {
      ADD_FAILURE() << "case " << i << ": " << Show(digits) << ": fast conversion "
                    << HexBytes(numeric::fast::Real6OfDoubleBits(value).bytes()) << ", extended division "
                    << HexBytes(divided.bytes()) << "\n  " << Replay();
      return;
    }
  }
  std::printf("[fast quotient] %llu quotients, %llu left to the procedure, the others equal to "
              "the extended division\n",
              static_cast<unsigned long long>(cases), static_cast<unsigned long long>(undecided));
}

#endif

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

// S far from the other points, or they far from it: each difference's two
// exponents 10 to 15 apart, across the distance beyond which the difference
// of two stored values no longer fits in a double, and every value with its
// 40 bits full (8 to 14 decimals, the longer ones for the procedure's
// conversion).
Case SpreadCase(Rng& r) {
  Case c;
  c.separator = r.Below(2) == 0 ? '.' : ',';
  const bool s_near = r.Below(2) == 0;
  for (std::size_t k = 0; k < c.texts.size(); ++k) {
    const bool far = (k >= diedre::kXs) != s_near;
    const int exponent = far ? static_cast<int>(r.Between(10, 15)) : 0;
    const double fraction = static_cast<double>(r.Next() >> 11) * 0x1p-53;
    const double value = std::ldexp(1.0 + fraction, exponent);
    char text[64];
    std::snprintf(text, sizeof text, "%s%.*f", r.Below(4) == 0 ? "-" : "",
                  static_cast<int>(r.Between(8, 14)), value);
    std::string t = text;
    std::replace(t.begin(), t.end(), '.', c.separator);
    c.texts[k] = t;
  }
  return c;
}

TEST(FastPathSweep, CommandEqualsTheProcedure) {
  const Config& cfg = Settings();
  Rng rng(SubSeed(cfg.seed, "fast_command"));
  const auto regions = Regions();
  std::uint64_t decided = 0;
  const auto start = std::chrono::steady_clock::now();
  // Runs of commands as the lines of a batch, a new run every so many cases:
  // each of its commands gives the procedure's outcome whatever came before
  // it in the run, errors included, and its end leaves every flag clear.
  constexpr std::uint64_t kRunLength = 64;
  std::unique_ptr<diedre::CommandRun> run;
  auto end_run = [&](std::uint64_t i) {
    run.reset();
#if defined(DIEDRE_EXTENDED_ENGINE_X87)  // the unit's own flags; the software engine's are each context's
    if ((numeric::x87::StatusWord() & numeric::x87::kAllFlags) != 0) {
      ADD_FAILURE() << "a run ending before case " << i << " left the flags "
                    << numeric::x87::StatusWord() << "\n  " << Replay();
      numeric::LoadStartupSettings();
      return false;
    }
#else
    (void)i;
#endif
    return true;
  };
  for (std::uint64_t i = 0; i < cfg.cases; ++i) {
    if (i % kRunLength == 0) {
      if (run && !end_run(i)) return;
      run = std::make_unique<diedre::CommandRun>();
    }
    const auto kind = rng.Below(8);
    const bool survey = kind < 3, spread = kind == 3;
    const Region* region = kind < 4 ? nullptr : &regions[rng.Below(regions.size())];
    const Case c = survey ? SurveyCase(rng) : spread ? SpreadCase(rng) : region->make(rng);
    diedre::CoordinateTexts texts;
    for (std::size_t k = 0; k < texts.size(); ++k) texts[k] = c.texts[k];
    const char sep = c.separator;
    const Outcome plain = RunSide([&] { return diedre::plain::ComputeAngle(texts, sep); }, sep);
    const Outcome first = RunSide([&] { return diedre::ComputeAngle(texts, sep); }, sep);
    // The same texts in one buffer, each followed by random bytes.
    std::string buffer;
    std::array<std::size_t, 12> starts{};
    for (std::size_t k = 0; k < texts.size(); ++k) {
      starts[k] = buffer.size();
      buffer += WithPadding(rng, c.texts[k], sep);
    }
    diedre::CoordinateTexts padded_texts;
    for (std::size_t k = 0; k < texts.size(); ++k) {
      padded_texts[k] = std::string_view(buffer).substr(starts[k], c.texts[k].size());
    }
    const Outcome padded =
        RunSide([&] { return run->ComputeAngle(padded_texts, sep, diedre::Padded{}); }, sep);
    numeric::Real6 angle;
    bool fast = false;
    std::string fast_message;
    const Fault fast_fault = Catch(
        [&] { fast = diedre::fast::TryComputeAngle(padded_texts, sep, angle); }, fast_message);
    if (fast_fault != Fault::kNone && !numeric::AtStartupSettings()) {
      numeric::LoadStartupSettings();
    }
    decided += fast ? 1 : 0;
    // Decided, it gives the procedure's angle; what it throws is what the
    // procedure throws.
    const bool fast_agrees =
        (!fast || (plain.fault == Fault::kNone && angle.bytes() == plain.bytes)) &&
        (fast_fault == Fault::kNone || (fast_fault == plain.fault && fast_message == plain.message));
    if (!(plain == first) || !(plain == padded) || !fast_agrees) {
      std::string shown;
      for (const std::string& t : c.texts) shown += "\n    " + Show(t);
      ADD_FAILURE() << "case " << i << " (" << (survey ? "survey" : spread ? "spread" : region->name) << ")"
                    << shown << "\n  separator " << Show(std::string(1, sep))
                    << "\n  procedure   " << Describe(plain) << "\n  fast first  "
                    << Describe(first) << "\n  in a run    " << Describe(padded)
                    << "\n  fast path   "
                    << (fast ? HexBytes(angle.bytes())
                             : fast_fault != Fault::kNone ? "raised " + Show(fast_message)
                                                          : std::string("undecided"))
                    << "\n  " << Replay();
      return;
    }
  }
  if (!end_run(cfg.cases)) return;
  std::printf("[fast command] %llu cases, %llu decided by the fast path, all equal to the "
              "procedure, %.1f s\n",
              static_cast<unsigned long long>(cfg.cases), static_cast<unsigned long long>(decided),
              Seconds(start));
}

}  // namespace
}  // namespace sweep
