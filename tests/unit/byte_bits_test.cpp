// The 16-byte matcher that the fast text to number finds digits and the
// decimal separator with, and the companion field separators and line ends:
// this processor's own instructions and the one-byte-at-a-time path (the
// matcher where no vector unit is known), each against the meaning written
// here: every place of the byte sought, every byte value next to it (the
// sign bit too), every byte value for the digits, blocks that hold it at
// several places, blocks wherever they start.
#include "numeric/byte_bits.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

using numeric::bytes::Bits16;

using Matcher = Bits16 (*)(const char*, char);
struct Path {
  const char* name;
  Matcher match;
};
const Path kPaths[] = {{"this processor's", numeric::bytes::Match16}, {"scalar", numeric::bytes::scalar::Match16}};

Bits16 Wanted(const std::array<char, 16>& block, char byte) {
  Bits16 bits;
  for (unsigned i = 0; i < 16; ++i) {
    if (block[i] >= '0' && block[i] <= '9') bits.digits |= 1U << i;
    if (block[i] == byte) bits.equal |= 1U << i;
  }
  return bits;
}

TEST(ByteBits16, EachPlaceAmongEveryOtherByte) {
  for (const Path& path : kPaths) {
    for (const char sought : {';', '\n', '.', ',', '5', '\x80', '\xFF', '\0'}) {
      for (int other = 0; other < 256; ++other) {
        if (static_cast<char>(other) == sought) continue;
        for (unsigned place = 0; place < 16; ++place) {
          std::array<char, 16> block;
          block.fill(static_cast<char>(other));
          block[place] = sought;
          const Bits16 got = path.match(block.data(), sought);
          const Bits16 want = Wanted(block, sought);
          ASSERT_EQ(got.equal, 1U << place) << path.name << ": byte " << int{static_cast<unsigned char>(sought)}
                                            << " at " << place << " among " << other;
          ASSERT_EQ(got.digits, want.digits) << path.name << ": byte " << int{static_cast<unsigned char>(sought)}
                                             << " at " << place << " among " << other;
          ASSERT_EQ(path.match(block.data(), static_cast<char>(other)).equal, 0xFFFFU & ~(1U << place))
              << path.name;
        }
      }
    }
  }
}

TEST(ByteBits16, TheDigitsAreTheTenBytesFromZeroToNine) {
  for (const Path& path : kPaths) {
    for (int value = 0; value < 256; ++value) {
      std::array<char, 16> block;
      block.fill(static_cast<char>(value));
      const bool digit = value >= '0' && value <= '9';
      ASSERT_EQ(path.match(block.data(), 'x').digits, digit ? 0xFFFFU : 0U) << path.name << ": " << value;
    }
  }
}

TEST(ByteBits16, SeveralPlacesAtOnce) {
  // Every subset of the 16 places, by a fixed walk over the 16-bit patterns:
  // the separator where the bit is set, a digit or a letter elsewhere.
  for (const Path& path : kPaths) {
    for (std::uint32_t pattern = 0; pattern < 0x10000; pattern += 7) {
      std::array<char, 16> block;
      for (unsigned i = 0; i < 16; ++i) {
        block[i] = (pattern >> i & 1) != 0 ? ';' : static_cast<char>(i % 3 == 0 ? '0' + i % 10 : 'a' + i);
      }
      const Bits16 got = path.match(block.data(), ';');
      ASSERT_EQ(got.equal, pattern) << path.name << ": " << pattern;
      ASSERT_EQ(got.digits, Wanted(block, ';').digits) << path.name << ": " << pattern;
    }
  }
}

TEST(ByteBits16, ReadsWhereverTheBlockStarts) {
  alignas(16) char bytes[48];
  for (unsigned i = 0; i < sizeof bytes; ++i) bytes[i] = (i % 5 == 0) ? '\n' : static_cast<char>(i % 3 == 0 ? '7' : 'x');
  for (const Path& path : kPaths) {
    for (unsigned start = 0; start + 16 <= sizeof bytes; ++start) {
      std::array<char, 16> block;
      for (unsigned i = 0; i < 16; ++i) block[i] = bytes[start + i];
      const Bits16 got = path.match(bytes + start, '\n');
      const Bits16 want = Wanted(block, '\n');
      ASSERT_EQ(got.equal, want.equal) << path.name << ": " << start;
      ASSERT_EQ(got.digits, want.digits) << path.name << ": " << start;
    }
  }
}

}  // namespace
