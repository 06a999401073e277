// FUCOMI and FCOMI: the order of two operands and its flags.
#include "numeric/soft/pack.h"

namespace numeric::soft {
namespace internal {
namespace {

// Ordering of two finite or infinite operands, zeros of both signs equal.
Order OrderOf(const Unpacked& a, const Unpacked& b) {
  auto magnitude_order = [](const Unpacked& x, const Unpacked& y) {
    // -1, 0, 1 for |x| <, ==, > |y|.
    auto rank = [](const Unpacked& u) {
      return u.kind == Kind::kZero ? 0 : u.kind == Kind::kFinite ? 1 : 2;
    };
    // Zero ranks below finite and finite below infinity, so exponents and significands decide only
    // between two finite operands; two infinities tie.
    if (rank(x) != rank(y)) return rank(x) < rank(y) ? -1 : 1;
    if (x.kind != Kind::kFinite) return 0;
    // Comparing exponents first is valid only because unpacked significands are normalised.
    if (x.exponent != y.exponent) return x.exponent < y.exponent ? -1 : 1;
    if (x.significand != y.significand) return x.significand < y.significand ? -1 : 1;
    return 0;
  };
  if (a.kind == Kind::kZero && b.kind == Kind::kZero) return Order::kEqual;
  if (a.negative != b.negative) {
    // A zero's own sign must not count: for -0 against +1, b's sign alone gives less.
    if (a.kind == Kind::kZero) return b.negative ? Order::kGreater : Order::kLess;
    if (b.kind == Kind::kZero) return a.negative ? Order::kLess : Order::kGreater;
    return a.negative ? Order::kLess : Order::kGreater;
  }
  int m = magnitude_order(a, b);
  // Among negatives the larger magnitude is the smaller number: -3 against -2 gives m = 1, flipped
  // to -1, less.
  if (a.negative) m = -m;
  return m < 0 ? Order::kLess : m > 0 ? Order::kGreater : Order::kEqual;
}

Order CompareWith(Value a, Value b, bool signaling, Flags& flags) {
  const Unpacked ua = Unpack(a);
  const Unpacked ub = Unpack(b);
  // Unsupported encodings raise invalid even in the quiet compare, and take precedence over NaNs.
  if (ua.kind == Kind::kUnsupported || ub.kind == Kind::kUnsupported) {
    flags.Raise(kInvalid);
    return Order::kUnordered;
  }
  const bool a_nan = ua.kind == Kind::kNaN, b_nan = ub.kind == Kind::kNaN;
  if (a_nan || b_nan) {
    if (signaling || (a_nan && ua.signaling) || (b_nan && ub.signaling)) flags.Raise(kInvalid);
    return Order::kUnordered;
  }
  // Reached only for ordered operands, so a denormal paired with a NaN raises no denormal flag
  // here.
  DenormalOperands(ua, ub, flags);
  return OrderOf(ua, ub);
}

}  // namespace
}  // namespace internal

// Differs from CompareSignalling only when a quiet NaN is present without a signaling one: no
// invalid flag here.
Order CompareQuiet(Value a, Value b, Flags& flags) { return internal::CompareWith(a, b, false, flags); }
Order CompareSignalling(Value a, Value b, Flags& flags) { return internal::CompareWith(a, b, true, flags); }

}  // namespace numeric::soft
