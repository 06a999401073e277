// The x87 unit itself, one instruction at a time, as the reference for the
// software engine: operands go in and results come out as 80-bit images in
// memory (FLD and FSTP of the 80-bit format copy bits and raise nothing), so
// the status word read after the instruction holds the flags of that
// instruction alone. Every call runs under precision 64 bits, rounding to
// nearest and all exceptions masked, and gives the caller's control word back.
// Each asm pushes its operands onto the register stack itself and pops them
// before it ends; it names the stack registers it needs ("st", and "st(1)"
// where it pushes two) as clobbered, so that the compiler keeps none of its
// own long doubles in them and leaves room for the pushes (GCC's rules for x87
// asm operands). Without that, a caller holding seven long doubles in
// registers overflows the eight-deep stack. x86 only.
#pragma once

#if !(defined(__x86_64__) || defined(__i386__))
#error "x87_ops.h runs the x87 unit and builds for x86 only"
#endif

#include <cstdint>
#include <cstring>

namespace x87 {

struct Image {
  std::uint64_t significand = 0;
  std::uint16_t sign_exponent = 0;
};

// The result and the exception flags (status word bits 0-5) of one operation.
struct Outcome {
  Image value;
  std::uint16_t flags = 0;
};

// EFLAGS after FCOMI/FUCOMI: ZF, PF, CF.
struct Comparison {
  bool zf = false, pf = false, cf = false;
  std::uint16_t flags = 0;
};

inline constexpr std::uint16_t kAllMaskedNearest64 = 0x037F;

namespace detail {
struct alignas(16) Slot {
  unsigned char bytes[16];
};
inline Slot Load(const Image& v) {
  Slot s{};
  std::memcpy(s.bytes, &v.significand, 8);
  std::memcpy(s.bytes + 8, &v.sign_exponent, 2);
  return s;
}
inline Image Store(const Slot& s) {
  Image v;
  std::memcpy(&v.significand, s.bytes, 8);
  std::memcpy(&v.sign_exponent, s.bytes + 8, 2);
  return v;
}
}  // namespace detail

// The two-operand instructions, st(0) = a op st(1) = b, written with st(0) as
// destination so that no operand order is in doubt.
#define X87_BINARY(name, insn)                                                          \
  inline Outcome name(const Image& a, const Image& b) {                                 \
    detail::Slot sa = detail::Load(a), sb = detail::Load(b), sr{};                      \
    std::uint16_t old_cw = 0, cw = kAllMaskedNearest64, sw = 0;                         \
    asm volatile(                                                                       \
        "fnstcw %[old]\n\t"                                                             \
        "fldcw %[cw]\n\t"                                                               \
        "fnclex\n\t"                                                                    \
        "fldt %[b]\n\t"                                                                 \
        "fldt %[a]\n\t" insn                                                            \
        "\n\t"                                                                          \
        "fnstsw %%ax\n\t"                                                               \
        "fstpt %[r]\n\t"                                                                \
        "fstp %%st(0)\n\t"                                                              \
        "fnclex\n\t"                                                                    \
        "fldcw %[old]"                                                                  \
        : [r] "=m"(sr), [old] "+m"(old_cw), "=&a"(sw)                                    \
        : [a] "m"(sa), [b] "m"(sb), [cw] "m"(cw)                                        \
        : "memory", "cc", "st", "st(1)");                                                              \
    return {detail::Store(sr), static_cast<std::uint16_t>(sw & 0x3F)};                  \
  }

X87_BINARY(Add, "fadd %%st(1), %%st")
X87_BINARY(Sub, "fsub %%st(1), %%st")
X87_BINARY(Mul, "fmul %%st(1), %%st")
X87_BINARY(Div, "fdiv %%st(1), %%st")
#undef X87_BINARY

// FPATAN: arctan(y / x) with the quadrant of (x, y); y in st(1), x in st(0).
inline Outcome Atan2(const Image& y, const Image& x) {
  detail::Slot sy = detail::Load(y), sx = detail::Load(x), sr{};
  std::uint16_t old_cw = 0, cw = kAllMaskedNearest64, sw = 0;
  asm volatile(
      "fnstcw %[old]\n\t"
      "fldcw %[cw]\n\t"
      "fnclex\n\t"
      "fldt %[y]\n\t"
      "fldt %[x]\n\t"
      "fpatan\n\t"
      "fnstsw %%ax\n\t"
      "fstpt %[r]\n\t"
      "fnclex\n\t"
      "fldcw %[old]"
      : [r] "=m"(sr), [old] "+m"(old_cw), "=&a"(sw)
      : [y] "m"(sy), [x] "m"(sx), [cw] "m"(cw)
      : "memory", "cc", "st", "st(1)");
  return {detail::Store(sr), static_cast<std::uint16_t>(sw & 0x3F)};
}

inline Outcome Sqrt(const Image& a) {
  detail::Slot sa = detail::Load(a), sr{};
  std::uint16_t old_cw = 0, cw = kAllMaskedNearest64, sw = 0;
  asm volatile(
      "fnstcw %[old]\n\t"
      "fldcw %[cw]\n\t"
      "fnclex\n\t"
      "fldt %[a]\n\t"
      "fsqrt\n\t"
      "fnstsw %%ax\n\t"
      "fstpt %[r]\n\t"
      "fnclex\n\t"
      "fldcw %[old]"
      : [r] "=m"(sr), [old] "+m"(old_cw), "=&a"(sw)
      : [a] "m"(sa), [cw] "m"(cw)
      : "memory", "cc", "st");
  return {detail::Store(sr), static_cast<std::uint16_t>(sw & 0x3F)};
}

// FCOMI (signalling: any NaN is invalid) or FUCOMI (quiet: only a signalling
// NaN is), st(0) = a against st(1) = b.
#define X87_COMPARE(name, insn)                                                \
  inline Comparison name(const Image& a, const Image& b) {                     \
    detail::Slot sa = detail::Load(a), sb = detail::Load(b);                   \
    std::uint16_t old_cw = 0, cw = kAllMaskedNearest64, sw = 0;                \
    unsigned char zf = 0, pf = 0, cf = 0;                                      \
    asm volatile(                                                              \
        "fnstcw %[old]\n\t"                                                    \
        "fldcw %[cw]\n\t"                                                      \
        "fnclex\n\t"                                                           \
        "fldt %[b]\n\t"                                                        \
        "fldt %[a]\n\t" insn                                                   \
        "\n\t"                                                                 \
        "setz %[zf]\n\t"                                                       \
        "setp %[pf]\n\t"                                                       \
        "setc %[cf]\n\t"                                                       \
        "fnstsw %%ax\n\t"                                                      \
        "fstp %%st(0)\n\t"                                                     \
        "fstp %%st(0)\n\t"                                                     \
        "fnclex\n\t"                                                           \
        "fldcw %[old]"                                                         \
        : [old] "+m"(old_cw), "=&a"(sw), [zf] "=&q"(zf), [pf] "=&q"(pf),        \
          [cf] "=&q"(cf)                                                       \
        : [a] "m"(sa), [b] "m"(sb), [cw] "m"(cw)                               \
        : "memory", "cc", "st", "st(1)");                                                     \
    return {zf != 0, pf != 0, cf != 0, static_cast<std::uint16_t>(sw & 0x3F)}; \
  }

X87_COMPARE(CompareSignalling, "fcomi %%st(1), %%st")
X87_COMPARE(CompareQuiet, "fucomi %%st(1), %%st")
#undef X87_COMPARE

// FILD of a 64-bit integer.
inline Outcome FromInt64(std::int64_t i) {
  detail::Slot sr{};
  std::uint16_t sw = 0;
  asm volatile(
      "fnclex\n\t"
      "fildll %[i]\n\t"
      "fnstsw %%ax\n\t"
      "fstpt %[r]\n\t"
      "fnclex"
      : [r] "=m"(sr), "=&a"(sw)
      : [i] "m"(i)
      : "memory", "cc", "st");
  return {detail::Store(sr), static_cast<std::uint16_t>(sw & 0x3F)};
}

// FLD of a double: denormals and signalling NaNs raise their flags.
inline Outcome FromDouble(std::uint64_t double_bits) {
  detail::Slot sr{};
  std::uint16_t old_cw = 0, cw = kAllMaskedNearest64, sw = 0;
  asm volatile(
      "fnstcw %[old]\n\t"
      "fldcw %[cw]\n\t"
      "fnclex\n\t"
      "fldl %[d]\n\t"
      "fnstsw %%ax\n\t"
      "fstpt %[r]\n\t"
      "fnclex\n\t"
      "fldcw %[old]"
      : [r] "=m"(sr), [old] "+m"(old_cw), "=&a"(sw)
      : [d] "m"(double_bits), [cw] "m"(cw)
      : "memory", "cc", "st");
  return {detail::Store(sr), static_cast<std::uint16_t>(sw & 0x3F)};
}

}  // namespace x87
