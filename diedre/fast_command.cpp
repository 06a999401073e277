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

// A stored value: the bits of the double of the same value (see
// numeric/real6_double.h); zero is +0.
using Value = std::uint64_t;

// ToExtended: the double loaded exactly.
inline long double X(Value v) { return static_cast<long double>(std::bit_cast<double>(v)); }

constexpr Value kHalfPi = nf::AsDouble(numeric::kHalfPi);
constexpr Value k180 = nf::AsDouble(numeric::k180);
constexpr Value kMinusOne = 0xBFF0000000000000;  // -1.0
constexpr Value kSignBit = Value{1} << 63;

// One line's stores: FromExtended's rounding. A value beyond the stored range
// (the overflow error) and a non-zero one below it (which stores as zero) are
// only noted: they are rare, and the line is then left to the procedure, so
// that no test on the range lies in the way of the arithmetic. Every value
// stored is folded into `seen`, which the status read takes as its input, so
// that the read comes after every operation.
//
// The value goes out through a double, in the unit's rounding to nearest:
// its top 53 bits then hold the extended value's top 41 bits unless the
// rounding carried into them, which leaves the low 12 bits zero. Only then,
// and only when the double is not the value itself, are the 80 bits read.
struct Stores {
  Value seen = 0;
  bool out_of_range = false;

  Value Note(Value v) {
    const Value magnitude = v & ~kSignBit;
    out_of_range |=
        magnitude != 0 && nf::RangeOfMagnitude(magnitude) != numeric::StoredRange::kInside;
    seen |= v;
    return v;
  }

  Value Store(long double x) {
    const auto bits = std::bit_cast<Value>(static_cast<double>(x));
    if ((bits & 0xFFF) == 0 && static_cast<long double>(std::bit_cast<double>(bits)) != x) {
      return Note(RoundExactly(x));
    }
    return Note(nf::RoundToReal6(bits));
  }

  // The 80 bits rounded as the store rounds them, as a double; zero as 0, and
  // any value outside the stored range as 1, which is outside it too. Apart,
  // and not inlined, so that the stores stay in registers.
  [[gnu::noinline]] static Value RoundExactly(long double x) {
    namespace extended = numeric::extended;
    const extended::Bits b = numeric::x87::BitsOf(x);
    const int biased = b.sign_exponent & extended::kExponentMask;
    if (b.significand == 0) return 0;
    if (biased == 0) return 1;  // an extended denormal: far below the stored range
    const numeric::RoundedSignificand rounded = numeric::RoundExtendedSignificand(
        b.significand, biased - extended::kExponentBias);
    const int e = rounded.exponent + numeric::Real6::kExponentBias;
    if (numeric::RangeOf(e) != numeric::StoredRange::kInside) return 1;
    const Value sign = (b.sign_exponent & extended::kSignBit) != 0 ? kSignBit : 0;
    return sign | (static_cast<Value>(e + nf::kDoubleBiasShift) << nf::kDoubleFractionBits) |
           ((rounded.significand & numeric::Real6::kFractionMask) << nf::kDroppedBits);
  }
};

struct Vec {
  Value x, y, z;
};

inline Value Norm(const Vec& v, Stores& st) {
  long double t = X(v.x) * X(v.x);
  t = X(v.y) * X(v.y) + t;
  t = X(v.z) * X(v.z) + t;
  return st.Store(numeric::x87::Sqrt(t));
}

inline Vec Cross(const Vec& u, const Vec& v, Stores& st) {
  return {st.Store(X(u.y) * X(v.z) - X(u.z) * X(v.y)),
          st.Store(X(u.z) * X(v.x) - X(u.x) * X(v.z)),
          st.Store(X(u.x) * X(v.y) - X(u.y) * X(v.x))};
}

inline Value Dot(const Vec& u, const Vec& v, Stores& st) {
  long double t = X(u.x) * X(v.x);
  t = X(u.y) * X(v.y) + t;
  t = X(u.z) * X(v.z) + t;
  return st.Store(t);
}

inline Value CosToDeg(Value c, Stores& st) {
  if (c == kMinusOne) return k180;
  Value r = kHalfPi;  // ArcCosRaw of a cosine of 0
  if (c != 0) {
    const long double x = X(c);
    long double s = x * x;
    s = 1.0L - s;
    s = numeric::x87::Sqrt(s);
    r = st.Store(numeric::x87::ArcTan2(s / x, 1.0L));
  }
  long double t = X(r) * X(k180);  // RadToDeg
  t = t * kInvPi.native();
  return st.Store(t);
}

inline Value Angle(const Vec& u, const Vec& v, Stores& st) {
  const Value nu = Norm(u, st);
  if (nu == 0) return 0;
  const Value nv = Norm(v, st);
  if (nv == 0) return 0;
  const Value d = Dot(u, v, st);
  const Value c = st.Store(X(d) / (X(nv) * X(nu)));
  const Value g = CosToDeg(c, st);
  if ((g & kSignBit) == 0) return g;
  return st.Store(X(g) + X(k180));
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
  namespace x87 = numeric::x87;
  std::array<Value, kCoordinateCount> v;
  for (std::size_t i = 0; i < kCoordinateCount; ++i) v[i] = Box(texts[i], separator);
  Stores st;
  const Vec sa{st.Store(X(v[kXa]) - X(v[kXs])), st.Store(X(v[kYa]) - X(v[kYs])),
               st.Store(X(v[kZa]) - X(v[kZs]))};
  const Vec sb{st.Store(X(v[kXb]) - X(v[kXs])), st.Store(X(v[kYb]) - X(v[kYs])),
               st.Store(X(v[kZb]) - X(v[kZs]))};
  const Vec sc{st.Store(X(v[kXc]) - X(v[kXs])), st.Store(X(v[kYc]) - X(v[kYs])),
               st.Store(X(v[kZc]) - X(v[kZs]))};
  const Vec n1 = Cross(sb, sa, st);
  const Vec n2 = Cross(sc, sb, st);
  const Value a = Angle(n1, n2, st);
  const std::uint16_t status = x87::StatusAfter(st.seen | a);
  if (st.out_of_range || (status & x87::kErrorFlags) != 0) {
    x87::ClearFlags();
    return false;
  }
  angle = nf::FromDouble(a);
  return true;
}

}  // namespace diedre::fast
