#include "diedre/fast_command.h"

#include <array>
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

// 2^(e - 129 - 39) for e = 1 to 255, the weight of the last significand bit;
// 0 for e = 0, so that a zero word gives +0 without a branch.
constexpr std::array<long double, 256> kWeight = [] {
  std::array<long double, 256> table{};
  long double p = 1.0L;
  for (int i = 0; i < 167; ++i) p /= 2;  // 2^-167, for e = 1
  for (std::size_t e = 1; e < table.size(); ++e) {
    table[e] = p;
    p *= 2;
  }
  return table;
}();

// ToExtended on a word: the signed 40-bit significand, an exact integer,
// times its weight.
inline long double X(Word w) {
  const auto m = static_cast<std::int64_t>(((w >> 8) & numeric::Real6::kFractionMask) |
                                           (std::uint64_t{1} << numeric::Real6::kFractionBits));
  const auto negative = static_cast<std::int64_t>((w >> kSignShift) & 1U);
  const std::int64_t signed_m = (m ^ -negative) + negative;
  return static_cast<long double>(signed_m) * kWeight[w & kExponentByte];
}

constexpr Word WordOf(numeric::Real6 r) {
  Word w = 0;
  for (int i = numeric::Real6::kSize - 1; i >= 0; --i) w = (w << 8) | r.bytes()[static_cast<std::size_t>(i)];
  return w;
}
constexpr Word kHalfPi = WordOf(numeric::kHalfPi);
constexpr Word k180 = WordOf(numeric::k180);
constexpr Word kMinusOne = 129 | (Word{1} << kSignShift);

// One line's stores. FromExtended's rounding on the bits, with the overflow
// error only noted; every word stored is folded into `seen`, which the status
// read takes as its input, so that the read comes after every operation.
struct Stores {
  Word seen = 0;
  bool beyond = false;

  Word Store(long double x) {
    const numeric::extended::Bits b = numeric::extended::BitsOf(x);
    const int biased = b.sign_exponent & numeric::extended::kExponentMask;
    Word kept = (b.significand >> 24) + ((b.significand >> 23) & 1U);
    const Word carry = kept >> numeric::Real6::kSignificandBits;
    kept >>= carry;
    const int e = biased - numeric::extended::kExponentBias + numeric::Real6::kExponentBias +
                  static_cast<int>(carry);
    beyond |= e > numeric::Real6::kMaxBiasedExponent;  // also infinity and NaN
    Word w = static_cast<Word>(e) | ((kept & numeric::Real6::kFractionMask) << 8) |
             (Word{(b.sign_exponent & numeric::extended::kSignBit) != 0} << kSignShift);
    if (e <= 0 || b.significand == 0) w = 0;
    seen |= w;
    return w;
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
