// FPATAN, correctly rounded: its method, its two evaluations and the
// rounding test that chooses between them.
#include <bit>
#include <cstdint>
#include <vector>

#include "numeric/soft/pack.h"
#include "numeric/soft/testing.h"

namespace numeric::soft {
namespace internal {

// Method. Let t = min(|y|, |x|) / max(|y|, |x|), in (0, 1]. Every finite
// non-zero pair gives a = atan(t) and one of a, pi/2 - a, pi - a, pi/2 + a
// (by which of |y|, |x| is larger and the sign of x), with the sign of y.
//   - t < 2^-4 (the exponents differ by 5 or more): a = t * g(t^2),
//     g(z) = 1 - z/3 + z^2/5 - ..., with t = q * 2^-d, q the quotient of the
//     significands; the result keeps the scale 2^-d, so that denormal results
//     keep their full relative precision.
//   - otherwise t = A / B with integers A, B < 2^68; k = round(16 t) and
//     atan(t) = atan(k/16) + atan(u), u = (16A - kB) / (16B + kA), |u| <= 1/32,
//     atan(u) by its alternating odd series (10 bits per term).
//   - atan(k/16) and pi/4 = atan(1/2) + atan(1/3) by Euler's series
//     atan(p/q) = pq/(p^2+q^2) * sum_n (2n)!!/(2n+1)!! * (p^2/(p^2+q^2))^n,
//     every term positive, each from the previous by one product and one
//     quotient by small integers, ratio at most 1/2.
// Everything is computed in fixed point with F 64-bit fraction words and one
// integer word, and every value carries a bound on its error in units of
// 2^-64F, worked out as it is computed (running error analysis, every rule
// below rounding its bound up). Truncation is the only rounding.
//
// Rounding (Ziv). With V the approximation and E its bound, the true value
// lies strictly inside (V - E, V + E): it is never a dyadic rational, so never
// an end. Rounding to the format is monotone, so when both ends round to the
// same value with the same flags, that is the correctly rounded result of the
// true value, with its flags. Each end is rounded with a sticky bit forced
// on: the true value is inexact and lies strictly inside, so an end that is
// itself a half-way point stands for the values just inside it.
// When the test fails, F doubles and everything is computed again.
//
// Why it ends. The bounds grow with the number of terms (about 64F/8), so
// E * 2^-64F tends to 0 as F doubles, and the test fails only while a
// rounding boundary (a half-way point between two results, or the tininess
// threshold, which is one too) lies within E of V. Those boundaries are
// dyadic rationals. The true value never is one: for a rational t != 0,
// atan(t) is transcendental (if atan(t) = b with b algebraic and non-zero,
// tan(b) = t would be algebraic, which Lindemann-Weierstrass forbids, e^(2ib)
// being transcendental), and the same holds for pi/2 - a, pi - a, pi/2 + a
// (their tangents are 1/t, -t, -1/t) and for m pi / 4 (pi is transcendental).
// So its distance to every boundary is positive, and some F makes E smaller
// than it. No bound on that F is known for a function of two 64-bit
// operands; the pairs nearest to a boundary that a search finds (continued
// fractions of the tangent of a half-way point) come within about 2^-128 of
// it, which the first evaluation, at F = 3 and an error below 2^-180, settles.

namespace {

// A non-negative fixed-point number: F fraction words and one integer word,
// least significant first, and a bound on its error in units of 2^-64F.
struct Fx {
  std::vector<u64> w;
  u64 err = 0;
  int F() const { return static_cast<int>(w.size()) - 1; }
};

Fx MakeFx(int f, u64 integer = 0) {
  Fx r;
  r.w.assign(static_cast<std::size_t>(f) + 1, 0);
  r.w[static_cast<std::size_t>(f)] = integer;
  return r;
}

bool IsZero(const Fx& a) {
  for (u64 x : a.w) {
    if (x != 0) return false;
  }
  return true;
}

// The index of the highest set bit, -1 for zero.
int TopBit(const Fx& a) {
  for (std::size_t i = a.w.size(); i-- > 0;) {
    if (a.w[i] != 0) return static_cast<int>(64 * i) + 63 - std::countl_zero(a.w[i]);
  }
  return -1;
}

// A k with a < 2^k.
int MagnitudeExponent(const Fx& a) {
  const int top = TopBit(a);
  return top < 0 ? -64 * a.F() - 64 : top + 1 - 64 * a.F();
}

// An upper bound of e * 2^k, for e >= 0.
u64 Scale(u64 e, int k) {
  if (k >= 0) return e << k;  // k is small: the operands are below 16
  if (k <= -64) return e != 0 ? 1 : 0;
  const u64 mask = (u64{1} << -k) - 1;
  return (e >> -k) + ((e & mask) != 0 ? 1 : 0);
}

int CompareFx(const Fx& a, const Fx& b) {
  for (std::size_t i = a.w.size(); i-- > 0;) {
    if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
  }
  return 0;
}

Fx AddFx(const Fx& a, const Fx& b) {
  Fx r = a;
  u64 carry = 0;
  for (std::size_t i = 0; i < r.w.size(); ++i) {
    const u128 s = u128{a.w[i]} + b.w[i] + carry;
    r.w[i] = static_cast<u64>(s);
    carry = static_cast<u64>(s >> 64);
  }
  r.err = a.err + b.err;
  return r;
}

// a - b for a >= b.
Fx SubFx(const Fx& a, const Fx& b) {
  Fx r = a;
  u64 borrow = 0;
  for (std::size_t i = 0; i < r.w.size(); ++i) {
    const u64 d = a.w[i] - b.w[i];
    const u64 next = (a.w[i] < b.w[i] || d < borrow) ? 1 : 0;
    r.w[i] = d - borrow;
    borrow = next;
  }
  r.err = a.err + b.err;
  return r;
}

// The product truncated to F fraction words. Error: |a||eb| + |b||ea| +
// ea eb from the operands (the last below one unit while both bounds are
// below 2^32), and below one unit from the truncation.
Fx MulFx(const Fx& a, const Fx& b) {
  const std::size_t n = a.w.size();
  const std::size_t f = n - 1;
  // The full product; on the stack at the usual sizes.
  u64 small[16] = {};
  std::vector<u64> large;
  u64* p = small;
  if (2 * n > 16) {
    large.assign(2 * n, 0);
    p = large.data();
  }
  for (std::size_t i = 0; i < n; ++i) {
    u64 carry = 0;
    for (std::size_t j = 0; j < n; ++j) {
      const u128 t = u128{a.w[i]} * b.w[j] + p[i + j] + carry;
      p[i + j] = static_cast<u64>(t);
      carry = static_cast<u64>(t >> 64);
    }
    p[i + n] = carry;
  }
  Fx r = MakeFx(a.F());
  for (std::size_t i = 0; i < n; ++i) r.w[i] = p[i + f];
  r.err = Scale(a.err, MagnitudeExponent(b)) + Scale(b.err, MagnitudeExponent(a)) + 2;
  return r;
}

// a * m, exact; the caller keeps it below 2^64.
Fx MulSmall(const Fx& a, u64 m) {
  Fx r = a;
  u64 carry = 0;
  for (std::size_t i = 0; i < r.w.size(); ++i) {
    const u128 t = u128{a.w[i]} * m + carry;
    r.w[i] = static_cast<u64>(t);
    carry = static_cast<u64>(t >> 64);
  }
  r.err = a.err * m;
  return r;
}

// a / d truncated: error ea / d, and below one unit.
Fx DivSmall(const Fx& a, u64 d) {
  Fx r = a;
  u64 rem = 0;
  for (std::size_t i = r.w.size(); i-- > 0;) {
    const u128 cur = (u128{rem} << 64) | a.w[i];
    r.w[i] = static_cast<u64>(cur / d);
    rem = static_cast<u64>(cur % d);
  }
  r.err = (a.err + d - 1) / d + 1;
  return r;
}

// a * 2^-s truncated.
Fx ShiftRightFx(const Fx& a, int s) {
  if (s <= 0) return a;
  Fx r = MakeFx(a.F());
  const std::size_t words = static_cast<std::size_t>(s / 64);
  const int bits = s % 64;
  for (std::size_t i = 0; i + words < a.w.size(); ++i) {
    u64 v = a.w[i + words] >> bits;
    if (bits != 0 && i + words + 1 < a.w.size()) v |= a.w[i + words + 1] << (64 - bits);
    r.w[i] = v;
  }
  r.err = Scale(a.err, -s) + 1;
  return r;
}

// num / den for integers, num / den < 2^64, den < 2^127, truncated.
Fx Quotient(int f, u128 num, u128 den) {
  Fx r = MakeFx(f);
  r.w[static_cast<std::size_t>(f)] = static_cast<u64>(num / den);
  u128 rem = num % den;
  for (std::size_t i = static_cast<std::size_t>(f); i-- > 0;) {
    if ((den >> 64) == 0) {
      const u128 cur = rem << 64;  // rem < den < 2^64
      r.w[i] = static_cast<u64>(cur / den);
      rem = cur % den;
    } else {
      u64 word = 0;
      for (int b = 0; b < 64; ++b) {
        rem <<= 1;  // rem < den < 2^127
        word <<= 1;
        if (rem >= den) {
          rem -= den;
          word |= 1;
        }
      }
      r.w[i] = word;
    }
  }
  r.err = 1;
  return r;
}

// atan(p / q), 0 < p <= q <= 16, by Euler's series. Term n is term n - 1
// times 2n p^2 / ((2n+1)(p^2+q^2)) <= 1/2, every term computed from below.
// When a term comes out as 0 its true value is at most its bound e, and the
// terms left out sum to at most 2e.
Fx AtanRatio(int f, u64 p, u64 q) {
  const u64 s = p * p + q * q;
  Fx term = Quotient(f, u128{p * q}, u128{s});
  Fx sum = term;
  for (u64 n = 1;; ++n) {
    term = DivSmall(MulSmall(term, 2 * n * p * p), (2 * n + 1) * s);
    if (IsZero(term)) {
      sum.err += 2 * term.err + 1;
      return sum;
    }
    sum = AddFx(sum, term);
  }
}

Fx QuarterPi(int f) {  // pi/4 = atan(1/2) + atan(1/3)
  return AddFx(AtanRatio(f, 1, 2), AtanRatio(f, 1, 3));
}

// The constants at the first precision, computed once (thread-safe static).
struct Table {
  Fx quarter_pi;
  std::vector<Fx> atan_sixteenths;  // atan(k/16), k = 0..16
};

const Table& FirstTable() {
  static const Table table = [] {
    Table t;
    t.quarter_pi = QuarterPi(testing::kFirstLimbs);
    t.atan_sixteenths.push_back(MakeFx(testing::kFirstLimbs));
    for (u64 k = 1; k <= 16; ++k) t.atan_sixteenths.push_back(AtanRatio(testing::kFirstLimbs, k, 16));
    return t;
  }();
  return table;
}

Fx QuarterPiAt(int f) {
  return f == testing::kFirstLimbs ? FirstTable().quarter_pi : QuarterPi(f);
}

Fx AtanSixteenthsAt(int f, u64 k) {
  if (f == testing::kFirstLimbs) return FirstTable().atan_sixteenths[static_cast<std::size_t>(k)];
  return k == 0 ? MakeFx(f) : AtanRatio(f, k, 16);
}

// sum_n (-1)^n z^n / (2n+1) for 0 <= z <= 2^-8 given, starting from `first`
// (w for atan(w) = w - w^3/3 + ..., 1 for g(z)) and multiplying by z. The
// true terms decrease, so the terms left out once a power comes out as 0 sum
// to at most that power's bound.
Fx AlternatingSeries(const Fx& first, const Fx& z) {
  Fx positive = first;
  Fx negative = MakeFx(first.F());
  Fx power = first;
  for (u64 n = 1;; ++n) {
    power = MulFx(power, z);
    if (IsZero(power)) {
      Fx r = SubFx(positive, negative);
      r.err += power.err + 1;
      return r;
    }
    const Fx term = DivSmall(power, 2 * n + 1);
    if ((n & 1) != 0) {
      negative = AddFx(negative, term);
    } else {
      positive = AddFx(positive, term);
    }
  }
}

// A magnitude V * 2^scale and its bound.
struct Approximation {
  Fx v;
  int scale = 0;
};

// The bits of v from bit `top` (its highest set bit) down, 128 of them, the
// rest as a sticky bit.
u128 Extract128(const Fx& v, int top) {
  const int low = top - 127;  // the bit that lands in bit 0
  u128 sig = 0;
  bool sticky = false;
  for (std::size_t i = 0; i < v.w.size(); ++i) {
    const u64 word = v.w[i];
    if (word == 0) continue;                     // every word above `top` is
    const int at = 64 * static_cast<int>(i) - low;  // where its bit 0 goes: at <= 127
    if (at >= 0) {
      sig |= u128{word} << at;
    } else if (at > -64) {
      sig |= u128{word >> -at};
      if ((word << (64 + at)) != 0) sticky = true;
    } else {
      sticky = true;
    }
  }
  return sig | (sticky ? 1 : 0);
}

// v * 2^scale rounded to the format, as a value known to be inexact.
Value RoundInexact(const Fx& v, int scale, bool negative, Flags& flags) {
  const int top = TopBit(v);
  const u128 sig = Extract128(v, top) | 1;
  return RoundPack(SignWord(negative), top - 64 * v.F() + scale + kBias, sig, flags);
}

// The Ziv test: the rounded result when both ends of the interval agree.
bool RoundIfSettled(const Approximation& a, bool negative, Value& out, Flags& flags) {
  Fx e = MakeFx(a.v.F());
  e.w[0] = a.v.err;
  if (CompareFx(a.v, e) <= 0) return false;
  const Fx lo = SubFx(a.v, e);
  const Fx hi = AddFx(a.v, e);
  Flags f_lo, f_hi;
  const Value r_lo = RoundInexact(lo, a.scale, negative, f_lo);
  const Value r_hi = RoundInexact(hi, a.scale, negative, f_hi);
  if (!SameBits(r_lo, r_hi) || f_lo.bits != f_hi.bits) return false;
  out = r_lo;
  flags.Raise(f_lo.bits);
  return true;
}

// The magnitude of atan2 for finite non-zero operands, at F fraction words.
Approximation Evaluate(const Unpacked& uy, const Unpacked& ux, int f) {
  const bool y_larger = uy.exponent > ux.exponent ||
                        (uy.exponent == ux.exponent && uy.significand > ux.significand);
  const Unpacked& num = y_larger ? ux : uy;
  const Unpacked& den = y_larger ? uy : ux;
  const int d = den.exponent - num.exponent;  // >= 0 since num <= den
  Fx a;  // atan(t), absolute
  if (d >= 5) {
    // t = q 2^-d, q in (1/2, 2); atan(t) = q g(t^2) 2^-d, t^2 <= 2^-8.
    const Fx q = Quotient(f, u128{num.significand}, u128{den.significand});
    const Fx z = ShiftRightFx(MulFx(q, q), 2 * d);
    const Fx w = MulFx(q, AlternatingSeries(MakeFx(f, 1), z));
    if (!y_larger && !ux.negative) return {w, -d};
    a = ShiftRightFx(w, d);
  } else {
    const u128 big_a = num.significand;
    const u128 big_b = u128{den.significand} << d;
    const u64 k = static_cast<u64>((32 * big_a + big_b) / (2 * big_b));  // round(16 t)
    const u128 plus = 16 * big_a, minus = k * big_b;
    const bool u_negative = plus < minus;
    const u128 numerator = u_negative ? minus - plus : plus - minus;
    const u128 denominator = 16 * big_b + k * big_a;
    const Fx u = Quotient(f, numerator, denominator);
    const Fx atan_u = AlternatingSeries(u, MulFx(u, u));
    const Fx base = AtanSixteenthsAt(f, k);
    a = u_negative ? SubFx(base, atan_u) : AddFx(base, atan_u);
  }
  const Fx quarter = QuarterPiAt(f);
  if (!ux.negative) {
    if (!y_larger) return {a, 0};
    return {SubFx(MulSmall(quarter, 2), a), 0};  // pi/2 - a
  }
  if (!y_larger) return {SubFx(MulSmall(quarter, 4), a), 0};  // pi - a
  return {AddFx(MulSmall(quarter, 2), a), 0};                 // pi/2 + a
}

// One case the passes would settle only at a great precision: t = |y/x| a
// dyadic rational (x a power of two times a divisor of y's significand) so
// small that t^2 lies below every bit held, with the result atan(t) itself
// (x > 0, |y| < |x|). Then t may be a half-way point of the denormal grid, and
// atan(t) = t - t^3/3 + ... lies below it by about 2^-2d t, which the passes
// would resolve only at some 2d bits. But t is known exactly, as q 2^-d with
// q on the grid of F fraction words, and the true value lies strictly inside
// (q - 1, q) units of that grid when t^3/3 < 2^(-64F-d), i.e. q^3 2^(64F-2d)/3
// < 1, which 2d >= 64F + 3 gives (q < 2). No grid point lies inside, and every
// rounding boundary of the result is a grid point (the result's 65th bit
// lies at most 65 bits below q's leading bit, and the grid holds 64F - 1,
// enough from F = 2 on), so the true value rounds as q - 1 unit plus the
// sticky bit does.
bool ExactTinyQuotient(const Unpacked& uy, const Unpacked& ux, int first_limbs, Value& out,
                       Flags& flags) {
  const int f = first_limbs < 2 ? 2 : first_limbs;
  if (ux.negative || uy.kind != Kind::kFinite || ux.kind != Kind::kFinite) return false;
  const int d = ux.exponent - uy.exponent;
  if (2 * d < 64 * f + 3) return false;  // and so |y| < |x|
  const u64 odd = ux.significand >> std::countr_zero(ux.significand);
  if (uy.significand % odd != 0) return false;  // t is not dyadic
  // q = Y / X exactly: X's odd part divides Y, and the power of two left
  // needs at most 63 fraction bits.
  Fx q = Quotient(f, u128{uy.significand}, u128{ux.significand});
  Fx one = MakeFx(f);
  one.w[0] = 1;
  q = SubFx(q, one);
  out = RoundInexact(q, -d, uy.negative, flags);
  return true;
}

// ---- The first pass, in two words ----------------------------------------
//
// The same reductions, in fixed point with 126 fraction bits in one unsigned
// __int128 (values below 4), every error bound in units of 2^-126 worked out
// by hand below and rounded up, and the same Ziv test. Only a pair the test
// cannot settle (a result within some 2^-120 of a rounding boundary, or of
// the tininess threshold) goes on to the passes above, which stay the
// reference.
//   - t < 2^-4: q = num / den of the significands, z = q^2 2^-2d, and
//     atan(t) = q g(z) 2^-d with g(z) = sum (-1)^n z^n / (2n+1) to the
//     first term below 2^-130, by Horner's rule;
//   - otherwise t = q 2^-d to 126 bits, k = round(128 t) and
//     atan(t) = atan(k/128) + atan(u), u = (t - k/128) / (1 + t k/128),
//     |u| <= 2^-8 (give or take the error of t), atan(u) = u g(u^2) with
//     eight terms; 1 / (1 + t k/128) from a 64-bit quotient and one Newton
//     step. atan(k/128), pi/2 and pi come from numeric/atan_table.inc
//     (tools/gen_atan_table.c, MPFR), each within half a unit.
// Measured with bench/soft_engine ("atan2, first pass"), alternately on the
// same pairs of any octant: 55 ns with it against 1,090 ns for the passes
// alone; it settles all but some 2 in 1,000 of the sweep's random pairs
// (tests/sweeps/engine_soft_sweep.cpp), the passes the rest.

#include "numeric/atan_table.inc"

constexpr u128 Words(const std::uint64_t (&c)[2]) { return (u128{c[0]} << 64) | c[1]; }

constexpr int kQ = 126;  // fraction bits
constexpr u128 kOne = u128{1} << kQ;

// floor(a b / 2^126) for a b < 2^254: the truncation loses less than a unit.
u128 Mul126(u128 a, u128 b) {
  const u64 a0 = static_cast<u64>(a), a1 = static_cast<u64>(a >> 64);
  const u64 b0 = static_cast<u64>(b), b1 = static_cast<u64>(b >> 64);
  const u128 p00 = u128{a0} * b0, p01 = u128{a0} * b1, p10 = u128{a1} * b0, p11 = u128{a1} * b1;
  const u128 mid = (p00 >> 64) + static_cast<u64>(p01) + static_cast<u64>(p10);
  const u128 high = p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);  // bits 128 and up
  return (high << 2) | (static_cast<u64>(mid) >> 62);
}

// floor(2^126 / (2n + 1)), n = 0 .. 16: within a unit.
struct InverseOdds {
  u128 c[17];
};
constexpr InverseOdds MakeInverseOdds() {
  InverseOdds t{};
  for (unsigned n = 0; n < 17; ++n) t.c[n] = kOne / (2 * n + 1);
  return t;
}
constexpr InverseOdds kInverseOdd = MakeInverseOdds();

// sum_{n < terms} (-1)^n z^n / (2n+1) for z <= 2^-8 (2^126 z given within
// ez units), by Horner's rule from the last term. Each step c_n - z h adds a
// unit for c_n, a unit for the product, z times the error of h (which stays
// below 8) and h <= 1 times ez: below ez + 3 in all, the last step's c_0
// being exact. The terms left out are the caller's.
u128 SeriesG(u128 z, int terms) {
  u128 h = kInverseOdd.c[terms - 1];
  for (int n = terms - 2; n >= 0; --n) h = kInverseOdd.c[n] - Mul126(z, h);
  return h;
}

// floor(2^126 a / b) for significands a <= 2b: within a unit.
u128 Quotient126(u64 a, u64 b) {
  const u128 n = u128{a} << 62;
  const u64 hi = static_cast<u64>(n / b);
  const u64 rest = static_cast<u64>(n - u128{hi} * b);  // < b
  const u64 lo = static_cast<u64>((u128{rest} << 64) / b);
  return (u128{hi} << 64) | lo;
}

// 2^252 / D for 2^126 <= D <= 2^127, within 18 units: r0 = 2^124 / (D >> 64)
// is 2^62 / D to a relative 2^-61, the step r0 (2 - D r0) squares that
// (2^-122, 16 units at most), and its two products lose a unit each.
u128 Reciprocal126(u128 d) {
  const u64 d64 = static_cast<u64>(d >> 64);
  const u128 r0 = ((u128{1} << 124) / d64) << 64;
  const u128 e = (u128{2} << kQ) - Mul126(d, r0);
  return Mul126(r0, e);
}

struct FastApproximation {
  u128 v;       // |atan2| within err units of v 2^(scale - 126)
  int scale;
  u128 err;
};

FastApproximation FastEvaluate(const Unpacked& uy, const Unpacked& ux) {
  const bool y_larger = uy.exponent > ux.exponent ||
                        (uy.exponent == ux.exponent && uy.significand > ux.significand);
  const Unpacked& num = y_larger ? ux : uy;
  const Unpacked& den = y_larger ? uy : ux;
  const int d = den.exponent - num.exponent;  // >= 0
  // q < 2 within 1 unit (q <= 1 when d = 0).
  const u128 q = Quotient126(num.significand, den.significand);
  u128 a, a_err;  // atan(t), absolute
  if (d >= 5) {
    // q^2 within 2q + 1 + 1 <= 6, z within 6 2^-2d + 1 <= 2 (shifted out
    // entirely, it is below a unit).
    const u128 qq = Mul126(q, q);
    const u128 z = 2 * d >= 128 ? 0 : qq >> (2 * d);
    // z <= 2^(2 - 2d): z^terms <= 2^-130 with terms (2d - 2) >= 130.
    const int terms = (130 + 2 * d - 3) / (2 * d - 2);
    const u128 g = SeriesG(z, terms);  // within 2 + 3 + 1 for the tail = 6
    // w = q g within q 6 + g 1 + 1 <= 14.
    const u128 w = Mul126(q, g);
    if (!y_larger && !ux.negative) return {w, -d, 14};
    a = d >= 128 ? 0 : w >> d;  // within 14 2^-5 + 1 <= 2
    a_err = 2;
  } else {
    const u128 t = q >> d;  // in [2^-5, 1], within 2
    const u64 k = static_cast<u64>((t + (u128{1} << (kQ - 8))) >> (kQ - 7));  // round(128 t)
    const u128 c = u128{k} << (kQ - 7);
    const bool u_negative = t < c;
    const u128 n = u_negative ? c - t : t - c;  // within 2
    // 1 + t k/128 in [1, 2], within 2 k/128 + 1 <= 3.
    const u128 den_u = kOne + (t >> 7) * k + (((t & 127) * k) >> 7);
    // u = n / den_u: within 2 from n (den_u >= 1), 3 n / den_u^2 < 1 from
    // den_u, n 18 < 1 from the reciprocal and 1 from the product: 5.
    const u128 u = Mul126(n, Reciprocal126(den_u));
    // u^2 within 2 u 5 + 1 <= 2; g within 2 + 3, and the tail
    // u^16 / 17 < 2^-128: 6.
    const u128 g = SeriesG(Mul126(u, u), 8);
    // atan(u) = u g within u 6 + g 5 + 1 <= 7.
    const u128 atan_u = Mul126(u, g);
    const u128 base = Words(kAtanOf128ths[k]);  // within 1/2; >= atan(4/128) > atan_u
    a = u_negative ? base - atan_u : base + atan_u;
    a_err = 8;
  }
  const u128 half_pi = Words(kHalfPiFixed126), pi = Words(kPiFixed126);  // each within 1/2
  if (!ux.negative) {
    if (!y_larger) return {a, 0, a_err};
    return {half_pi - a, 0, a_err + 1};
  }
  if (!y_larger) return {pi - a, 0, a_err + 1};
  return {half_pi + a, 0, a_err + 1};
}

// v 2^(scale - 126), inexact, rounded to the format.
Value RoundInexact126(u128 v, int scale, bool negative, Flags& flags) {
  const u64 hi = static_cast<u64>(v >> 64);
  const int lead = hi != 0 ? 64 + 63 - std::countl_zero(hi) : 63 - std::countl_zero(static_cast<u64>(v));
  return RoundPack(SignWord(negative), lead - kQ + scale + kBias, (v << (127 - lead)) | 1, flags);
}

// The Ziv test on the first pass, as RoundIfSettled.
bool FastSettled(const FastApproximation& a, bool negative, Value& out, Flags& flags) {
  if (a.v <= a.err) return false;
  Flags f_lo, f_hi;
  const Value r_lo = RoundInexact126(a.v - a.err, a.scale, negative, f_lo);
  const Value r_hi = RoundInexact126(a.v + a.err, a.scale, negative, f_hi);
  if (!SameBits(r_lo, r_hi) || f_lo.bits != f_hi.bits) return false;
  out = r_lo;
  flags.Raise(f_lo.bits);
  return true;
}

}  // namespace
}  // namespace internal

using namespace internal;

namespace testing {

bool Atan2Fast(Value y, Value x, Flags& flags, Value& out) {
  const Unpacked uy = Unpack(y);
  const Unpacked ux = Unpack(x);
  if (uy.kind != Kind::kFinite || ux.kind != Kind::kFinite) return false;
  Flags f;
  DenormalOperands(uy, ux, f);
  if (!FastSettled(FastEvaluate(uy, ux), uy.negative, out, f)) return false;
  flags.Raise(f.bits);
  return true;
}

AtanApproximation Atan2FastApproximation(Value y, Value x) {
  const FastApproximation a = FastEvaluate(Unpack(y), Unpack(x));
  // v 2^(scale - 126) = v 2^((scale + 2) - 128): two fraction words, the
  // same units.
  return {{static_cast<u64>(a.v), static_cast<u64>(a.v >> 64)}, a.scale + 2,
          static_cast<u64>(a.err)};
}

AtanApproximation Atan2Approximation(Value y, Value x, int limbs) {
  const Approximation a = Evaluate(Unpack(y), Unpack(x), limbs);
  return {a.v.w, a.scale, a.v.err};
}

Value Atan2From(Value y, Value x, Flags& flags, int first_limbs, AtanTrace* trace) {
  const Unpacked uy = Unpack(y);
  const Unpacked ux = Unpack(x);
  Value result;
  if (NaNOrUnsupported(y, uy, x, ux, flags, result)) return result;
  DenormalOperands(uy, ux, flags);
  // The exact results, and the multiples of pi/4.
  u64 quarters = 0;
  if (uy.kind == Kind::kZero) {
    if (!ux.negative) return y;  // (+-0, +0 or x > 0)
    quarters = 4;
  } else if (uy.kind == Kind::kInfinity) {
    quarters = ux.kind != Kind::kInfinity ? 2 : ux.negative ? 3 : 1;
  } else if (ux.kind == Kind::kZero) {
    quarters = 2;
  } else if (ux.kind == Kind::kInfinity) {
    if (!ux.negative) return Zero(uy.negative);
    quarters = 4;
  }
  if (quarters == 0 && ExactTinyQuotient(uy, ux, first_limbs, result, flags)) {
    if (trace != nullptr) *trace = {1, first_limbs < 2 ? 2 : first_limbs, true};
    return result;
  }
  // Doubling from at least one word: from none it would never grow.
  for (int f = first_limbs < 1 ? 1 : first_limbs;; f *= 2) {
    const Approximation a =
        quarters != 0 ? Approximation{MulSmall(QuarterPiAt(f), quarters), 0} : Evaluate(uy, ux, f);
    if (trace != nullptr) {
      ++trace->passes;
      trace->limbs = f;
    }
    if (RoundIfSettled(a, uy.negative, result, flags)) return result;
  }
}

}  // namespace testing

Value Atan2(Value y, Value x, Flags& flags) {
  Value result;
  if (testing::Atan2Fast(y, x, flags, result)) return result;
  return testing::Atan2From(y, x, flags, testing::kFirstLimbs, nullptr);
}

}  // namespace numeric::soft
