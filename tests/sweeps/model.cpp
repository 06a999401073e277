#include "model.h"

#include <gmp.h>
#include <mpfr.h>

#include <climits>
#include <cstdio>

#if !(defined(__x86_64__) || defined(__i386__))
#include "numeric/engine_soft.h"
#endif

namespace reference {
namespace {

static_assert(sizeof(unsigned long) == 8,
              "the model packs 64-bit significands in an unsigned long");

// The x87 extended format in MPFR's terms (significand in [1/2, 1)): the
// largest finite value is (1 - 2^-64) * 2^16384, the smallest normal one
// 2^-16382 and the smallest denormal 2^-16445 = 1/2 * 2^-16444.
constexpr mpfr_prec_t kExtendedPrecision = 64;
constexpr mpfr_exp_t kExtendedEmin = -16444;
constexpr mpfr_exp_t kExtendedEmax = 16384;
constexpr mpfr_prec_t kReal6Precision = 40;

// The French messages of the four errors, written out here on their own.
constexpr const char* kOverflowText =
    "D\xC3\xA9"
    "bordement flottant";
constexpr const char* kInvalidText = "Op\xC3\xA9ration flottante incorrecte";
constexpr const char* kZeroDivideText = "Division flottante par z\xC3\xA9ro";
constexpr const char* kLongFormatText =
    "R\xC3\xA9sultat de Format sup\xC3\xA9rieur \xC3\xA0 4096 caract\xC3\xA8res";

// Puts an exponent range in force and restores the previous one on leaving.
class Range {
 public:
  Range(mpfr_exp_t emin, mpfr_exp_t emax) : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
  }
  ~Range() {
    mpfr_set_emin(emin_);
    mpfr_set_emax(emax_);
  }
  Range(const Range&) = delete;
  Range& operator=(const Range&) = delete;

 private:
  mpfr_exp_t emin_;
  mpfr_exp_t emax_;
};

struct ExtendedRange : Range {
  ExtendedRange() : Range(kExtendedEmin, kExtendedEmax) {}
};
// Wide enough that rounding any extended value to 40 bits stays finite.
struct WideRange : Range {
  WideRange() : Range(-(mpfr_exp_t{1} << 24), mpfr_exp_t{1} << 24) {}
};

// An MPFR variable that frees itself.
class Num {
 public:
  explicit Num(mpfr_prec_t precision = kExtendedPrecision) {
    mpfr_init2(v_, precision);
    mpfr_set_zero(v_, 1);
  }
  ~Num() { mpfr_clear(v_); }
  Num(const Num&) = delete;
  Num& operator=(const Num&) = delete;
  mpfr_ptr get() { return v_; }
  mpfr_srcptr get() const { return v_; }

 private:
  mpfr_t v_;
};

class Integer {
 public:
  Integer() { mpz_init(z_); }
  ~Integer() { mpz_clear(z_); }
  Integer(const Integer&) = delete;
  Integer& operator=(const Integer&) = delete;
  mpz_ptr get() { return z_; }

 private:
  mpz_t z_;
};

// One extended operation: the exact result rounded once to 64 bits, nearest
// with ties to even, then brought to the denormal precision where it is tiny
// (without a second rounding: MPFR uses the first ternary value).
void Finish(mpfr_ptr r, int ternary) { mpfr_subnormalize(r, ternary, MPFR_RNDN); }
void Mul(mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b) { Finish(r, mpfr_mul(r, a, b, MPFR_RNDN)); }
void Div(mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b) { Finish(r, mpfr_div(r, a, b, MPFR_RNDN)); }
void Add(mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b) { Finish(r, mpfr_add(r, a, b, MPFR_RNDN)); }
void Sub(mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b) { Finish(r, mpfr_sub(r, a, b, MPFR_RNDN)); }
void Sqrt(mpfr_ptr r, mpfr_srcptr a) { Finish(r, mpfr_sqrt(r, a, MPFR_RNDN)); }

// A six-byte real, exactly.
void Load(mpfr_ptr r, const Bytes& b) {
  if (b[0] == 0) {
    mpfr_set_zero(r, 1);
    return;
  }
  std::uint64_t f = 0;
  for (int i = 5; i >= 1; --i) f = (f << 8) | b[static_cast<std::size_t>(i)];
  f &= (std::uint64_t{1} << 39) - 1;
  const std::uint64_t significand = (std::uint64_t{1} << 39) | f;
  mpfr_set_ui_2exp(r, significand, static_cast<mpfr_exp_t>(b[0]) - 129 - 39, MPFR_RNDN);
  if ((b[5] & 0x80) != 0) mpfr_neg(r, r, MPFR_RNDN);
}

// An 80-bit pattern, exactly: value = significand * 2^(biased - 16383 - 63),
// with biased exponent 0 read as 1 (the denormals).
void LoadBits(mpfr_ptr r, std::uint64_t significand, std::uint16_t sign_exponent) {
  const int biased = sign_exponent & 0x7FFF;
  const int sign = (sign_exponent & 0x8000) != 0 ? -1 : 1;
  if (biased == 0x7FFF) {
    if ((significand << 1) == 0) {
      mpfr_set_inf(r, sign);
    } else {
      mpfr_set_nan(r);
    }
    return;
  }
  if (significand == 0) {
    mpfr_set_zero(r, sign);
    return;
  }
  WideRange wide;
  const mpfr_exp_t e = static_cast<mpfr_exp_t>(biased == 0 ? 1 : biased) - 16383 - 63;
  mpfr_set_ui_2exp(r, significand, e, MPFR_RNDN);
  if (sign < 0) mpfr_neg(r, r, MPFR_RNDN);
}

// The 80-bit pattern of an extended value held by the model.
void Encode(mpfr_srcptr v, std::uint64_t& significand, std::uint16_t& sign_exponent) {
  const std::uint16_t sign = static_cast<std::uint16_t>(mpfr_signbit(v) ? 0x8000 : 0);
  if (mpfr_nan_p(v)) {
    significand = 0xC000000000000000ULL;
    sign_exponent = 0xFFFF;
    return;
  }
  if (mpfr_inf_p(v)) {
    significand = 0x8000000000000000ULL;
    sign_exponent = static_cast<std::uint16_t>(0x7FFF | sign);
    return;
  }
  if (mpfr_zero_p(v)) {
    significand = 0;
    sign_exponent = sign;
    return;
  }
  Integer z;
  mpfr_exp_t e = mpfr_get_z_2exp(z.get(), v);
  mpz_abs(z.get(), z.get());
  std::uint64_t m = mpz_get_ui(z.get());
  while ((m >> 63) == 0) {
    m <<= 1;
    --e;
  }
  long biased = static_cast<long>(e) + 63 + 16383;
  if (biased <= 0) {
    m >>= (1 - biased);
    biased = 0;
  }
  significand = m;
  sign_exponent = static_cast<std::uint16_t>(static_cast<std::uint16_t>(biased) | sign);
}

// The six-byte store: round to 40 bits, nearest with ties away from zero (the
// 41st bit alone decides), then the range test on the rounded value, then the
// bytes.
Stored Store(mpfr_srcptr x) {
  Stored out;
  if (mpfr_nan_p(x) || mpfr_inf_p(x)) {
    out.fault = Fault::kOverflow;
    return out;
  }
  if (mpfr_zero_p(x)) return out;
  WideRange wide;
  Num r(kReal6Precision);
  mpfr_round_nearest_away(mpfr_set, r.get(), x);
  // value = (1 + f/2^39) * 2^(e - 129) has MPFR exponent e - 128.
  const long e = static_cast<long>(mpfr_get_exp(r.get())) + 128;
  if (e <= 0) return out;
  if (e > 255) {
    out.fault = Fault::kOverflow;
    return out;
  }
  Integer z;
  mpfr_get_z_2exp(z.get(), r.get());
  mpz_abs(z.get(), z.get());
  std::uint64_t m = mpz_get_ui(z.get());
  while (m < (std::uint64_t{1} << 39)) m <<= 1;
  const std::uint64_t f = m - (std::uint64_t{1} << 39);
  out.bytes[0] = static_cast<std::uint8_t>(e);
  for (std::size_t i = 1; i <= 5; ++i) {
    out.bytes[i] = static_cast<std::uint8_t>(f >> (8 * (i - 1)));
  }
  if (mpfr_signbit(x)) out.bytes[5] = static_cast<std::uint8_t>(out.bytes[5] | 0x80);
  return out;
}

// ---- text to number ----

struct Scan {
  Reason reason = Reason::kNone;
  bool negative = false;
  std::string_view integer;
  std::string_view fraction;
  long exponent = 0;
};

bool Digit(char c) { return c >= '0' && c <= '9'; }

Scan ScanText(std::string_view t, char separator) {
  Scan s;
  std::size_t i = 0;
  const std::size_t n = t.size();
  // A byte of a UTF-8 sequence is never the separator.
  const bool separator_ascii = separator > 0;
  while (i < n && t[i] == ' ') ++i;             // 1. spaces only, no tabs
  if (i < n && (t[i] == '+' || t[i] == '-')) {  // 2. sign
    s.negative = t[i] == '-';
    ++i;
  }
  std::size_t b = i;
  while (i < n && Digit(t[i])) ++i;  // 3. integer digits
  s.integer = t.substr(b, i - b);
  bool separator_taken = false;
  if (separator_ascii && i < n && t[i] == separator) {  // 4. fraction
    separator_taken = true;
    ++i;
    b = i;
    while (i < n && Digit(t[i])) ++i;
    s.fraction = t.substr(b, i - b);
  }
  if (s.integer.empty() && !separator_taken) {  // 5.
    s.reason = Reason::kNoDigits;
    return s;
  }
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {  // 6. exponent
    ++i;
    bool negative = false;
    if (i < n && (t[i] == '+' || t[i] == '-')) {
      negative = t[i] == '-';
      ++i;
    }
    long e = 0;
    while (i < n && e < 500 && Digit(t[i])) {
      e = 10 * e + (t[i] - '0');
      ++i;
    }
    s.exponent = negative ? -e : e;
  }
  while (i < n && t[i] == ' ') ++i;  // 7.
  if (i < n) s.reason = Reason::kTrailing;
  return s;
}

// The extended number nearest to 10^k (infinite beyond the range), without
// touching the caller's flags.
void PowerOfTen(mpfr_ptr r, unsigned long k) {
  const mpfr_flags_t saved = mpfr_flags_save();
  Finish(r, mpfr_ui_pow_ui(r, 10, k, MPFR_RNDN));
  mpfr_flags_restore(saved, MPFR_FLAGS_ALL);
}

// Steps 1 to 9 into `v` (under the extended range, which the caller holds).
Reason ParseInto(std::string_view text, char separator, mpfr_ptr v) {
  const Scan s = ScanText(text, separator);
  if (s.reason != Reason::kNone) return s.reason;
  const mpfr_flags_t saved = mpfr_flags_save();
  mpfr_clear_flags();
  // 8. The digits as a whole number: times ten, plus the digit, each rounded.
  mpfr_set_zero(v, 1);
  auto take = [&](char c) {
    Finish(v, mpfr_mul_ui(v, v, 10, MPFR_RNDN));
    Finish(v, mpfr_add_ui(v, v, static_cast<unsigned long>(c - '0'), MPFR_RNDN));
  };
  for (char c : s.integer) take(c);
  for (char c : s.fraction) take(c);
  const long n = s.exponent - static_cast<long>(s.fraction.size());
  const unsigned long m = static_cast<unsigned long>(n < 0 ? -n : n);
  Num factor;
  auto scale = [&](unsigned long k) {
    PowerOfTen(factor.get(), k);
    if (n > 0) {
      Mul(v, v, factor.get());
    } else {
      Div(v, v, factor.get());
    }
  };
  if (n != 0) {
    scale(m % 32);
    if ((m / 32) % 16 != 0) scale(32 * ((m / 32) % 16));
    if (m / 512 != 0) scale(512 * (m / 512));
  }
  if (s.negative) mpfr_neg(v, v, MPFR_RNDN);
  // 9. Only overflow and invalid operation reject; underflow is silent.
  Reason r = Reason::kNone;
  if (mpfr_nanflag_p()) {
    r = Reason::kInvalid;
  } else if (mpfr_overflow_p()) {
    r = Reason::kOutOfRange;
  }
  mpfr_flags_restore(saved, MPFR_FLAGS_ALL);
  return r;
}


// ---- geometry ----

struct Raise {
  Fault fault;
};

// The error flags of the extended unit, in the order the unit reports them.
void CheckFlags() {
  const bool invalid = mpfr_nanflag_p() != 0;
  const bool zero_divide = mpfr_divby0_p() != 0;
  const bool overflow = mpfr_overflow_p() != 0;
  mpfr_clear_flags();
  if (invalid) throw Raise{Fault::kInvalidOp};
  if (zero_divide) throw Raise{Fault::kZeroDivide};
  if (overflow) throw Raise{Fault::kOverflow};
}

Bytes Stored6(mpfr_srcptr x) {
  const Stored s = Store(x);
  if (s.fault != Fault::kNone) throw Raise{s.fault};
  return s.bytes;
}

bool IsZero(const Bytes& b) { return b[0] == 0; }
bool IsNegative(const Bytes& b) { return b[0] != 0 && (b[5] & 0x80) != 0; }

constexpr Bytes kHalfPiBytes{0x81, 0x21, 0xA2, 0xDA, 0x0F, 0x49};
constexpr Bytes k180Bytes{0x88, 0x00, 0x00, 0x00, 0x00, 0x34};
// The extended number nearest to 1/pi.
constexpr unsigned long kInvPiSignificand = 0xA2F9836E4E44152AUL;
constexpr mpfr_exp_t kInvPiExponent = -65;

// The arctangent of the unit the program computes with, on the same operand
// (an extended value): the x87 FPATAN instruction on x86; elsewhere, where
// there is no such unit, the software engine's arctangent stands in for it.
void HardwareArcTan(mpfr_ptr r, mpfr_srcptr q) {
#if defined(__x86_64__) || defined(__i386__)
  const long double ql = mpfr_get_ld(q, MPFR_RNDN);  // exact: 64 bits, in range
  long double a;
  asm("fpatan" : "=t"(a) : "0"(1.0L), "u"(ql) : "st(1)");
  mpfr_set_ld(r, a, MPFR_RNDN);
#else
  numeric::soft::Value y{};
  Encode(q, y.significand, y.sign_exponent);
  numeric::soft::Flags flags{};
  const numeric::soft::Value a = numeric::soft::Atan2(y, numeric::soft::FromInt64(1), flags);
  LoadBits(r, a.significand, a.sign_exponent);
#endif
}

class Routines {
 public:
  Routines(AtanSource source, std::vector<AtanEvent>* events) : source_(source), events_(events) {}

  Bytes RadToDeg(const Bytes& r) {
    Num t, k180, inv_pi;
    Load(t.get(), r);
    Load(k180.get(), k180Bytes);
    mpfr_set_ui_2exp(inv_pi.get(), kInvPiSignificand, kInvPiExponent, MPFR_RNDN);
    Mul(t.get(), t.get(), k180.get());  // exact
    CheckFlags();
    Mul(t.get(), t.get(), inv_pi.get());
    CheckFlags();
    return Stored6(t.get());
  }

  Bytes ArcCosRaw(const Bytes& x) {
    if (IsZero(x)) return kHalfPiBytes;
    Num xv, s, q, a;
    Load(xv.get(), x);
    Mul(s.get(), xv.get(), xv.get());
    CheckFlags();
    Finish(s.get(), mpfr_ui_sub(s.get(), 1, s.get(), MPFR_RNDN));
    CheckFlags();
    Sqrt(s.get(), s.get());  // negative beyond +-1: invalid
    CheckFlags();
    Div(q.get(), s.get(), xv.get());
    CheckFlags();
    ArcTan(a.get(), q.get());
    CheckFlags();
    return Stored6(a.get());
  }

  Bytes CosToDeg(const Bytes& x) {
    Num xv;
    Load(xv.get(), x);
    if (mpfr_cmp_si(xv.get(), -1) == 0) return k180Bytes;
    return RadToDeg(ArcCosRaw(x));
  }

  Bytes VecNorm(const Vector& v) {
    Num x, y, z, p, t;
    Load(x.get(), v.x);
    Load(y.get(), v.y);
    Load(z.get(), v.z);
    Mul(t.get(), x.get(), x.get());
    Mul(p.get(), y.get(), y.get());
    Add(t.get(), p.get(), t.get());
    Mul(p.get(), z.get(), z.get());
    Add(t.get(), p.get(), t.get());
    CheckFlags();
    Sqrt(t.get(), t.get());
    CheckFlags();
    return Stored6(t.get());
  }

  Bytes VecDot(const Vector& u, const Vector& v) {
    Num a, b, p, t;
    Load(a.get(), u.x);
    Load(b.get(), v.x);
    Mul(t.get(), a.get(), b.get());
    Load(a.get(), u.y);
    Load(b.get(), v.y);
    Mul(p.get(), a.get(), b.get());
    Add(t.get(), p.get(), t.get());
    Load(a.get(), u.z);
    Load(b.get(), v.z);
    Mul(p.get(), a.get(), b.get());
    Add(t.get(), p.get(), t.get());
    CheckFlags();
    return Stored6(t.get());
  }

  // One component p*q - r*s, rounded once per operation, stored.
  Bytes CrossTerm(const Bytes& p, const Bytes& q, const Bytes& r, const Bytes& s) {
    Num a, b, l, m;
    Load(a.get(), p);
    Load(b.get(), q);
    Mul(l.get(), a.get(), b.get());
    Load(a.get(), r);
    Load(b.get(), s);
    Mul(m.get(), a.get(), b.get());
    Sub(l.get(), l.get(), m.get());
    CheckFlags();
    return Stored6(l.get());
  }

  Vector VecCross(const Vector& u, const Vector& v) {
    Vector w;
    w.x = CrossTerm(u.y, v.z, u.z, v.y);
    w.y = CrossTerm(u.z, v.x, u.x, v.z);
    w.z = CrossTerm(u.x, v.y, u.y, v.x);
    return w;
  }

  Bytes VecAngle(const Vector& u, const Vector& v) {
    if (IsZero(VecNorm(u))) return Bytes{};
    if (IsZero(VecNorm(v))) return Bytes{};
    const Bytes d = VecDot(u, v);
    const Bytes nv = VecNorm(v);
    const Bytes nu = VecNorm(u);
    Num a, b, p, c;
    Load(a.get(), nv);
    Load(b.get(), nu);
    Mul(p.get(), a.get(), b.get());
    CheckFlags();
    Load(a.get(), d);
    Div(c.get(), a.get(), p.get());
    CheckFlags();
    const Bytes cosine = Stored6(c.get());  // not clamped
    const Bytes g = CosToDeg(cosine);
    if (!IsNegative(g)) return g;
    Load(a.get(), g);
    Load(b.get(), k180Bytes);
    Add(c.get(), a.get(), b.get());
    CheckFlags();
    return Stored6(c.get());
  }

  Bytes Difference(const Bytes& p, const Bytes& s) {
    Num a, b;
    Load(a.get(), p);
    Load(b.get(), s);
    Sub(a.get(), a.get(), b.get());
    CheckFlags();
    return Stored6(a.get());
  }

 private:
  // The arctangent to the full extended precision. The x87 instruction is run
  // on the same operand to see whether the two agree, and where they do not,
  // whether the difference survives the six-byte store.
  void ArcTan(mpfr_ptr a, mpfr_srcptr q) {
    Finish(a, mpfr_atan(a, q, MPFR_RNDN));
    const mpfr_flags_t saved = mpfr_flags_save();
    Num hw;
    HardwareArcTan(hw.get(), q);
    AtanEvent ev{};
    Encode(q, ev.q_significand, ev.q_sign_exponent);
    Encode(a, ev.mpfr_significand, ev.mpfr_sign_exponent);
    Encode(hw.get(), ev.x87_significand, ev.x87_sign_exponent);
    if (mpfr_equal_p(a, hw.get())) {
      ev.ulps = 0;
    } else {
      Num t;
      mpfr_set(t.get(), a, MPFR_RNDN);
      mpfr_nextabove(t.get());
      const bool above = mpfr_equal_p(t.get(), hw.get()) != 0;
      mpfr_set(t.get(), a, MPFR_RNDN);
      mpfr_nextbelow(t.get());
      const bool below = mpfr_equal_p(t.get(), hw.get()) != 0;
      ev.ulps = above || below ? 1 : 2;
    }
    const Stored sa = Store(a);
    const Stored sh = Store(hw.get());
    ev.stores_differ = sa.fault != sh.fault || sa.bytes != sh.bytes;
    if (events_ != nullptr) events_->push_back(ev);
    if (source_ == AtanSource::kHardware) mpfr_set(a, hw.get(), MPFR_RNDN);
    mpfr_flags_restore(saved, MPFR_FLAGS_ALL);
  }

  AtanSource source_;
  std::vector<AtanEvent>* events_;
};

template <class F>
Geometry::Result Guarded(F&& f) {
  ExtendedRange range;
  mpfr_clear_flags();
  Geometry::Result r;
  try {
    r.bytes = f();
  } catch (const Raise& e) {
    r.fault = e.fault;
  }
  return r;
}

}  // namespace

std::string FaultMessage(Fault f) {
  switch (f) {
    case Fault::kOverflow:
      return kOverflowText;
    case Fault::kInvalidOp:
      return kInvalidText;
    case Fault::kZeroDivide:
      return kZeroDivideText;
    case Fault::kNone:
    case Fault::kConvert:
      break;
  }
  return "";
}

Stored StoreExtendedBits(std::uint64_t significand, std::uint16_t sign_exponent) {
  Num x;
  LoadBits(x.get(), significand, sign_exponent);
  return Store(x.get());
}

void ExtendedOf(const Bytes& value, std::uint64_t& significand, std::uint16_t& sign_exponent) {
  Num v;
  Load(v.get(), value);
  Encode(v.get(), significand, sign_exponent);
}

Parsed ParseText(std::string_view text, char separator) {
  ExtendedRange range;
  Num v;
  Parsed p;
  p.reason = ParseInto(text, separator, v.get());
  if (p.reason == Reason::kNone) Encode(v.get(), p.significand, p.sign_exponent);
  return p;
}

std::string ConvertMessage(std::string_view text) {
  // The message is built in room for 4096 characters: 42 of the template and
  // the text; 4055 characters and more do not fit.
  if (CharacterCount(text) >= 4055) return kLongFormatText;
  std::string m = "'";
  m.append(text);
  m.append("' n'est pas une valeur flottante correcte");
  return m;
}

Converted TextToReal6(std::string_view text, char separator) {
  Converted c;
  ExtendedRange range;
  Num v;
  if (ParseInto(text, separator, v.get()) != Reason::kNone) {
    c.fault = Fault::kConvert;
    c.message = ConvertMessage(text);
    return c;
  }
  const Stored s = Store(v.get());
  c.fault = s.fault;
  c.bytes = s.bytes;
  if (s.fault != Fault::kNone) c.message = FaultMessage(s.fault);
  return c;
}

Digits EighteenDigits(const Bytes& value) {
  Bytes magnitude = value;
  magnitude[5] = static_cast<std::uint8_t>(magnitude[5] & 0x7F);
  Num v;
  Load(v.get(), magnitude);
  // 0.d1...d18 x 10^E, rounded once from the exact value.
  char buf[32];
  mpfr_exp_t e = 0;
  mpfr_get_str(buf, &e, 10, 18, v.get(), MPFR_RNDN);
  return {buf, static_cast<long>(e)};
}

std::string NumberToText(const Bytes& value, char separator) {
  // 1. Zero.
  if (value[0] == 0) return "0";
  std::string out;
  // 2. Sign, then the magnitude.
  if ((value[5] & 0x80) != 0) out.push_back('-');
  const Digits d18 = EighteenDigits(value);
  const std::string& d = d18.digits;
  mpfr_exp_t e = static_cast<mpfr_exp_t>(d18.exponent);
  // 4. 15 digits: the 16th alone decides; a carry may run through all of them.
  std::string k = d.substr(0, 15);
  if (d[15] >= '5') {
    int i = 14;
    while (i >= 0 && k[static_cast<std::size_t>(i)] == '9') {
      k[static_cast<std::size_t>(i)] = '0';
      --i;
    }
    if (i < 0) {
      // Every digit was 9: "1" and one more place (the zeros go below).
      k[0] = '1';
      ++e;
    } else {
      ++k[static_cast<std::size_t>(i)];
    }
  }
  while (k.size() > 1 && k.back() == '0') k.pop_back();
  const long E = static_cast<long>(e);
  if (E >= -3 && E <= 15) {
    // 5. Fixed.
    if (E <= 0) {
      out += '0';
      out += separator;
      out.append(static_cast<std::size_t>(-E), '0');
      out += k;
    } else {
      const std::size_t whole = static_cast<std::size_t>(E);
      for (std::size_t i = 0; i < whole; ++i) out += i < k.size() ? k[i] : '0';
      if (k.size() > whole) {
        out += separator;
        out.append(k, whole, std::string::npos);
      }
    }
    return out;
  }
  // 6. Scientific.
  out += k[0];
  if (k.size() > 1) {
    out += separator;
    out.append(k, 1, std::string::npos);
  }
  out += 'E';
  const long shown = E - 1;
  if (shown < 0) out += '-';
  out += std::to_string(shown < 0 ? -shown : shown);
  return out;
}

Geometry::Result Geometry::RadToDeg(const Bytes& r) {
  Routines g(source_, events_);
  return Guarded([&] { return g.RadToDeg(r); });
}
Geometry::Result Geometry::ArcCosRaw(const Bytes& x) {
  Routines g(source_, events_);
  return Guarded([&] { return g.ArcCosRaw(x); });
}
Geometry::Result Geometry::CosToDeg(const Bytes& x) {
  Routines g(source_, events_);
  return Guarded([&] { return g.CosToDeg(x); });
}
Geometry::Result Geometry::VecNorm(const Vector& v) {
  Routines g(source_, events_);
  return Guarded([&] { return g.VecNorm(v); });
}
Geometry::Result Geometry::VecDot(const Vector& u, const Vector& v) {
  Routines g(source_, events_);
  return Guarded([&] { return g.VecDot(u, v); });
}
Fault Geometry::VecCross(const Vector& u, const Vector& v, Vector& w) {
  Routines g(source_, events_);
  Vector r;
  const Result res = Guarded([&] {
    r = g.VecCross(u, v);
    return Bytes{};
  });
  if (res.fault == Fault::kNone) w = r;
  return res.fault;
}
Geometry::Result Geometry::VecAngle(const Vector& u, const Vector& v) {
  Routines g(source_, events_);
  return Guarded([&] { return g.VecAngle(u, v); });
}

Command RunCommand(const std::array<std::string_view, 12>& texts, char separator,
                   AtanSource source) {
  Command c;
  // 1. The twelve texts in order; the first that fails ends the command.
  for (std::string_view t : texts) {
    const Converted v = TextToReal6(t, separator);
    if (v.fault != Fault::kNone) {
      c.fault = v.fault;
      c.message = v.message;
      return c;
    }
    c.coordinates.push_back(v.bytes);
  }
  const auto& k = c.coordinates;
  const Vector a{k[0], k[1], k[2]}, b{k[3], k[4], k[5]}, cc{k[6], k[7], k[8]},
      s{k[9], k[10], k[11]};
  Routines g(source, &c.atans);
  Geometry::Result r = Guarded([&] {
    // 2. Edges from S, each difference stored.
    auto edge = [&](const Vector& p) {
      return Vector{g.Difference(p.x, s.x), g.Difference(p.y, s.y), g.Difference(p.z, s.z)};
    };
    const Vector sa = edge(a), sb = edge(b), sc = edge(cc);
    // 3.-4. The normals: SB x SA and SC x SB.
    const Vector n1 = g.VecCross(sb, sa);
    const Vector n2 = g.VecCross(sc, sb);
    // 5. The angle.
    return g.VecAngle(n1, n2);
  });
  if (r.fault != Fault::kNone) {
    c.fault = r.fault;
    c.message = FaultMessage(r.fault);
    return c;
  }
  c.angle = r.bytes;
  // 6. Its text.
  c.text = NumberToText(c.angle, separator);
  return c;
}

Stored StorePowerOfTen(int k) {
  ExtendedRange range;
  Num p;
  const mpfr_flags_t saved = mpfr_flags_save();
  Finish(p.get(),
         mpfr_ui_pow_ui(p.get(), 10, static_cast<unsigned long>(k < 0 ? -k : k), MPFR_RNDN));
  if (k < 0) Finish(p.get(), mpfr_ui_div(p.get(), 1, p.get(), MPFR_RNDN));
  mpfr_flags_restore(saved, MPFR_FLAGS_ALL);
  return Store(p.get());
}

}  // namespace reference
