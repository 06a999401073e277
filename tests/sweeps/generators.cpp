#include "generators.h"

#include <algorithm>
#include <iterator>
#include <ostream>

#include "numeric/real6.h"

namespace sweep {

using reference::Fault;

// ---------------------------------------------------------------------------
// Building coordinate texts

std::string RandomDigits(Rng& r, std::size_t n) {
  std::string s(n, '0');
  for (char& c : s) c = static_cast<char>('0' + r.Below(10));
  if (n > 0 && s[0] == '0') s[0] = static_cast<char>('1' + r.Below(9));
  return s;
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

char RandomSeparator(Rng& r) { return r.Chance(1, 2) ? '.' : ','; }

namespace {

// One piece of a text, with the number of characters it counts on its own.
struct Piece {
  std::string bytes;
  std::size_t characters;
};

char Byte(std::uint64_t b) { return static_cast<char>(static_cast<unsigned char>(b)); }
char Continuation(Rng& r) { return Byte(0x80 + r.Below(0x40)); }

// A well-formed character of two to four bytes: any, or one at the edges of
// the ranges that the overlong, surrogate and U+10FFFF rules cut.
std::string ValidMultibyte(Rng& r) {
  static constexpr const char* kEdges[] = {
      "\xC2\x80",         "\xDF\xBF",         "\xE0\xA0\x80",     "\xED\x9F\xBF",
      "\xEE\x80\x80",     "\xEF\xBF\xBF",     "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF",
      "\xE2\x82\xAC",     "\xC3\xA9"};
  if (r.Chance(1, 3)) return kEdges[r.Below(std::size(kEdges))];
  std::string s;
  switch (r.Below(3)) {
    case 0:
      s += Byte(0xC2 + r.Below(0x1E));
      break;
    case 1: {
      const std::uint64_t lead = 0xE0 + r.Below(16);
      s += Byte(lead);
      if (lead == 0xE0) {
        s += Byte(0xA0 + r.Below(0x20));
      } else if (lead == 0xED) {
        s += Byte(0x80 + r.Below(0x20));
      } else {
        s += Continuation(r);
      }
      break;
    }
    default: {
      const std::uint64_t lead = 0xF0 + r.Below(5);
      s += Byte(lead);
      if (lead == 0xF0) {
        s += Byte(0x90 + r.Below(0x30));
      } else if (lead == 0xF4) {
        s += Byte(0x80 + r.Below(0x10));
      } else {
        s += Continuation(r);
      }
      s += Continuation(r);
      break;
    }
  }
  s += Continuation(r);
  return s;
}

// Bytes that a strict reading of UTF-8 does not take as one character: a
// stray continuation byte, a lone lead byte, F5 to FF, overlong forms,
// sequences cut short, surrogates, code points above U+10FFFF.
Piece Utf8Piece(Rng& r) {
  switch (r.Below(9)) {
    case 0:
      return {std::string(1, Continuation(r)), 1};
    case 1:
      // A lead byte, C0 to F4, on its own.
      return {std::string(1, Byte(0xC0 + r.Below(0x35))), 1};
    case 2: {
      // F5 to FF, now and then with continuation bytes after it.
      std::string s(1, Byte(0xF5 + r.Below(11)));
      const std::uint64_t more = r.Below(4);
      for (std::uint64_t i = 0; i < more; ++i) s += Continuation(r);
      return {s, s.size()};
    }
    case 3: {
      // Overlong: C0 and C1 with a continuation, E0 80..9F, F0 80..8F.
      std::string s;
      switch (r.Below(3)) {
        case 0:
          s += Byte(0xC0 + r.Below(2));
          break;
        case 1:
          s += '\xE0';
          s += Byte(0x80 + r.Below(0x20));
          break;
        default:
          s += '\xF0';
          s += Byte(0x80 + r.Below(0x10));
          s += Continuation(r);
          break;
      }
      s += Continuation(r);
      return {s, s.size()};
    }
    case 4: {
      // A well-formed sequence cut short: each byte left is one character.
      std::string s = ValidMultibyte(r);
      s.resize(1 + r.Below(s.size() - 1));
      return {s, s.size()};
    }
    case 5: {
      // A surrogate, D800 to DFFF.
      std::string s = "\xED";
      s += Byte(0xA0 + r.Below(0x20));
      s += Continuation(r);
      return {s, 3};
    }
    case 6: {
      // Above U+10FFFF: F4 90 and up.
      std::string s = "\xF4";
      s += Byte(0x90 + r.Below(0x30));
      s += Continuation(r);
      s += Continuation(r);
      return {s, 4};
    }
    case 7: {
      // A well-formed character with a stray continuation byte after it.
      std::string s = ValidMultibyte(r);
      s += Continuation(r);
      return {s, 2};
    }
    default:
      // The five- and six-byte forms of the old definition.
      return r.Chance(1, 2) ? Piece{"\xF8\x88\x80\x80\x80", 5}
                            : Piece{"\xFC\x84\x80\x80\x80\x80", 6};
  }
}

// A rejected text of 4052 to 4057 characters, mostly 4054 or 4055, the most
// the message can quote and one more: digits, well-formed characters of two
// to four bytes, and at least one piece of bytes that are no character.
std::string NearMessageLimit(Rng& r) {
  const std::size_t n = r.Chance(1, 2) ? 4054 + r.Below(2) : 4052 + r.Below(6);
  // How thick the stray bytes lie: one or two in the whole text, or many.
  static constexpr std::uint64_t kDensities[] = {4000, 60, 4};
  const std::uint64_t density = kDensities[r.Below(std::size(kDensities))];
  const std::size_t one_at = r.Below(n);
  std::string s;
  std::size_t count = 0;
  bool placed = false;
  while (count < n) {
    if ((!placed && count >= one_at) || r.Chance(1, density)) {
      const Piece p = Utf8Piece(r);
      if (count + p.characters > n) continue;
      s += p.bytes;
      count += p.characters;
      placed = true;
    } else if (r.Chance(1, 3)) {
      s += ValidMultibyte(r);
      ++count;
    } else {
      s += '7';
      ++count;
    }
  }
  // A lone lead byte or a cut sequence followed by a stray continuation byte
  // can make one character of what counted as several: make up the count
  // with digits, each of which is always one character.
  const std::size_t counted = reference::CharacterCount(s);
  if (counted < n) s.append(n - counted, '7');
  return s;
}

}  // namespace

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
      // A character outside ASCII, or bytes that are no UTF-8 at all.
      return insert_at_random(r.Chance(1, 2) ? std::string("\xC3\xA9") : Utf8Piece(r).bytes);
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
    case 9:
      return NearMessageLimit(r);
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

namespace {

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

using Points = std::array<Decimal, 12>;  // a, b, c, S; x, y, z each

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

Case Rejected(Rng& r) {
  Case c = TextForms(r);
  const int bad = 1 + static_cast<int>(r.Below(2));
  for (int i = 0; i < bad; ++i) {
    std::string& t = c.texts[r.Below(12)];
    t = Corrupt(r, t, c.separator);
  }
  return c;
}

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

}  // namespace

void PrintTo(const Region& r, std::ostream* os) { *os << r.name; }

std::span<const Region> Regions() { return kRegions; }

std::uint64_t RegionWeights() {
  std::uint64_t w = 0;
  for (const Region& r : kRegions) w += r.weight;
  return w;
}

// ---------------------------------------------------------------------------
// Extended numbers for the six-byte store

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

// ---------------------------------------------------------------------------
// Six-byte values

Bytes RandomReal6(Rng& r) {
  // One draw per statement: the order of arguments is not fixed, the cases
  // must be the same with every compiler.
  const std::uint64_t f = r.Next() & ((std::uint64_t{1} << 39) - 1);
  const bool negative = r.Chance(1, 2);
  const auto e = static_cast<std::uint8_t>(r.Below(256));
  return numeric::Real6::FromFields(negative, e, f).bytes();
}

// ---------------------------------------------------------------------------
// Texts for text to number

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

// ---------------------------------------------------------------------------
// The angle routines' inputs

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

}  // namespace sweep
