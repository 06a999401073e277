#include "diedre/fast_command.h"

#include <array>
#include <bit>
#include <cstdint>

#include "numeric/extended.h"
#include "numeric/fast_text_to_number.h"
#include "numeric/fpu.h"
#include "numeric/text_to_number.h"

namespace diedre::fast {
namespace {

using Word = std::uint64_t;

constexpr Word kExponentByte = 0xFF;
constexpr int kSignShift = 47;

// Every Real6 is a double: its 40-bit significand and its exponent fit. So
// ToExtended on a word is the double built from its fields in an integer
// register, loaded exactly; e = 0 is +0.
constexpr int kDoubleFractionBits = 52;
constexpr Word kDoubleBiasShift = 1023 - numeric::Real6::kExponentBias;

inline long double X(Word w) {
  const Word e = w & kExponentByte;
  const Word bits = ((w >> kSignShift) << 63) | ((e + kDoubleBiasShift) << kDoubleFractionBits) |
                    (((w >> 8) & numeric::Real6::kFractionMask)
                     << (kDoubleFractionBits - numeric::Real6::kFractionBits));
  return static_cast<long double>(std::bit_cast<double>(e == 0 ? Word{0} : bits));
}

constexpr Word WordOf(numeric::Real6 r) {
  Word w = 0;
  for (int i = numeric::Real6::kSize - 1; i >= 0; --i) w = (w << 8) | r.bytes()[static_cast<std::size_t>(i)];
  return w;
}
constexpr Word kHalfPi = WordOf(numeric::kHalfPi);
constexpr Word k180 = WordOf(numeric::k180);
constexpr Word kMinusOne = 129 | (Word{1} << kSignShift);

// One line's stores: FromExtended's rounding, with the overflow error only
// noted. Every word stored is folded into `seen`, which the status read takes
// as its input, so that the read comes after every operation.
//
// The value goes out through a double, in the unit's rounding to nearest:
// its top 53 bits then hold the extended value's top 41 bits unless the
// rounding carried into them, which leaves the low 12 bits zero. Only then,
// and only when the double is not the value itself, are the 80 bits read.
struct Stores {
  Word seen = 0;
  bool beyond = false;

  // The word from a sign, the exponent biased as a Real6's and the top 41
  // bits of the significand (leading bit at bit 40).
  Word Pack(bool negative, int biased, Word top41) {
    const Word kept = (top41 >> 1) + (top41 & 1U);
    // A carry out of the 40 bits leaves the fraction zero, one binade up.
    const Word carry = kept >> numeric::Real6::kSignificandBits;
    const int e = biased + static_cast<int>(carry);
    beyond |= e > numeric::Real6::kMaxBiasedExponent;  // also infinity and NaN
    Word w = static_cast<Word>(e) | ((kept & numeric::Real6::kFractionMask) << 8) |
             (Word{negative} << kSignShift);
    if (e <= 0) w = 0;
    seen |= w;
    return w;
  }

  Word Store(long double x) {
    const double d = static_cast<double>(x);
    const auto bits = std::bit_cast<Word>(d);
    if ((bits & 0xFFF) == 0 && static_cast<long double>(d) != x) return StoreExactly(x);
    const int biased_double = static_cast<int>((bits >> kDoubleFractionBits) & 0x7FF);
    // A double exponent of 0 (zero, or far below the range) gives e <= 0.
    const int biased =
        biased_double == 0 ? -2048 : biased_double - static_cast<int>(kDoubleBiasShift);
    const Word significand =
        (bits & ((Word{1} << kDoubleFractionBits) - 1)) | (Word{1} << kDoubleFractionBits);
    return Pack((bits >> 63) != 0, biased, significand >> 12);
  }

  [[gnu::noinline]] Word StoreExactly(long double x) {
    const numeric::extended::Bits b = numeric::extended::BitsOf(x);
    const int biased = b.sign_exponent & numeric::extended::kExponentMask;
    int e = biased - numeric::extended::kExponentBias + numeric::Real6::kExponentBias;
    if (biased == 0 || b.significand == 0) e = -2048;
    return Pack((b.sign_exponent & numeric::extended::kSignBit) != 0, e, b.significand >> 23);
  }
};

struct Vec {
  Word x, y, z;
};

inline bool IsZero(Word w) { return (w & kExponentByte) == 0; }

inline Word Norm(const Vec& v, Stores& st) {
  long double t = X(v.x) * X(v.x);
  t = X(v.y) * X(v.y) + t;
  t = X(v.z) * X(v.z) + t;
  return st.Store(numeric::fpu::Sqrt(t));
}

inline Vec Cross(const Vec& u, const Vec& v, Stores& st) {
  return {st.Store(X(u.y) * X(v.z) - X(u.z) * X(v.y)),
          st.Store(X(u.z) * X(v.x) - X(u.x) * X(v.z)),
          st.Store(X(u.x) * X(v.y) - X(u.y) * X(v.x))};
}

inline Word Dot(const Vec& u, const Vec& v, Stores& st) {
  long double t = X(u.x) * X(v.x);
  t = X(u.y) * X(v.y) + t;
  t = X(u.z) * X(v.z) + t;
  return st.Store(t);
}

inline Word CosToDeg(Word c, Stores& st) {
  if (c == kMinusOne) return k180;
  Word r = kHalfPi;  // ArcCosRaw of a cosine of 0
  if (!IsZero(c)) {
    const long double x = X(c);
    long double s = x * x;
    s = 1.0L - s;
    s = numeric::fpu::Sqrt(s);
    r = st.Store(numeric::fpu::ArcTan2(s / x, 1.0L));
  }
  long double t = X(r) * X(k180);  // RadToDeg
  t = t * kInvPi;
  return st.Store(t);
}

inline Word Angle(const Vec& u, const Vec& v, Stores& st) {
  const Word nu = Norm(u, st);
  if (IsZero(nu)) return 0;
  const Word nv = Norm(v, st);
  if (IsZero(nv)) return 0;
  const Word d = Dot(u, v, st);
  const Word c = st.Store(X(d) / (X(nv) * X(nu)));
  const Word g = CosToDeg(c, st);
  if (IsZero(g) || ((g >> kSignShift) & 1U) == 0) return g;
  return st.Store(X(g) + X(k180));
}

// One box: the integer conversion of a plain decimal text, or the
// procedure's conversion, which raises what it raises.
inline Word Box(std::string_view text, char separator) {
  Word w;
  if (numeric::fast::PlainDecimalToReal6(text, separator, w)) return w;
  return numeric::plain::TextToReal6(text, separator).Word();
}

}  // namespace

bool TryComputeAngle(const CoordinateTexts& texts, char separator, Real6& angle) {
  namespace fpu = numeric::fpu;
  if (fpu::ControlWord() != fpu::kStartupControlWord ||
      (fpu::StatusWord() & fpu::kErrorFlags) != 0) {
    return false;
  }
  std::array<Word, kCoordinateCount> v;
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
  const Word a = Angle(n1, n2, st);
  const std::uint16_t status = fpu::StatusAfter(st.seen | a);
  fpu::ClearFlags();
  if (st.beyond || (status & fpu::kErrorFlags) != 0) return false;
  angle = Real6::FromWord(a);
  return true;
}

}  // namespace diedre::fast
