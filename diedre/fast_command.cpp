#include "diedre/fast_command.h"

#include <array>
#include <bit>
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
constexpr Extended kOne = Extended::FromBits({0x8000000000000000ULL, 0x3FFF});

// The stored value of a significand already rounded to 40 bits, with the
// biased exponent of the six-byte format, as a double.
constexpr Value PackDouble(bool negative, int biased, std::uint64_t significand40) {
  return (negative ? kSignBit : 0) |
         (static_cast<Value>(biased + nf::kDoubleBiasShift) << nf::kDoubleFractionBits) |
         ((significand40 & numeric::Real6::kFractionMask) << nf::kDroppedBits);
}

#if defined(DIEDRE_EXTENDED_ENGINE_X87)

// One line on the x87 unit: each value loaded as its double, and each store
// FromExtended's rounding. A value beyond the stored range (the overflow
// error) and a non-zero one below it (which stores as zero) are only noted:
// they are rare, and the line is then left to the procedure, so that no test
// on the range lies in the way of the arithmetic. Every value stored is
// folded into `seen_`, which the status read takes as its input, so that the
// read comes after every operation.
//
// The value goes out through a double, in the unit's rounding to nearest:
// its top 53 bits then hold the extended value's top 41 bits unless the
// rounding carried into them, which leaves the low 12 bits zero. Only then,
// and only when the double is not the value itself, are the 80 bits read.
class Line {
 public:
  // A stored value: its double's bits.
  using Stored = Value;
  static constexpr Stored FromDouble(Value v) { return v; }
  static Real6 ToReal6(Stored v) { return nf::FromDouble(v); }
  static constexpr bool IsZero(Stored v) { return v == 0; }
  static constexpr bool IsNegative(Stored v) { return (v & kSignBit) != 0; }
  static constexpr bool Same(Stored a, Stored b) { return a == b; }

  // ToExtended: the double loaded exactly.
  InUnit X(Value v) { return {unit_, Extended(static_cast<long double>(std::bit_cast<double>(v)))}; }

  // A stored difference, the routines' first step.
  Value Diff(Value a, Value b) { return Store(X(a) - X(b)); }

  Value Store(const Extended& value) {
    const long double x = value.native();
    const auto bits = std::bit_cast<Value>(static_cast<double>(x));
    if ((bits & 0xFFF) == 0 && static_cast<long double>(std::bit_cast<double>(bits)) != x) {
      return Note(RoundExactly(x));
    }
    return Note(nf::RoundToReal6(bits));
  }

  // True when no store left the range and the unit raised no error; the
  // flags are otherwise cleared, for the procedure. `last` is the line's
  // result, which the status read waits for.
  bool Decided(Value last) {
    const std::uint16_t status = numeric::x87::StatusAfter(seen_ | last);
    if (out_of_range_ || (status & extended::kErrorFlags) != 0) {
      numeric::x87::ClearFlags();
      return false;
    }
    return true;
  }

 private:
  Value Note(Value v) {
    const Value magnitude = v & ~kSignBit;
    out_of_range_ |=
        magnitude != 0 && nf::RangeOfMagnitude(magnitude) != numeric::StoredRange::kInside;
    seen_ |= v;
    return v;
  }

  // The 80 bits rounded as the store rounds them, as a double; zero as 0, and
  // any value outside the stored range as 1, which is outside it too. Apart,
  // and not inlined, so that the stores stay in registers.
  [[gnu::noinline]] static Value RoundExactly(long double x) {
    const extended::Bits b = numeric::x87::BitsOf(x);
    const int biased = b.sign_exponent & extended::kExponentMask;
    if (b.significand == 0) return 0;
    if (biased == 0) return 1;  // an extended denormal: far below the stored range
    const numeric::RoundedSignificand rounded = numeric::RoundExtendedSignificand(
        b.significand, biased - extended::kExponentBias);
    const int e = rounded.exponent + numeric::Real6::kExponentBias;
    if (numeric::RangeOf(e) != numeric::StoredRange::kInside) return 1;
    return PackDouble((b.sign_exponent & extended::kSignBit) != 0, e, rounded.significand);
  }

  numeric::ExtendedContext unit_;
  Value seen_ = 0;
  bool out_of_range_ = false;
};

#else  // the software engine

// One line on the software engine, in a context of its own: each stored
// value kept as its extended bits, so that it is loaded as it is, and each
// store FromExtended's rounding on the 64-bit significand. A value beyond the
// stored range (the overflow error, or not finite) and a non-zero one below
// it (which stores as zero) are only noted, and the line is then left to the
// procedure, as an error flag leaves it.
class Line {
 public:
  using Stored = numeric::soft::Value;

  // A stored value's double, as the fast conversion gives it: zero or
  // normal, its exponent well inside the extended range. Exact.
  static constexpr Stored FromDouble(Value v) {
    if ((v & ~kSignBit) == 0) return {};
    constexpr int kBiasShift = extended::kExponentBias - 1023;
    constexpr unsigned kFractionShift = extended::kSignificandBits - 1 - nf::kDoubleFractionBits;
    const auto biased = static_cast<int>((v >> nf::kDoubleFractionBits) & nf::kDoubleExponentMask);
    return {(std::uint64_t{1} << 63) | (v << kFractionShift),
            static_cast<std::uint16_t>(((v >> 48) & extended::kSignBit) |
                                       static_cast<Value>(biased + kBiasShift))};
  }
  static Real6 ToReal6(Stored v) {
    if (IsZero(v)) return Real6();
    const int e = (v.sign_exponent & extended::kExponentMask) - extended::kExponentBias +
                  Real6::kExponentBias;
    return Real6::FromFields(IsNegative(v), static_cast<std::uint8_t>(e),
                             (v.significand >> kBelowStored) & Real6::kFractionMask);
  }
  static constexpr bool IsZero(Stored v) { return v.significand == 0; }
  static constexpr bool IsNegative(Stored v) { return (v.sign_exponent & extended::kSignBit) != 0; }
  static constexpr bool Same(Stored a, Stored b) { return numeric::soft::SameBits(a, b); }

  // ToExtended: the bits as they are.
  InUnit X(Stored v) { return {unit_, Extended(v)}; }

  // A stored difference, the routines' first step: by the double
  // subtraction where that is exact (coordinates of one drawing are seldom
  // far enough apart for it not to be), else by the unit.
  Stored Diff(Value a, Value b) {
    Value stored;
    if (nf::ExactDifference(a, b, stored)) return FromDouble(stored);
    return Store(X(FromDouble(a)) - X(FromDouble(b)));
  }

  // Every zero, of either sign, as the one zero, +0, as the six-byte format
  // keeps it.
  Stored Store(const Extended& value) {
    const numeric::soft::Value x = value.soft_value();
    const int biased = x.sign_exponent & extended::kExponentMask;
    if (biased == 0) {  // a zero, or a denormal far below the stored range
      out_of_range_ |= x.significand != 0;
      return {};
    }
    const numeric::RoundedSignificand rounded =
        numeric::RoundExtendedSignificand(x.significand, biased - extended::kExponentBias);
    const int e = rounded.exponent + Real6::kExponentBias;
    if (numeric::RangeOf(e) != numeric::StoredRange::kInside) {  // infinities and NaNs too
      out_of_range_ = true;
      return {};
    }
    return {rounded.significand << kBelowStored,
            static_cast<std::uint16_t>((x.sign_exponent & extended::kSignBit) |
                                       (rounded.exponent + extended::kExponentBias))};
  }

  // True when no store left the range and no error flag was raised.
  bool Decided(Stored /*last*/) {
    return !out_of_range_ && (unit_.FlagsAfter(Extended()) & extended::kErrorFlags) == 0;
  }

 private:
  // The extended significand's bits below a stored value's 40.
  static constexpr int kBelowStored = extended::kSignificandBits - Real6::kSignificandBits;

  numeric::ExtendedContext unit_;
  bool out_of_range_ = false;
};

#endif

// The procedure's routines on the stored values, each norm computed once.

using Stored = Line::Stored;
constexpr Stored kHalfPi = Line::FromDouble(nf::AsDouble(numeric::kHalfPi));
constexpr Stored k180 = Line::FromDouble(nf::AsDouble(numeric::k180));
constexpr Stored kMinusOne = Line::FromDouble(0xBFF0000000000000);  // -1.0

struct Vec {
  Stored x, y, z;
};

inline Stored Norm(const Vec& v, Line& line) {
  InUnit t = line.X(v.x) * line.X(v.x);
  t = line.X(v.y) * line.X(v.y) + t;
  t = line.X(v.z) * line.X(v.z) + t;
  return line.Store(Sqrt(t));
}

inline Vec Cross(const Vec& u, const Vec& v, Line& line) {
  return {line.Store(line.X(u.y) * line.X(v.z) - line.X(u.z) * line.X(v.y)),
          line.Store(line.X(u.z) * line.X(v.x) - line.X(u.x) * line.X(v.z)),
          line.Store(line.X(u.x) * line.X(v.y) - line.X(u.y) * line.X(v.x))};
}

inline Stored Dot(const Vec& u, const Vec& v, Line& line) {
  InUnit t = line.X(u.x) * line.X(v.x);
  t = line.X(u.y) * line.X(v.y) + t;
  t = line.X(u.z) * line.X(v.z) + t;
  return line.Store(t);
}

inline Stored CosToDeg(Stored c, Line& line) {
  if (Line::Same(c, kMinusOne)) return k180;
  Stored r = kHalfPi;  // ArcCosRaw of a cosine of 0
  if (!Line::IsZero(c)) {
    const InUnit x = line.X(c);
    InUnit s = x * x;
    s = kOne - s;
    s = Sqrt(s);
    r = line.Store(ArcTan2(s / x, kOne));
  }
  InUnit t = line.X(r) * line.X(k180);  // RadToDeg
  t = t * kInvPi;
  return line.Store(t);
}

inline Stored Angle(const Vec& u, const Vec& v, Line& line) {
  const Stored nu = Norm(u, line);
  if (Line::IsZero(nu)) return Stored{};
  const Stored nv = Norm(v, line);
  if (Line::IsZero(nv)) return Stored{};
  const Stored d = Dot(u, v, line);
  const Stored c = line.Store(line.X(d) / (line.X(nv) * line.X(nu)));
  const Stored g = CosToDeg(c, line);
  if (!Line::IsNegative(g)) return g;
  return line.Store(line.X(g) + line.X(k180));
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
  const auto diff = [&line](Value a, Value b) { return line.Diff(a, b); };
  const Vec sa{diff(v[kXa], v[kXs]), diff(v[kYa], v[kYs]), diff(v[kZa], v[kZs])};
  const Vec sb{diff(v[kXb], v[kXs]), diff(v[kYb], v[kYs]), diff(v[kZb], v[kZs])};
  const Vec sc{diff(v[kXc], v[kXs]), diff(v[kYc], v[kYs]), diff(v[kZc], v[kZs])};
  const Vec n1 = Cross(sb, sa, line);
  const Vec n2 = Cross(sc, sb, line);
  const Stored a = Angle(n1, n2, line);
  if (!line.Decided(a)) return false;
  angle = Line::ToReal6(a);
  return true;
}

}  // namespace diedre::fast
