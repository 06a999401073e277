// Seeded sweeps of the whole numeric path against the independent MPFR model
// (model.h): the command over labelled regions of input, and direct sweeps of
// the six-byte store, both text conversions and the angle routines.
//
// Each sweep stops at its first real fault and prints the seed, the case and
// both results in hex, with the line that replays it. Run them with
// `ctest -L sweep`; DIEDRE_SWEEP_SEED and DIEDRE_SWEEP_CASES (sweep_config.h)
// choose the cases. One difference is expected and tolerated: the x87
// FPATAN instruction is not always correctly rounded in its last bit, while
// the model's arctangent is. When that last bit moves the six-byte store of
// the arctangent (the two 64-bit values lie on both sides of a 41st-bit
// boundary), the core must then agree with the model run on FPATAN's value;
// such cases are counted and printed, and do not fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "diedre/command.h"
#include "diedre/geometry.h"
#include "model.h"
#include "numeric/errors.h"
#include "numeric/fpu.h"
#include "numeric/number_to_text.h"
#include "numeric/real6.h"
#include "numeric/text_to_number.h"
#include "sweep_config.h"

namespace {

using reference::AtanEvent;
using reference::AtanSource;
using reference::Bytes;
using reference::Fault;
using reference::HexBytes;
using sweep::Rng;

// ---------------------------------------------------------------------------
// Reporting

// A text as printed in a report: quoted, with its length; very long texts are
// cut in the middle, control and non-ASCII bytes shown as \xNN.
std::string Show(std::string_view t) {
  std::string out = "\"";
  auto put = [&](char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F || c == '"' || c == '\\') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    } else {
      out += c;
    }
  };
  if (t.size() <= 120) {
    for (char c : t) put(c);
  } else {
    for (char c : t.substr(0, 50)) put(c);
    out += "...";
    for (char c : t.substr(t.size() - 50)) put(c);
  }
  out += '"';
  if (t.size() > 40) out += " (" + std::to_string(t.size()) + " bytes)";
  return out;
}

std::string ShowBytesList(const std::vector<Bytes>& v) {
  std::string s;
  for (const Bytes& b : v) s += "[" + HexBytes(b) + "] ";
  return s;
}

std::string Hex80(long double x) {
  std::uint64_t m;
  std::uint16_t se;
  std::memcpy(&m, &x, sizeof m);
  std::memcpy(&se, reinterpret_cast<const unsigned char*>(&x) + 8, sizeof se);
  return reference::HexExtended(m, se);
}

std::string ShowAtan(const AtanEvent& e) {
  return "atan(q = " + reference::HexExtended(e.q_significand, e.q_sign_exponent) + "): MPFR " +
         reference::HexExtended(e.mpfr_significand, e.mpfr_sign_exponent) + ", FPATAN " +
         reference::HexExtended(e.x87_significand, e.x87_sign_exponent) +
         (e.ulps > 1 ? " (more than one ulp apart)" : " (one ulp apart)");
}

// The arctangent tally of one sweep.
struct AtanTally {
  std::uint64_t evaluated = 0;       // arctangents evaluated by the model
  std::uint64_t last_bit = 0;        // FPATAN's 64-bit value differs from MPFR's
  std::uint64_t beyond_one_ulp = 0;  // ... by more than one unit in the last place
  std::uint64_t store_moved = 0;     // ... and the six-byte store of it differs
  std::uint64_t result_moved = 0;    // ... and the core's result differs from the model's
  void Add(const std::vector<AtanEvent>& events) {
    for (const AtanEvent& e : events) {
      ++evaluated;
      if (e.ulps != 0) ++last_bit;
      if (e.ulps > 1) ++beyond_one_ulp;
      if (e.stores_differ) ++store_moved;
    }
  }
  void Print(const char* label, std::uint64_t cases, double seconds) const {
    std::printf(
        "[%s] %llu cases in %.2f s; arctangents: %llu evaluated, %llu last-bit differences "
        "of FPATAN (%llu of more than one ulp), %llu of them move the six-byte store, %llu "
        "change the result\n",
        label, static_cast<unsigned long long>(cases), seconds,
        static_cast<unsigned long long>(evaluated), static_cast<unsigned long long>(last_bit),
        static_cast<unsigned long long>(beyond_one_ulp),
        static_cast<unsigned long long>(store_moved),
        static_cast<unsigned long long>(result_moved));
  }
};

// Only the first few tolerated arctangent differences are printed in full.
constexpr std::uint64_t kAtanPrintLimit = 10;

bool AnyStoreMoved(const std::vector<AtanEvent>& events) {
  return std::any_of(events.begin(), events.end(),
                     [](const AtanEvent& e) { return e.stores_differ; });
}
bool AllWithinOneUlp(const std::vector<AtanEvent>& events) {
  return std::all_of(events.begin(), events.end(), [](const AtanEvent& e) { return e.ulps <= 1; });
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The command line that runs the failing sweep again with the same cases.
std::string Replay() {
  const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
  char buf[64];
  std::snprintf(buf, sizeof buf, "DIEDRE_SWEEP_SEED=0x%llX DIEDRE_SWEEP_CASES=%llu",
                static_cast<unsigned long long>(sweep::Settings().seed),
                static_cast<unsigned long long>(sweep::Settings().cases));
  return std::string(buf) + " sweep_tests --gtest_filter='" + t->test_suite_name() + "." +
         t->name() + "'";
}

std::uint64_t Share(std::uint64_t total, std::uint64_t weight, std::uint64_t weights) {
  return std::max<std::uint64_t>(1, total * weight / weights);
}

// ---------------------------------------------------------------------------
// The core's side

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
  if (!numeric::fpu::AtStartupSettings()) {
    c.problems += "the extended unit is not at its start-up settings after the command; ";
    numeric::fpu::LoadStartupSettings();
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

std::string ShowResult(Fault fault, const std::string& message, const Bytes& angle,
                       const std::string& text, const std::vector<Bytes>& coordinates) {
  std::string s;
  if (fault == Fault::kNone) {
    s = "angle [" + HexBytes(angle) + "] text " + Show(text);
  } else {
    s = std::string(reference::FaultName(fault)) + " " + Show(message);
  }
  s += "\n      coordinates " + ShowBytesList(coordinates);
  return s;
}

// ---------------------------------------------------------------------------
// Building coordinate texts

// A decimal number: digits D with `fraction` of them after the separator,
// times 10^exponent, i.e. the value D x 10^(exponent - fraction).
struct Decimal {
  bool negative = false;
  std::string digits = "0";
  int fraction = 0;
  int exponent = 0;
};

Decimal FromInteger(long long v) {
  Decimal d;
  d.negative = v < 0;
  d.digits = std::to_string(v < 0 ? -v : v);
  return d;
}

// v x 10^-scale, written with `scale` fraction digits.
Decimal Scaled(long long v, int scale) {
  Decimal d = FromInteger(v);
  d.fraction = scale;
  return d;
}

std::string RandomDigits(Rng& r, std::size_t n) {
  std::string s(n, '0');
  for (char& c : s) c = static_cast<char>('0' + r.Below(10));
  if (n > 0 && s[0] == '0') s[0] = static_cast<char>('1' + r.Below(9));
  return s;
}

// The same value written another way: `zeros` zeros appended to the digits
// and the exponent moved to `exponent`, the fraction count following.
Decimal Reform(Decimal d, int exponent, int zeros) {
  d.digits.append(static_cast<std::size_t>(zeros), '0');
  int f = d.fraction + zeros + (exponent - d.exponent);
  if (f < 0) {
    d.digits.append(static_cast<std::size_t>(-f), '0');
    f = 0;
  }
  if (static_cast<std::size_t>(f) > d.digits.size()) {
    d.digits.insert(0, static_cast<std::size_t>(f) - d.digits.size(), '0');
  }
  d.fraction = f;
  d.exponent = exponent;
  return d;
}

// The text of a decimal. Plain: "-12.5", "3e-7". Decorated: spaces around,
// "+", leading zeros, trailing zeros, "12." and ".5", "E", "e+", "e0".
std::string Spell(Rng& r, const Decimal& d, char sep, bool decorate) {
  std::string s;
  if (decorate && r.Chance(1, 6)) s.append(1 + r.Below(4), ' ');
  if (d.negative) {
    s += '-';
  } else if (decorate && r.Chance(1, 5)) {
    s += '+';
  }
  const std::size_t f = std::min(static_cast<std::size_t>(d.fraction), d.digits.size());
  std::string ip = d.digits.substr(0, d.digits.size() - f);
  std::string fp = d.digits.substr(d.digits.size() - f);
  if (decorate && r.Chance(1, 8)) ip.insert(0, 1 + r.Below(3), '0');
  if (ip.empty() && (!decorate || r.Chance(1, 2))) ip = "0";
  s += ip;
  if (!fp.empty()) {
    s += sep;
    s += fp;
    if (decorate && r.Chance(1, 8)) s.append(1 + r.Below(3), '0');
  } else if (decorate && r.Chance(1, 10)) {
    s += sep;
  }
  if (d.exponent != 0 || (decorate && r.Chance(1, 10))) {
    s += r.Chance(1, 2) ? 'e' : 'E';
    const int e = d.exponent;
    if (e < 0) {
      s += '-';
    } else if (decorate && r.Chance(1, 3)) {
      s += '+';
    }
    if (e != 0 || r.Chance(1, 2)) {
      if (decorate && r.Chance(1, 6)) s.append(1 + r.Below(2), '0');
      s += std::to_string(e < 0 ? -e : e);
    }
  }
  if (decorate && r.Chance(1, 6)) s.append(1 + r.Below(4), ' ');
  return s;
}

struct Case {
  std::array<std::string, 12> texts;
  char separator = '.';
};

using Points = std::array<Decimal, 12>;  // a, b, c, S; x, y, z each

char RandomSeparator(Rng& r) { return r.Chance(1, 2) ? '.' : ','; }

Case SpellAll(Rng& r, const Points& p, bool decorate) {
  Case c;
  c.separator = RandomSeparator(r);
  for (std::size_t i = 0; i < 12; ++i) c.texts[i] = Spell(r, p[i], c.separator, decorate);
  return c;
}

using IntPoints = std::array<long long, 12>;

IntPoints RandomIntegers(Rng& r, long long lo, long long hi) {
  IntPoints p;
  for (long long& v : p) v = r.Between(lo, hi);
  return p;
}

Points FromIntegers(const IntPoints& p, int scale = 0) {
  Points d;
  for (std::size_t i = 0; i < 12; ++i) d[i] = Scaled(p[i], scale);
  return d;
}

// The point index (0 a, 1 b, 2 c, 3 S) of coordinate i is i / 3.
void CopyPoint(IntPoints& p, int to, int from) {
  for (int k = 0; k < 3; ++k) {
    p[static_cast<std::size_t>(3 * to + k)] = p[static_cast<std::size_t>(3 * from + k)];
  }
}

// ---------------------------------------------------------------------------
// The regions of the command sweep

// Small integers, plain texts.
Case OrdinaryIntegers(Rng& r) {
  const long long m = r.Chance(1, 3) ? 10 : 100;
  return SpellAll(r, FromIntegers(RandomIntegers(r, -m, m)), false);
}

// Decimals of up to seven digits with up to four after the separator.
Case OrdinaryDecimals(Rng& r) {
  Points p;
  for (Decimal& d : p) {
    d.negative = r.Chance(1, 2);
    d.digits = RandomDigits(r, 1 + r.Below(7));
    d.fraction = static_cast<int>(r.Below(std::min<std::uint64_t>(d.digits.size(), 4) + 1));
  }
  return SpellAll(r, p, false);
}

// Two or more of the points coincide; the copy is sometimes written another
// way ("5", "5.0", "50e-1").
Case Coincident(Rng& r) {
  IntPoints p = RandomIntegers(r, -50, 50);
  static constexpr int kPairs[][2] = {{0, 3}, {1, 3}, {2, 3}, {0, 1}, {1, 2}, {2, 0}};
  const std::uint64_t pattern = r.Below(8);
  if (pattern < 6) {
    CopyPoint(p, kPairs[pattern][0], kPairs[pattern][1]);
  } else if (pattern == 6) {
    CopyPoint(p, 0, 1);
    CopyPoint(p, 2, 1);
  } else {
    for (int k = 0; k < 3; ++k) CopyPoint(p, k, 3);
  }
  Points d = FromIntegers(p);
  for (Decimal& x : d) {
    if (r.Chance(1, 4)) {
      const int exponent = static_cast<int>(r.Between(-2, 2));
      x = Reform(x, exponent, static_cast<int>(r.Below(3)));
    }
  }
  return SpellAll(r, d, false);
}

// a, b, S on one line, or c, b, S, or all four points in one plane.
Case Collinear(Rng& r) {
  IntPoints p = RandomIntegers(r, -40, 40);
  auto at = [&](int point, int k) -> long long& {
    return p[static_cast<std::size_t>(3 * point + k)];
  };
  const long long t = r.Between(-3, 3);
  const long long alpha = r.Between(-3, 3);
  const long long beta = r.Between(-3, 3);
  switch (r.Below(3)) {
    case 0:  // a = S + t (b - S)
      for (int k = 0; k < 3; ++k) at(0, k) = at(3, k) + t * (at(1, k) - at(3, k));
      break;
    case 1:  // c = S + t (b - S)
      for (int k = 0; k < 3; ++k) at(2, k) = at(3, k) + t * (at(1, k) - at(3, k));
      break;
    default:  // c = S + alpha (a - S) + beta (b - S)
      for (int k = 0; k < 3; ++k) {
        at(2, k) = at(3, k) + alpha * (at(0, k) - at(3, k)) + beta * (at(1, k) - at(3, k));
      }
      break;
  }
  // Sometimes every coordinate is divided by a power of ten, so that the
  // texts no longer convert exactly and the points leave the line slightly.
  const int scale = r.Chance(1, 3) ? static_cast<int>(1 + r.Below(3)) : 0;
  return SpellAll(r, FromIntegers(p, scale), false);
}

// The four points nearly in one plane: c = S + alpha (a - S) + beta (b - S),
// then moved by a few units of 10^-k; the whole figure sometimes scaled by a
// power of ten through the exponent.
Case NearlyParallel(Rng& r) {
  IntPoints p = RandomIntegers(r, -100, 100);
  const int k = static_cast<int>(r.Below(13));
  long long unit = 1;
  for (int i = 0; i < k; ++i) unit *= 10;
  const long long alpha = r.Between(-3, 3);
  const long long beta = r.Between(-3, 3);
  for (int j = 0; j < 3; ++j) {
    const std::size_t a = static_cast<std::size_t>(j), b = a + 3, c = a + 6, s = a + 9;
    p[c] = p[s] + alpha * (p[a] - p[s]) + beta * (p[b] - p[s]);
  }
  for (long long& v : p) v *= unit;
  const int moves = 1 + static_cast<int>(r.Below(3));
  for (int i = 0; i < moves; ++i) {
    // c mostly, a sometimes.
    const std::size_t point = r.Chance(3, 4) ? 2 : 0;
    p[3 * point + r.Below(3)] += r.Between(-3, 3);
  }
  Points d = FromIntegers(p, k);
  if (r.Chance(1, 3)) {
    const int shift = static_cast<int>(r.Between(-6, 6));
    for (Decimal& x : d) x.exponent += shift;
  }
  return SpellAll(r, d, false);
}

// Magnitudes from 10^15 to 10^20, where the dot product of the normals and
// then the cross products leave the six-byte range; the start-up points
// scaled by 10^5 to 10^9.
Case OverflowBoundary(Rng& r) {
  Points d;
  if (r.Chance(1, 3)) {
    static constexpr long long kStart[12] = {20, 50, 100, 90, 100, 80, 50, 150, 110, 70, 30, 10};
    const int k = static_cast<int>(r.Between(5, 9));
    for (std::size_t i = 0; i < 12; ++i) {
      d[i] = FromInteger(kStart[i]);
      d[i].exponent = k;
    }
    return SpellAll(r, d, false);
  }
  // Now and then the top of the six-byte range itself, where the inputs and
  // their differences from S overflow.
  const bool top = r.Chance(1, 6);
  for (Decimal& x : d) {
    if (r.Chance(1, 8)) {
      x = FromInteger(r.Between(-5, 5));
      continue;
    }
    x.negative = r.Chance(1, 2);
    x.digits = RandomDigits(r, 1 + r.Below(8));
    const int q = static_cast<int>(top ? r.Between(36, 38) : r.Between(15, 20));
    x.exponent = q - static_cast<int>(x.digits.size()) + 1;
    x.fraction = 0;
  }
  // a = S: the first normal is zero and the angle is 0 without the length
  // of the second normal, which may be beyond the range, being taken.
  if (r.Chance(1, 6)) std::copy(d.begin() + 9, d.end(), d.begin());
  return SpellAll(r, d, false);
}

// Magnitudes of 10^-20 and 10^-30 (and around), where the normals leave the
// range at the bottom and store as zero; sometimes S is an ordinary point.
Case Underflow(Rng& r) {
  Points d;
  const bool ordinary_s = r.Chance(2, 5);
  for (std::size_t i = 0; i < 12; ++i) {
    Decimal& x = d[i];
    if (ordinary_s && i >= 9) {
      x = FromInteger(r.Chance(1, 2) ? 0 : r.Between(-9, 9));
      continue;
    }
    x.negative = r.Chance(1, 2);
    x.digits = RandomDigits(r, 1 + r.Below(6));
    const std::uint64_t pick = r.Below(4);
    const int q = pick == 0 ? -20 : pick == 1 ? -30 : static_cast<int>(r.Between(-38, -8));
    x.exponent = q - static_cast<int>(x.digits.size()) + 1;
  }
  return SpellAll(r, d, false);
}

// Many digits: 16 to 60 significant digits (now and then several hundred),
// with leading zeros and long fractions, magnitudes from 10^-5 to 10^5.
Case ManyDigits(Rng& r) {
  Points d;
  for (Decimal& x : d) {
    x.negative = r.Chance(1, 2);
    const std::size_t n = r.Chance(1, 100) ? 200 + r.Below(600) : 16 + r.Below(45);
    x.digits = RandomDigits(r, n);
    const int magnitude = static_cast<int>(r.Between(-5, 5));
    const int total = static_cast<int>(n);
    // value = D x 10^(exponent - fraction), D about 10^(n-1).
    const int shift = magnitude - (total - 1);  // = exponent - fraction
    if (r.Chance(1, 2)) {
      x.exponent = 0;
      x.fraction = -shift;
      if (x.fraction < 0) {
        x.exponent = -x.fraction;
        x.fraction = 0;
      }
    } else {
      x.fraction = static_cast<int>(r.Below(n + 1));
      x.exponent = shift + x.fraction;
    }
    if (x.fraction > total) x.digits.insert(0, static_cast<std::size_t>(x.fraction - total), '0');
    if (r.Chance(1, 5)) x.digits.insert(0, 1 + r.Below(5), '0');
  }
  return SpellAll(r, d, r.Chance(1, 3));
}

// Ordinary values in every accepted form: signs, exponents, spaces around,
// leading and trailing zeros, "12." and ".5", both separators.
Case TextForms(Rng& r) {
  Points d;
  for (Decimal& x : d) {
    x.negative = r.Chance(1, 2);
    x.digits = RandomDigits(r, 1 + r.Below(9));
    x.fraction = static_cast<int>(r.Below(std::min<std::uint64_t>(x.digits.size(), 6) + 1));
    if (r.Chance(1, 2)) {
      const int exponent = static_cast<int>(r.Between(-8, 8));
      x = Reform(x, exponent, static_cast<int>(r.Below(3)));
    }
  }
  return SpellAll(r, d, true);
}

// A text that the conversion rejects, or whose value the store rejects.
std::string Corrupt(Rng& r, const std::string& t, char sep) {
  const char other = sep == '.' ? ',' : '.';
  auto insert_at_random = [&](const std::string& what) {
    std::string s = t;
    s.insert(r.Below(s.size() + 1), what);
    return s;
  };
  switch (r.Below(16)) {
    case 0:
      return "";
    case 1:
      return insert_at_random("\t");
    case 2:
      return insert_at_random(r.Chance(1, 2) ? "x" : "a");
    case 3: {
      static constexpr const char* kBad[] = {"-",   "+",  "e5", "--5", "1 2",   "0x10", "abc",
                                             "+-1", "1e", "e",  " ",   "1e+-3", "1ee3", "."};
      std::string s = kBad[r.Below(std::size(kBad))];
      // "." and "1e" are accepted with the point; they stay, as a control.
      return s;
    }
    case 4:
      return std::string("1e2") + sep + "5";
    case 5: {
      std::string s = t;
      const std::size_t at = s.find(sep);
      if (at != std::string::npos) {
        s[at] = other;
      } else {
        s += other;
        s += '5';
      }
      return s;
    }
    case 6:
      return insert_at_random("\xC3\xA9");  // é
    case 7:
      return "\xC2\xA0" + t;  // no-break space
    case 8: {
      static constexpr const char* kRange[] = {"1e5000",
                                               "2e4932",
                                               "1e4999",
                                               "1e4932",
                                               "1e500",
                                               "1e0500",
                                               "-1e39",
                                               "2e38",
                                               "1e38",
                                               "-1.7e38",
                                               "1e-4950",
                                               "9e-39",
                                               "3e-39",
                                               "1e0000000000000000000000038",
                                               "1e00000000000000000000000500",
                                               "5e-0000040"};
      return kRange[r.Below(std::size(kRange))];
    }
    case 9: {
      // Around the 4096-character room of the message: 4053 to 4056 code
      // points, some of them two-byte characters.
      const std::size_t n = 4053 + r.Below(4);
      std::string s;
      for (std::size_t i = 0; i < n; ++i) s += r.Chance(1, 4) ? "\xC3\xA9" : "7";
      return s;
    }
    case 10:
      return t + " " + t;
    case 11:
      return t + sep + "5" + sep;
    case 12:
      return std::string(1 + r.Below(3), ' ') + "-" + std::string(1, ' ') + "5";
    case 13:
      return t + "e5x";
    case 14:
      return t + "\n";
    default:
      return insert_at_random(r.Chance(1, 2) ? "+" : "-");
  }
}

Case Rejected(Rng& r) {
  Case c = TextForms(r);
  const int bad = 1 + static_cast<int>(r.Below(2));
  for (int i = 0; i < bad; ++i) {
    std::string& t = c.texts[r.Below(12)];
    t = Corrupt(r, t, c.separator);
  }
  return c;
}

struct Region {
  const char* name;
  std::uint64_t weight;
  Case (*make)(Rng&);
};
void PrintTo(const Region& r, std::ostream* os) { *os << r.name; }

// What the cases of a region came to, so that a region shows it reaches what
// it is meant to reach.
struct Outcomes {
  std::uint64_t zero = 0, fixed = 0, scientific = 0, convert = 0, long_message = 0, overflow = 0,
                invalid = 0, zero_divide = 0;
  void Add(const reference::Command& m) {
    switch (m.fault) {
      case Fault::kNone:
        if (m.text == "0") {
          ++zero;
        } else if (m.text.find('E') != std::string::npos) {
          ++scientific;
        } else {
          ++fixed;
        }
        break;
      case Fault::kConvert:
        ++(m.message.front() == '\'' ? convert : long_message);
        break;
      case Fault::kOverflow:
        ++overflow;
        break;
      case Fault::kInvalidOp:
        ++invalid;
        break;
      case Fault::kZeroDivide:
        ++zero_divide;
        break;
    }
  }
  void Print(const char* label) const {
    std::printf(
        "[%s] angles: %llu \"0\", %llu fixed, %llu scientific; messages: %llu conversion, "
        "%llu long-format, %llu overflow, %llu invalid operation, %llu division by zero\n",
        label, static_cast<unsigned long long>(zero), static_cast<unsigned long long>(fixed),
        static_cast<unsigned long long>(scientific), static_cast<unsigned long long>(convert),
        static_cast<unsigned long long>(long_message), static_cast<unsigned long long>(overflow),
        static_cast<unsigned long long>(invalid), static_cast<unsigned long long>(zero_divide));
  }
};

const Region kRegions[] = {
    {"ordinary_integers", 12, OrdinaryIntegers},
    {"ordinary_decimals", 12, OrdinaryDecimals},
    {"degenerate_coincident_points", 8, Coincident},
    {"degenerate_collinear_or_coplanar", 8, Collinear},
    {"nearly_parallel_planes", 12, NearlyParallel},
    {"magnitudes_near_1e19_overflow", 10, OverflowBoundary},
    {"magnitudes_near_1e_minus_20_and_30_underflow", 8, Underflow},
    {"texts_with_many_digits", 10, ManyDigits},
    {"signs_exponents_spaces_separators", 10, TextForms},
    {"rejected_texts", 10, Rejected},
};

std::uint64_t RegionWeights() {
  std::uint64_t w = 0;
  for (const Region& r : kRegions) w += r.weight;
  return w;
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
    tally.Add(model.atans);
    outcomes.Add(model);
    bool agrees = Same(core, model) && core.problems.empty();
    std::string atan_note;
    if (!agrees && core.problems.empty() && AnyStoreMoved(model.atans) &&
        AllWithinOneUlp(model.atans)) {
      // FPATAN's last bit moved the stored arctangent: the core must then
      // agree exactly with the model run on FPATAN's value.
      const reference::Command hw =
          reference::RunCommand(texts, c.separator, AtanSource::kHardware);
      if (Same(core, hw)) {
        agrees = true;
        ++tally.result_moved;
        if (tally.result_moved <= kAtanPrintLimit) {
          std::string list;
          for (const AtanEvent& e : model.atans) {
            if (e.stores_differ) list += "\n    " + ShowAtan(e);
          }
          std::printf(
              "[%s] case %llu: tolerated arctangent last-bit difference%s\n"
              "    core (= model on FPATAN) %s\n    model on MPFR atan %s\n",
              region.name, static_cast<unsigned long long>(i), list.c_str(),
              ShowResult(core.fault, core.message, core.angle, core.text, core.coordinates).c_str(),
              ShowResult(model.fault, model.message, model.angle, model.text, model.coordinates)
                  .c_str());
        }
      } else {
        atan_note =
            "\n  (an arctangent store moved, but the model on FPATAN's value disagrees too)";
      }
    }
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
                    << atan_note << "\n  replay: " << Replay();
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

INSTANTIATE_TEST_SUITE_P(Regions, CommandSweep, ::testing::ValuesIn(kRegions), RegionName());

// ---------------------------------------------------------------------------
// FromExtended over boundary patterns

long double FromBits(std::uint64_t significand, std::uint16_t sign_exponent) {
  long double x = 0.0L;
  std::memcpy(&x, &significand, sizeof significand);
  std::memcpy(reinterpret_cast<unsigned char*>(&x) + 8, &sign_exponent, sizeof sign_exponent);
  // Read back through a volatile: the store below runs at run time.
  volatile long double v = x;
  return v;
}

// An extended number built from sign, exponent and significand patterns:
// exponents around both ends of the six-byte range (and the extremes of the
// extended one), significands around the 41st bit.
void BoundaryPattern(Rng& r, std::uint64_t& significand, std::uint16_t& sign_exponent) {
  int biased;
  const std::uint64_t e_pick = r.Below(20);
  if (e_pick < 8) {
    biased = 16383 + static_cast<int>(r.Between(-132, -126));  // bottom of the range
  } else if (e_pick < 16) {
    biased = 16383 + static_cast<int>(r.Between(123, 128));  // top of the range
  } else if (e_pick < 18) {
    biased = 16383 + static_cast<int>(r.Between(-140, 140));
  } else {
    static constexpr int kExtremes[] = {0, 1, 2, 0x7FFE, 0x7FFF, 16383 - 16000, 16383 + 16000};
    biased = kExtremes[r.Below(std::size(kExtremes))];
  }
  // The top 40 bits: random, all ones (a carry runs out), a single one, or
  // ones with a random tail.
  std::uint64_t top;
  switch (r.Below(4)) {
    case 0:
      top = r.Next() & ((std::uint64_t{1} << 40) - 1);
      break;
    case 1:
      top = (std::uint64_t{1} << 40) - 1;
      break;
    case 2:
      top = std::uint64_t{1} << 39;
      break;
    default:
      top = ((std::uint64_t{1} << 40) - 1) ^ (r.Next() & 0xFF);
      break;
  }
  top |= std::uint64_t{1} << 39;
  const std::uint64_t bit41 = r.Below(2);
  std::uint64_t low;  // the 23 bits below the 41st
  switch (r.Below(4)) {
    case 0:
      low = 0;
      break;
    case 1:
      low = (std::uint64_t{1} << 23) - 1;
      break;
    case 2:
      low = 1;
      break;
    default:
      low = r.Next() & ((std::uint64_t{1} << 23) - 1);
      break;
  }
  significand = (top << 24) | (bit41 << 23) | low;
  if (biased == 0) {
    // Denormals (and zero): the explicit leading bit is clear.
    significand = r.Chance(1, 4) ? 0 : significand >> (1 + r.Below(63));
  } else if (biased == 0x7FFF) {
    // Infinity or a NaN.
    significand = r.Chance(1, 2) ? std::uint64_t{1} << 63 : significand | (std::uint64_t{1} << 63);
  } else if (r.Chance(1, 50)) {
    significand = 0;  // zero with a non-zero exponent is not produced; keep zero plain
    biased = 0;
  }
  sign_exponent = static_cast<std::uint16_t>(biased | (r.Chance(1, 2) ? 0x8000 : 0));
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

// ---------------------------------------------------------------------------
// NumberToText over six-byte values

Bytes RandomReal6(Rng& r) {
  // One draw per statement: the order of arguments is not fixed, the cases
  // must be the same with every compiler.
  const std::uint64_t f = r.Next() & ((std::uint64_t{1} << 39) - 1);
  const bool negative = r.Chance(1, 2);
  const auto e = static_cast<std::uint8_t>(r.Below(256));
  return numeric::Real6::FromFields(negative, e, f).bytes();
}

// Moves a six-byte value by `steps` units in its last place (exponent and
// fraction read as one 47-bit magnitude), staying in range.
Bytes Step(const Bytes& b, long long steps) {
  const numeric::Real6 r = numeric::Real6::FromBytes(b);
  if (r.is_zero()) return b;
  long long mag =
      (static_cast<long long>(r.biased_exponent()) << 39) | static_cast<long long>(r.fraction());
  mag += steps;
  const long long lo = 1LL << 39, hi = (256LL << 39) - 1;
  mag = std::clamp(mag, lo, hi);
  return numeric::Real6::FromFields(r.negative(), static_cast<std::uint8_t>(mag >> 39),
                                    static_cast<std::uint64_t>(mag) & numeric::Real6::kFractionMask)
      .bytes();
}

Bytes NumberPattern(Rng& r) {
  switch (r.Below(4)) {
    case 0:
    case 1:
      return RandomReal6(r);
    case 2: {
      // Next to a power of ten: the 15-digit carry through nines, E at the
      // edges of fixed notation.
      const int k = static_cast<int>(r.Between(-38, 38));
      reference::Stored p = reference::StorePowerOfTen(k);
      if (p.fault != Fault::kNone || p.bytes[0] == 0) return RandomReal6(r);
      Bytes b = Step(p.bytes, r.Between(-40, 40));
      if (r.Chance(1, 2)) b[5] = static_cast<std::uint8_t>(b[5] | 0x80);
      return b;
    }
    default: {
      // A short significand: few binary digits give short decimal
      // expansions, where the 16th digit and ties of the 18th are exact.
      const int bits = static_cast<int>(1 + r.Below(12));
      const std::uint64_t f = (r.Next() & ((std::uint64_t{1} << bits) - 1)) << (39 - bits);
      const bool negative = r.Chance(1, 4);
      const auto e = static_cast<std::uint8_t>(r.Between(60, 200));
      return numeric::Real6::FromFields(negative, e, f).bytes();
    }
  }
}

TEST(NumberToTextSweep, RandomValuesAgreeWithModel) {
  const sweep::Config& cfg = sweep::Settings();
  Rng rng(sweep::SubSeed(cfg.seed, "number_to_text"));
  const auto start = std::chrono::steady_clock::now();
  for (std::uint64_t i = 0; i < cfg.cases; ++i) {
    const Bytes b = NumberPattern(rng);
    const char sep = RandomSeparator(rng);
    const numeric::Real6 v = numeric::Real6::FromBytes(b);
    const std::string core = numeric::NumberToText(v, sep);
    char buffer[numeric::kMaxNumberText];
    const std::size_t len = numeric::NumberToText(v, sep, buffer);
    const std::string model = reference::NumberToText(b, sep);
    // The 18 digits before the 15-digit step, so that a fault there shows
    // even where the 15-digit rounding hides it.
    std::string digits_note;
    if (!v.is_zero()) {
      const numeric::Digits18 cd = numeric::ToDigits18(v);
      const reference::Digits md = reference::EighteenDigits(b);
      if (std::to_string(cd.digits) != md.digits || cd.exponent != md.exponent) {
        digits_note = "\n  18 digits: core " + std::to_string(cd.digits) + " E" +
                      std::to_string(cd.exponent) + ", model " + md.digits + " E" +
                      std::to_string(md.exponent);
      }
    }
    if (core != model || std::string(buffer, len) != core || !digits_note.empty()) {
      ADD_FAILURE() << "NumberToText, case " << i << ", seed DIEDRE_SWEEP_SEED=0x" << std::hex
                    << cfg.seed << std::dec << ", separator '" << sep << "'\n  value ["
                    << HexBytes(b) << "]\n  core  " << Show(core) << " (buffer "
                    << Show(std::string(buffer, len)) << ")\n  model " << Show(model) << digits_note
                    << "\n  replay: " << Replay();
      break;
    }
  }
  std::printf("[number_to_text] %llu cases in %.2f s\n", static_cast<unsigned long long>(cfg.cases),
              Seconds(start));
}

// ToExtended over the same values, zero exponents with any other bytes too.
TEST(ToExtendedSweep, RandomValuesAgreeWithModel) {
  const sweep::Config& cfg = sweep::Settings();
  Rng rng(sweep::SubSeed(cfg.seed, "to_extended"));
  for (std::uint64_t i = 0; i < cfg.cases; ++i) {
    Bytes b = NumberPattern(rng);
    if (rng.Chance(1, 20)) b[0] = 0;
    const long double core = numeric::ToExtended(numeric::Real6::FromBytes(b));
    std::uint64_t cm = 0, mm = 0;
    std::uint16_t cse = 0, mse = 0;
    std::memcpy(&cm, &core, sizeof cm);
    std::memcpy(&cse, reinterpret_cast<const unsigned char*>(&core) + 8, sizeof cse);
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

// ---------------------------------------------------------------------------
// TextToNumber over random texts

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

std::string RandomText(Rng& r, char sep) {
  if (r.Chance(1, 6)) {
    // Bytes from the alphabet of numbers and their neighbours.
    static constexpr const char* kPieces[] = {" ", "+", "-", "0",  "1", "5",        "9",  ".",
                                              ",", "e", "E", "\t", "x", "\xC3\xA9", "00", "7"};
    std::string s;
    const std::uint64_t n = r.Below(12);
    for (std::uint64_t i = 0; i < n; ++i) s += kPieces[r.Below(std::size(kPieces))];
    return s;
  }
  Decimal d;
  d.negative = r.Chance(1, 2);
  const std::uint64_t size_pick = r.Below(50);
  const std::size_t n = size_pick == 0  ? 1000 + r.Below(5000)
                        : size_pick < 5 ? 20 + r.Below(200)
                                        : 1 + r.Below(25);
  d.digits = RandomDigits(r, n);
  if (r.Chance(1, 10)) d.digits[0] = '0';
  d.fraction = static_cast<int>(r.Below(n + 1));
  const std::uint64_t e_pick = r.Below(10);
  if (e_pick < 5) {
    d.exponent = static_cast<int>(r.Between(-40, 40));
  } else if (e_pick < 8) {
    d.exponent = static_cast<int>(r.Between(-5200, 5200));
  } else {
    // Around the ends of the extended range and the 500 limit.
    static constexpr int kEdges[] = {4931, 4932, 4933, -4950, -4951, -4966, 499, 500, 4999, -4999};
    d.exponent = kEdges[r.Below(std::size(kEdges))] - static_cast<int>(n) + d.fraction;
  }
  std::string s = Spell(r, d, sep, true);
  if (r.Chance(1, 5)) s = Corrupt(r, s, sep);
  return s;
}

TEST(TextToNumberSweep, RandomTextsAgreeWithModel) {
  const sweep::Config& cfg = sweep::Settings();
  Rng rng(sweep::SubSeed(cfg.seed, "text_to_number"));
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t accepted = 0;
  for (std::uint64_t i = 0; i < cfg.cases; ++i) {
    const char sep = RandomSeparator(rng);
    const std::string text = RandomText(rng, sep);
    const reference::Parsed model = reference::ParseText(text, sep);
    const numeric::ParsedNumber core = numeric::ParseNumber(text, sep);
    std::string trouble;
    const reference::Reason core_reason = ReasonOf(core.rejection);
    std::uint64_t cm = 0;
    std::uint16_t cse = 0;
    std::memcpy(&cm, &core.value, sizeof cm);
    std::memcpy(&cse, reinterpret_cast<const unsigned char*>(&core.value) + 8, sizeof cse);
    if (core_reason != model.reason) {
      trouble = std::string("ParseNumber: core ") + ReasonName(core_reason) + ", model " +
                ReasonName(model.reason);
    } else if (model.reason == reference::Reason::kNone &&
               (cm != model.significand || cse != model.sign_exponent)) {
      trouble = "ParseNumber value: core " + reference::HexExtended(cm, cse) + ", model " +
                reference::HexExtended(model.significand, model.sign_exponent);
    }
    if (trouble.empty() && !numeric::fpu::AtStartupSettings()) {
      trouble = "the settings in force were not restored by ParseNumber";
    }
    if (trouble.empty()) {
      // The whole conversion and the store: bytes, or the error and message.
      const reference::Converted mc = reference::TextToReal6(text, sep);
      Bytes cb{};
      std::string cmessage;
      const Fault cf = Catch([&] { cb = numeric::TextToReal6(text, sep).bytes(); }, cmessage);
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
      numeric::fpu::LoadStartupSettings();
      break;
    }
  }
  std::printf("[text_to_number] %llu cases (%llu stored) in %.2f s\n",
              static_cast<unsigned long long>(cfg.cases), static_cast<unsigned long long>(accepted),
              Seconds(start));
}

// ---------------------------------------------------------------------------
// The angle routines on six-byte values

// A cosine: mostly in [-1, 1], with the ends (+-1 and the values next to
// them), the values just beyond, and tiny ones.
Bytes CosinePattern(Rng& r) {
  const bool negative = r.Chance(1, 2);
  const std::uint64_t f = r.Next() & numeric::Real6::kFractionMask;
  switch (r.Below(10)) {
    case 0:  // +-1 and just below
      return numeric::Real6::FromFields(negative, 128, numeric::Real6::kFractionMask - r.Below(4))
          .bytes();
    case 1:
      return numeric::Real6::FromFields(negative, 129, r.Chance(1, 2) ? 0 : r.Below(4)).bytes();
    case 2:
      return numeric::Real6::FromFields(negative, static_cast<std::uint8_t>(r.Between(1, 100)), f)
          .bytes();
    default:
      return numeric::Real6::FromFields(negative, static_cast<std::uint8_t>(r.Between(101, 128)), f)
          .bytes();
  }
}

// Compares one routine's core result with the model's, the model rerun on
// FPATAN's value when that moved a stored arctangent.
template <class Core, class Model>
bool CompareRoutine(const char* label, std::uint64_t i, const std::string& input, Core&& core_fn,
                    Model&& model_fn, AtanTally& tally) {
  std::vector<AtanEvent> events;
  reference::Geometry model_cr(AtanSource::kCorrectlyRounded, &events);
  const reference::Geometry::Result model = model_fn(model_cr);
  Bytes core{};
  std::string message;
  const Fault fault = Catch([&] { core = core_fn(); }, message);
  const bool settings = numeric::fpu::AtStartupSettings();
  numeric::fpu::ClearFlags();
  tally.Add(events);
  auto same = [&](const reference::Geometry::Result& m) {
    return fault == m.fault && (fault != Fault::kNone || core == m.bytes) &&
           (fault == Fault::kNone || message == reference::FaultMessage(fault));
  };
  if (same(model) && settings) return true;
  if (settings && AnyStoreMoved(events) && AllWithinOneUlp(events)) {
    reference::Geometry model_hw(AtanSource::kHardware);
    if (same(model_fn(model_hw))) {
      ++tally.result_moved;
      if (tally.result_moved <= kAtanPrintLimit) {
        for (const AtanEvent& e : events) {
          if (e.stores_differ) {
            std::printf(
                "[%s] case %llu %s: tolerated arctangent difference, %s; core [%s], "
                "model on MPFR atan [%s]\n",
                label, static_cast<unsigned long long>(i), input.c_str(), ShowAtan(e).c_str(),
                HexBytes(core).c_str(), HexBytes(model.bytes).c_str());
          }
        }
      }
      return true;
    }
  }
  ADD_FAILURE() << label << ", case " << i << ", seed DIEDRE_SWEEP_SEED=0x" << std::hex
                << sweep::Settings().seed << std::dec << "\n  in    " << input << "\n  core  "
                << reference::FaultName(fault) << " " << Show(message) << " [" << HexBytes(core)
                << "]\n  model " << reference::FaultName(model.fault) << " ["
                << HexBytes(model.bytes) << "]"
                << (settings ? "" : "\n  the unit is not at its start-up settings after it")
                << "\n  replay: " << Replay();
  numeric::fpu::LoadStartupSettings();
  return false;
}

TEST(AngleRoutinesSweep, CosToDegAgreesWithModel) {
  const sweep::Config& cfg = sweep::Settings();
  Rng rng(sweep::SubSeed(cfg.seed, "cos_to_deg"));
  AtanTally tally;
  const auto start = std::chrono::steady_clock::now();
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
  const std::uint64_t cases = std::max<std::uint64_t>(1, cfg.cases / 4);
  for (std::uint64_t i = 0; i < cases; ++i) {
    // Mostly angles in radians; now and then the top of the range, where
    // r x 180 / pi overflows the store.
    Bytes x = RandomReal6(rng);
    if (!rng.Chance(1, 8)) x[0] = static_cast<std::uint8_t>(rng.Between(110, 131));
    const numeric::Real6 xr = numeric::Real6::FromBytes(x);
    if (!CompareRoutine(
            "rad_to_deg", i, "[" + HexBytes(x) + "]", [&] { return diedre::RadToDeg(xr).bytes(); },
            [&](reference::Geometry& g) { return g.RadToDeg(x); }, tally)) {
      break;
    }
  }
}

// Random vectors whose components share a scale, from the bottom of the
// range to the top: cross and dot products and lengths leave the range at
// both ends.
void RandomVector(Rng& r, int scale, reference::Vector& model) {
  auto one = [&]() {
    if (r.Chance(1, 10)) return Bytes{};
    Bytes b = RandomReal6(r);
    b[0] = static_cast<std::uint8_t>(std::clamp<long long>(scale + r.Between(-3, 3), 1, 255));
    if (r.Chance(1, 4)) {
      // Short significands: exact products, exact cancellations.
      for (std::size_t k = 1; k <= 4; ++k) b[k] = 0;
      b[5] = static_cast<std::uint8_t>(b[5] & 0xF0);
    }
    return b;
  };
  model = {one(), one(), one()};
}

TEST(AngleRoutinesSweep, VectorRoutinesAgreeWithModel) {
  const sweep::Config& cfg = sweep::Settings();
  Rng rng(sweep::SubSeed(cfg.seed, "vectors"));
  AtanTally tally;
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t cases = std::max<std::uint64_t>(1, cfg.cases / 4);
  for (std::uint64_t i = 0; i < cases; ++i) {
    const std::uint64_t pick = rng.Below(4);
    const int scale = pick == 0   ? static_cast<int>(rng.Between(1, 70))
                      : pick == 1 ? static_cast<int>(rng.Between(180, 255))
                                  : static_cast<int>(rng.Between(120, 140));
    reference::Vector mu, mv;
    RandomVector(rng, scale, mu);
    RandomVector(rng, scale, mv);
    if (rng.Chance(1, 20)) mu = {};  // a zero u: v is not looked at
    if (rng.Chance(1, 10)) mv = mu;  // a vector with itself
    const diedre::TVector u{numeric::Real6::FromBytes(mu.x), numeric::Real6::FromBytes(mu.y),
                            numeric::Real6::FromBytes(mu.z)};
    const diedre::TVector vv{numeric::Real6::FromBytes(mv.x), numeric::Real6::FromBytes(mv.y),
                             numeric::Real6::FromBytes(mv.z)};
    const std::string input = "u = ([" + HexBytes(mu.x) + "], [" + HexBytes(mu.y) + "], [" +
                              HexBytes(mu.z) + "]), v = ([" + HexBytes(mv.x) + "], [" +
                              HexBytes(mv.y) + "], [" + HexBytes(mv.z) + "])";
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
    reference::Geometry g(AtanSource::kCorrectlyRounded);
    const Fault model_fault = g.VecCross(mu, mv, mw);
    diedre::TVector w = u;
    std::string message;
    const Fault core_fault = Catch([&] { diedre::VecCross(w, vv, w); }, message);
    numeric::fpu::ClearFlags();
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
