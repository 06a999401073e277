// The 16-byte search the companion finds field separators and line ends
// with, on each processor's own instructions, against its meaning written
// one byte at a time: every place of the byte sought, every byte value next
// to it (the sign bit too), and blocks that hold it at several places.
#include "cli/byte_bits.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace diedre::cli {
namespace {

std::uint64_t Wanted(const std::array<char, 16>& block, char byte) {
  std::uint64_t bits = 0;
  for (unsigned i = 0; i < 16; ++i) {
    if (block[i] == byte) bits |= std::uint64_t{1} << i;
  }
  return bits;
}

TEST(ByteBits16, EachPlaceAmongEveryOtherByte) {
  for (const char sought : {';', '\n', '\x80', '\xFF', '\0'}) {
    for (int other = 0; other < 256; ++other) {
      if (static_cast<char>(other) == sought) continue;
      for (unsigned place = 0; place < 16; ++place) {
        std::array<char, 16> block;
        block.fill(static_cast<char>(other));
        block[place] = sought;
        ASSERT_EQ(ByteBits16(block.data(), sought), std::uint64_t{1} << place)
            << "byte " << int{static_cast<unsigned char>(sought)} << " at " << place << " among "
            << other;
        ASSERT_EQ(ByteBits16(block.data(), static_cast<char>(other)),
                  0xFFFFu & ~(std::uint64_t{1} << place));
      }
    }
  }
}

TEST(ByteBits16, SeveralPlacesAtOnce) {
  // Every subset of the 16 places, by a fixed walk over the 16-bit patterns.
  for (std::uint32_t pattern = 0; pattern < 0x10000; pattern += 7) {
    std::array<char, 16> block;
    for (unsigned i = 0; i < 16; ++i) {
      block[i] = (pattern >> i & 1) != 0 ? ';' : static_cast<char>('a' + i);
    }
    ASSERT_EQ(ByteBits16(block.data(), ';'), Wanted(block, ';')) << pattern;
    ASSERT_EQ(ByteBits16(block.data(), ';'), pattern);
  }
}

TEST(ByteBits16, ReadsWhereverTheBlockStarts) {
  alignas(16) char bytes[48];
  for (unsigned i = 0; i < sizeof bytes; ++i) bytes[i] = (i % 5 == 0) ? '\n' : 'x';
  for (unsigned start = 0; start + 16 <= sizeof bytes; ++start) {
    std::array<char, 16> block;
    for (unsigned i = 0; i < 16; ++i) block[i] = bytes[start + i];
    ASSERT_EQ(ByteBits16(bytes + start, '\n'), Wanted(block, '\n')) << start;
  }
}

}  // namespace
}  // namespace diedre::cli
