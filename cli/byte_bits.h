// Where a byte stands among 16, found in one comparison (SSE2, part of every
// x86-64; one byte at a time elsewhere): the field separators of a line, the
// line ends of a block.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace diedre::cli {

// The bytes equal to `byte` among the 16 at `p`, one bit each, the first byte
// lowest. All 16 must be readable.
inline std::uint64_t ByteBits16(const char* p, char byte) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte))));
#else
  std::uint64_t bits = 0;
  for (unsigned i = 0; i < 16; ++i) bits |= static_cast<std::uint64_t>(p[i] == byte) << i;
  return bits;
#endif
}

}  // namespace diedre::cli
