// Where a byte stands among 16, found in one comparison: the field
// separators of a line, the line ends of a block. SSE2 on x86-64 (part of
// every such processor), Advanced SIMD on AArch64 (part of every such
// processor too), one byte at a time elsewhere; the same bits from each.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace diedre::cli {

// The bytes equal to `byte` among the 16 at `p`, one bit each, the first byte
// lowest. All 16 must be readable.
inline std::uint64_t ByteBits16(const char* p, char byte) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte))));
#elif defined(__aarch64__)
  // Each equal byte (all ones) keeps the bit of its place within its half;
  // the sum across each half of eight is then that half's eight bits.
  static constexpr std::uint8_t kPlaceBits[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                  1, 2, 4, 8, 16, 32, 64, 128};
  const uint8x16_t equal = vceqq_u8(vld1q_u8(reinterpret_cast<const std::uint8_t*>(p)),
                                    vdupq_n_u8(static_cast<std::uint8_t>(byte)));
  const uint8x16_t bits = vandq_u8(equal, vld1q_u8(kPlaceBits));
  return std::uint64_t{vaddv_u8(vget_low_u8(bits))} |
         std::uint64_t{vaddv_u8(vget_high_u8(bits))} << 8;
#else
  std::uint64_t bits = 0;
  for (unsigned i = 0; i < 16; ++i) bits |= static_cast<std::uint64_t>(p[i] == byte) << i;
  return bits;
#endif
}

}  // namespace diedre::cli
