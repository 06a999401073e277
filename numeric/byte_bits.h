// Where bytes stand among 16, found with one comparison each: the digits and
// the decimal separator of a text (numeric/fast_text_to_number.h), the field
// separators of a line and the line ends of a block (the companion, cli/).
// SSE2 on x86-64 (part of every such processor), Advanced SIMD on AArch64
// (part of every such processor too), one byte at a time elsewhere; the same
// bits from each, one bit a byte, the first byte lowest.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace numeric::bytes {

// Among 16 bytes: the digits '0' to '9', and the bytes equal to the one
// sought. A caller that needs only one of the two gets the other's
// instructions left out by the compiler.
struct Bits16 {
  unsigned digits = 0;
  unsigned equal = 0;
};

// One byte at a time: the matcher where no vector unit is known, and the
// meaning that the vector ones are tested against.
namespace scalar {
inline Bits16 Match16(const char* p, char byte) {
  Bits16 bits;
  for (unsigned i = 0; i < 16; ++i) {
    const auto value = static_cast<unsigned char>(p[i] - '0');
    bits.digits |= unsigned{value <= 9} << i;
    bits.equal |= unsigned{p[i] == byte} << i;
  }
  return bits;
}
}  // namespace scalar

// The 16 bytes at p, all of which must be readable (wherever they start).
inline Bits16 Match16(const char* p, char byte) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // A digit is a byte whose distance above '0', unsigned, is at most 9.
  const __m128i values = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  return {static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values))),
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte))))};
#elif defined(__aarch64__)
  // Each matching byte (all ones) keeps the bit of its place within its
  // half; the sum across each half of eight is then that half's eight bits.
  static constexpr std::uint8_t kPlaceBits[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  const uint8x16_t bytes = vld1q_u8(reinterpret_cast<const std::uint8_t*>(p));
  const uint8x16_t places = vld1q_u8(kPlaceBits);
  const uint8x16_t digit = vandq_u8(vcleq_u8(vsubq_u8(bytes, vdupq_n_u8('0')), vdupq_n_u8(9)), places);
  const uint8x16_t equal = vandq_u8(vceqq_u8(bytes, vdupq_n_u8(static_cast<std::uint8_t>(byte))), places);
  return {unsigned{vaddv_u8(vget_low_u8(digit))} | unsigned{vaddv_u8(vget_high_u8(digit))} << 8,
          unsigned{vaddv_u8(vget_low_u8(equal))} | unsigned{vaddv_u8(vget_high_u8(equal))} << 8};
#else
  return scalar::Match16(p, byte);
#endif
}

}  // namespace numeric::bytes
