#include "diedre/fast_command.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "numeric/extended.h"
#include "numeric/fast_text_to_number.h"
#include "numeric/real6_double.h"
#include "numeric/text_to_number.h"

namespace diedre::fast {
namespace {

namespace nf = numeric::fast;
namespace extended = numeric::extended;
using numeric::InUnit;

// A stored value: the bits of the double of the same value (see
// numeric/real6_double.h); zero is +0.
using Value = std::uint64_t;

constexpr Value kSignBit = Value{1} << 63;
constexpr Value kHalfPi = nf::AsDouble(numeric::kHalfPi);
constexpr Value k180 = nf::AsDouble(numeric::k180);
constexpr Value kMinusOne = 0xBFF0000000000000;  // -1.0
constexpr Extended kOne = Extended::FromBits({0x8000000000000000ULL, 0x3FFF});

// The stored value of a significand already rounded to 40 bits, with the
// biased exponent of the six-byte format, as a double.
constexpr Value PackDouble(bool negative, int biased, std::uint64_t significand40) {
  return (negative ? kSignBit : 0) |
         (static_cast<Value>(biased + nf::kDoubleBiasShift) << nf::kDoubleFractionBits) |
         ((significand40 & numeric::Real6::kFractionMask) << nf::kDroppedBits);
}

struct Vec {
  Value x, y, z;
};

// FromExtended's rounding on the 80 bits, as a double; zero (of either sign)
// as 0, as the six-byte format keeps it, and any value outside the stored
// range as 1, which is outside it too. Apart, and not inlined, so that the
// stores stay in registers.
[[gnu::noinline]] Value RoundExactly(const extended::Bits& b) {
  const int biased = b.sign_exponent & extended::kExponentMask;
  if (b.significand == 0) return 0;
  if (biased == 0) return 1;  // an extended denormal: far below the stored range
  const numeric::RoundedSignificand rounded =
      numeric::RoundExtendedSignificand(b.significand, biased - extended::kExponentBias);
  const int e = rounded.exponent + numeric::Real6::kExponentBias;
  if (numeric::RangeOf(e) != numeric::StoredRange::kInside) return 1;  // infinities and NaNs too
  return PackDouble((b.sign_exponent & extended::kSignBit) != 0, e, rounded.significand);
}

// A line's stores, on either engine. A value beyond the stored range (the
// overflow error) and a non-zero one below it (which stores as zero) are only
// noted: they are rare, and the line is then left to the procedure, so that
// no test on the range lies in the way of the arithmetic. Every value stored
// is folded into `seen`, which the x87 engine's status read takes as its
// input, so that the read comes after every operation.
class Notes {
 public:
  Value Note(Value v) {
    const Value magnitude = v & ~kSignBit;
    out_of_range_ |=
        magnitude != 0 && nf::RangeOfMagnitude(magnitude) != numeric::StoredRange::kInside;
    seen_ |= v;
    return v;
  }
  bool out_of_range() const { return out_of_range_; }
  Value seen() const { return seen_; }

 private:
  Value seen_ = 0;
  bool out_of_range_ = false;
};

// The procedure's routines on stored values, step by step in the line's
// unit, each norm computed once: where the shorter ways below leave the store
// in doubt, and for the arccosine, whose square root and quotient go on
// unstored to the arctangent.

template <class Line>
Value NormInUnit(const Vec& v, Line& line) {
  InUnit t = line.X(v.x) * line.X(v.x);
  t = line.X(v.y) * line.X(v.y) + t;
  t = line.X(v.z) * line.X(v.z) + t;
  return line.Store(Sqrt(t));
}

// a b - c d, one component of a cross product.
template <class Line>
Value CrossTermInUnit(Value a, Value b, Value c, Value d, Line& line) {
  return line.Store(line.X(a) * line.X(b) - line.X(c) * line.X(d));
}

template <class Line>
Value DotInUnit(const Vec& u, const Vec& v, Line& line) {
  InUnit t = line.X(u.x) * line.X(v.x);
  t = line.X(u.y) * line.X(v.y) + t;
  t = line.X(u.z) * line.X(v.z) + t;
  return line.Store(t);
}

// d / (|v| |u|), the cosine.
template <class Line>
Value CosineInUnit(Value d, Value nv, Value nu, Line& line) {
  return line.Store(line.X(d) / (line.X(nv) * line.X(nu)));
}

// ArcCosRaw of a cosine other than 0.
template <class Line>
Value ArcCosInUnit(Value c, Line& line) {
  const InUnit x = line.X(c);
  InUnit s = x * x;
  s = kOne - s;
  s = Sqrt(s);
  return line.Store(ArcTan2(s / x, kOne));
}

template <class Line>
Value RadToDegInUnit(Value r, Line& line) {
  InUnit t = line.X(r) * line.X(k180);
  t = t * kInvPi;
  return line.Store(t);
}

#if defined(DIEDRE_EXTENDED_ENGINE_X87)

// One line on the x87 unit: each value loaded as its double, and each store
// FromExtended's rounding.
//
// The value goes out through a double, in the unit's rounding to nearest:
// its top 53 bits then hold the extended value's top 41 bits unless the
// rounding carried into them, which leaves the low 12 bits zero. Only then,
// and only when the double is not the value itself, are the 80 bits read.
class Line {
 public:
  // ToExtended: the double loaded exactly.
  InUnit X(Value v) { return {unit_, Extended(static_cast<long double>(nf::DoubleOfBits(v)))}; }

  Value Store(const Extended& value) {
    const long double x = value.native();
    const Value bits = nf::BitsOfDouble(static_cast<double>(x));
    if ((bits & 0xFFF) == 0 && static_cast<long double>(nf::DoubleOfBits(bits)) != x) {
      return notes_.Note(RoundExactly(value.Bits()));
    }
    return notes_.Note(nf::RoundToReal6(bits));
  }

  // True when no store left the range and the unit raised no error; the
  // flags are otherwise cleared, for the procedure. `last` is the line's
  // result, which the status read waits for.
  bool Decided(Value last) {
    const std::uint16_t status = numeric::x87::StatusAfter(notes_.seen() | last);
    if (notes_.out_of_range() || (status & extended::kErrorFlags) != 0) {
      numeric::x87::ClearFlags();
      return false;
    }
    return true;
  }

 private:
  numeric::ExtendedContext unit_;
  Notes notes_;
};

#else  // the software engine

// One line on the software engine, in a context of its own: each value
// loaded as the unit loads a double, and each store FromExtended's rounding
// on the 80 bits.
class Line {
 public:
  // ToExtended: exact, no flag, for the zero or normal double of a stored
  // value.
  InUnit X(Value v) {
    numeric::soft::Flags none;
    return {unit_, Extended(numeric::soft::FromDouble(nf::DoubleOfBits(v), none))};
  }

  Value Store(const Extended& value) { return notes_.Note(RoundExactly(value.Bits())); }

  // True when no store left the range and no error flag was raised.
  bool Decided(Value /*last*/) {
    return !notes_.out_of_range() && (unit_.FlagsAfter(Extended()) & extended::kErrorFlags) == 0;
  }

 private:
  numeric::ExtendedContext unit_;
  Notes notes_;
};

#endif

// The extended number nearest to 1/pi, as a double (within one unit in its
// last place, which the error bounds below allow for).
constexpr double kInvPiDouble =
    static_cast<double>((kInvPiBits.significand >> 11) + ((kInvPiBits.significand >> 10) & 1)) *
    0x1p-54;
static_assert(kInvPiBits.sign_exponent == 0x3FFD, "1/pi's significand times 2^-65");

// The routines whose result is stored at once, on either engine: each is
// first computed in double precision with a bound on its distance from the
// procedure's extended result. When no midpoint between two stored values
// lies within it, both store alike (numeric::fast::StoreWithin), and the
// unit is not needed; otherwise the routine runs step by step in the line's
// unit. The double arithmetic is IEEE's on every target (SSE2, Advanced
// SIMD, WebAssembly), apart from the extended unit and its flags.
//
// Each bound allows one unit in the last place of the double for every
// operation (2^-52 of its result, so that any rounding mode is covered), the
// procedure's own roundings (2^-64 each, far less), and the rounding of the
// bound itself, with room to spare: for n operations on terms of one sign,
// the result's relative error is below n x 2^-52; for a difference, the
// bound is on the terms' magnitudes. No operand comes near the ends of the
// double range: stored values lie between 2^-128 and 2^127.

constexpr double kUlp = 0x1p-52;
inline double D(Value v) { return nf::DoubleOfBits(v); }

// A difference or a sum of two stored values: by the double operation where
// that is exact (coordinates of one drawing are seldom far enough apart for
// it not to be).
template <class Line>
Value Diff(Value a, Value b, Line& line) {
  Value stored;
  if (nf::ExactDifference(a, b, stored)) return stored;
  return line.Store(line.X(a) - line.X(b));
}
template <class Line>
Value Sum(Value a, Value b, Line& line) {
  Value stored;
  if (nf::ExactDifference(a, b ^ kSignBit, stored)) return stored;
  return line.Store(line.X(a) + line.X(b));
}

// Three products and two sums of terms of one sign, then a square root
// (which halves the sum's relative error): within 2.51 x 2^-52 of it.
template <class Line>
Value Norm(const Vec& v, Line& line) {
  const double x = D(v.x), y = D(v.y), z = D(v.z);
  double t = x * x;
  t = y * y + t;
  t = z * z + t;
  const double root = std::sqrt(t);
  Value stored;
  if (nf::StoreWithin(root, root * (3 * kUlp), stored)) return stored;
  return NormInUnit(v, line);
}

// a b - c d: each product within 2^-52 of itself, the difference within
// 2^-52 of itself, so within 2^-52 (|a b| + |c d| + |a b - c d|) in all.
template <class Line>
Value CrossTerm(Value a, Value b, Value c, Value d, Line& line) {
  const double p = D(a) * D(b), q = D(c) * D(d);
  const double r = p - q;
  Value stored;
  if (nf::StoreWithin(r, (std::fabs(p) + std::fabs(q) + std::fabs(r)) * (2 * kUlp), stored)) {
    return stored;
  }
  return CrossTermInUnit(a, b, c, d, line);
}

// Three products and two sums: within 2^-52 (2 |p1| + 2 |p2| + |p3| + |t|).
template <class Line>
Value Dot(const Vec& u, const Vec& v, Line& line) {
  const double p1 = D(u.x) * D(v.x), p2 = D(u.y) * D(v.y), p3 = D(u.z) * D(v.z);
  double t = p1;
  t = p2 + t;
  t = p3 + t;
  const double bound = (std::fabs(p1) + std::fabs(p2) + std::fabs(p3) + std::fabs(t)) * (4 * kUlp);
  Value stored;
  if (nf::StoreWithin(t, bound, stored)) return stored;
  return DotInUnit(u, v, line);
}

// A product and a quotient: within 2.01 x 2^-52 of the result.
template <class Line>
Value Cosine(Value d, Value nv, Value nu, Line& line) {
  const double c = D(d) / (D(nv) * D(nu));
  Value stored;
  if (nf::StoreWithin(c, std::fabs(c) * (3 * kUlp), stored)) return stored;
  return CosineInUnit(d, nv, nu, line);
}

// The product by 180 is exact (40 bits by 6); then by 1/pi, itself within
// 2^-52 of the procedure's constant: within 2.01 x 2^-52 of the result.
template <class Line>
Value RadToDeg(Value r, Line& line) {
  const double g = D(r) * D(k180) * kInvPiDouble;
  Value stored;
  if (nf::StoreWithin(g, std::fabs(g) * (3 * kUlp), stored)) return stored;
  return RadToDegInUnit(r, line);
}

// The command's steps.

inline Vec Cross(const Vec& u, const Vec& v, Line& line) {
  return {CrossTerm(u.y, v.z, u.z, v.y, line), CrossTerm(u.z, v.x, u.x, v.z, line),
          CrossTerm(u.x, v.y, u.y, v.x, line)};
}

inline Value CosToDeg(Value c, Line& line) {
  if (c == kMinusOne) return k180;
  const Value r = c == 0 ? kHalfPi : ArcCosInUnit(c, line);  // pi/2 for a cosine of 0
  return RadToDeg(r, line);
}

inline Value Angle(const Vec& u, const Vec& v, Line& line) {
  const Value nu = Norm(u, line);
  if (nu == 0) return 0;
  const Value nv = Norm(v, line);
  if (nv == 0) return 0;
  const Value d = Dot(u, v, line);
  const Value c = Cosine(d, nv, nu, line);
  const Value g = CosToDeg(c, line);
  if ((g & kSignBit) == 0) return g;
  return Sum(g, k180, line);
}

// One box: the fast conversion of a plain decimal text, or the procedure's
// conversion, which raises what it raises.
inline Value Box(std::string_view text, char separator) {
  Value v;
  if (nf::PlainDecimal(text, separator, v)) return v;
  return nf::AsDouble(numeric::plain::TextToReal6(text, separator));
}

}  // namespace

bool TryComputeAngle(const CoordinateTexts& texts, char separator, Real6& angle) {
  std::array<Value, kCoordinateCount> v;
  for (std::size_t i = 0; i < kCoordinateCount; ++i) v[i] = Box(texts[i], separator);
  Line line;
  const auto diff = [&line](Value a, Value b) { return Diff(a, b, line); };
  const Vec sa{diff(v[kXa], v[kXs]), diff(v[kYa], v[kYs]), diff(v[kZa], v[kZs])};
  const Vec sb{diff(v[kXb], v[kXs]), diff(v[kYb], v[kYs]), diff(v[kZb], v[kZs])};
  const Vec sc{diff(v[kXc], v[kXs]), diff(v[kYc], v[kYs]), diff(v[kZc], v[kZs])};
  const Vec n1 = Cross(sb, sa, line);
  const Vec n2 = Cross(sc, sb, line);
  const Value a = Angle(n1, n2, line);
  if (!line.Decided(a)) return false;
  angle = nf::FromDouble(a);
  return true;
}

namespace detail {
namespace {

Vec ToVec(const TVector& v) { return {nf::AsDouble(v.x), nf::AsDouble(v.y), nf::AsDouble(v.z)}; }

template <class Routine>
std::optional<Real6> Alone(Routine routine) {
  Line line;
  const Value r = routine(line);
  if (!line.Decided(r)) return std::nullopt;
  return nf::FromDouble(r);
}

}  // namespace

std::optional<Real6> Norm(const TVector& v) {
  return Alone([&](Line& line) { return Norm(ToVec(v), line); });
}
std::optional<Real6> CrossTerm(Real6 a, Real6 b, Real6 c, Real6 d) {
  return Alone([&](Line& line) {
    return CrossTerm(nf::AsDouble(a), nf::AsDouble(b), nf::AsDouble(c), nf::AsDouble(d), line);
  });
}
std::optional<Real6> Dot(const TVector& u, const TVector& v) {
  return Alone([&](Line& line) { return Dot(ToVec(u), ToVec(v), line); });
}
std::optional<Real6> Cosine(Real6 d, Real6 nv, Real6 nu) {
  return Alone([&](Line& line) {
    return Cosine(nf::AsDouble(d), nf::AsDouble(nv), nf::AsDouble(nu), line);
  });
}
std::optional<Real6> RadToDeg(Real6 r) {
  return Alone([&](Line& line) { return RadToDeg(nf::AsDouble(r), line); });
}

}  // namespace detail

}  // namespace diedre::fast
