#include "numeric/number_to_text.h"

#include <array>
#include <cstring>

namespace numeric {
namespace {

#ifndef __SIZEOF_INT128__  // GCC and Clang on 64-bit targets and WebAssembly
#error "the digits are worked out in unsigned __int128"
#endif
__extension__ typedef unsigned __int128 u128;

constexpr std::uint64_t kPow10_17 = 100'000'000'000'000'000ULL;
constexpr std::uint64_t kPow10_18 = 1'000'000'000'000'000'000ULL;
constexpr std::uint64_t kPow10_15 = 1'000'000'000'000'000ULL;
constexpr std::uint64_t kPow10_14 = 100'000'000'000'000ULL;

constexpr int kPow5Chunk = 27;  // 5^27 < 2^63
constexpr std::array<std::uint64_t, kPow5Chunk + 1> kPow5 = [] {
  std::array<std::uint64_t, kPow5Chunk + 1> p{};
  p[0] = 1;
  for (std::size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 5;
  return p;
}();
constexpr std::uint64_t Pow5(int k) { return kPow5[static_cast<std::size_t>(k)]; }
constexpr std::uint64_t kPow5ChunkValue = Pow5(kPow5Chunk);

// A 192-bit unsigned integer, least significant word first; large enough for
// a 40-bit significand times 5^56.
struct U192 {
  std::uint64_t w[3];
};

void MulSmall(U192& a, std::uint64_t m) {
  u128 carry = 0;
  for (std::uint64_t& word : a.w) {
    const u128 p = static_cast<u128>(word) * m + carry;
    word = static_cast<std::uint64_t>(p);
    carry = p >> 64;
  }
}

// Bits [from, from + 64) of a, as one word.
std::uint64_t WordAt(const U192& a, int from) {
  const int i = from / 64;
  const int b = from % 64;
  std::uint64_t lo = i < 3 ? a.w[i] >> b : 0;
  if (b != 0 && i + 1 < 3) lo |= a.w[i + 1] << (64 - b);
  return lo;
}

bool AnyBitBelow(const U192& a, int bits) {
  for (int i = 0; i < 3 && bits > 0; ++i, bits -= 64) {
    const std::uint64_t mask = bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
    if ((a.w[i] & mask) != 0) return true;
  }
  return false;
}

bool BitAt(const U192& a, int bit) { return ((a.w[bit / 64] >> (bit % 64)) & 1U) != 0; }

// floor(M * 2^k * 10^p) and how the dropped part compares with one half
// (-1 below, 0 exactly half, +1 above; "below" includes an exact result).
struct Scaled {
  std::uint64_t floor;
  int half;
};

Scaled ScaleExact(std::uint64_t m, int k, int p) {
  const int t = k + p;  // the power of two once 10^p = 5^p * 2^p
  if (p >= 0) {
    U192 n{{m, 0, 0}};
    int left = p;
    while (left >= kPow5Chunk) {
      MulSmall(n, kPow5ChunkValue);
      left -= kPow5Chunk;
    }
    MulSmall(n, Pow5(left));
    if (t >= 0) return {n.w[0] << t, -1};
    const int s = -t;
    const std::uint64_t q = WordAt(n, s);
    const bool round = BitAt(n, s - 1);
    const bool sticky = AnyBitBelow(n, s - 1);
    return {q, round ? (sticky ? 1 : 0) : -1};
  }
  // p < 0 only for magnitudes of 10^18 and more, where t > 0 and M * 2^t
  // stays below 2^111.
  const u128 n = static_cast<u128>(m) << t;
  const std::uint64_t five = Pow5(-p);
  const std::uint64_t q = static_cast<std::uint64_t>(n / five);
  const u128 twice_rest = 2 * (n % five);
  return {q, twice_rest < five ? -1 : (twice_rest == five ? 0 : 1)};
}

std::size_t WriteUnsigned(std::uint64_t v, char* out) {
  char tmp[24];
  std::size_t len = 0;
  do {
    tmp[len++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (std::size_t i = 0; i < len; ++i) out[i] = tmp[len - 1 - i];
  return len;
}

// "00" to "99".
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The 15 digits of d (10^14 <= d < 10^15), two at a time from the right, in
// a first part of 7 digits and a last of 8 that do not wait for each other.
void WriteFifteenDigits(std::uint64_t d, char* out) {
  auto first = static_cast<std::uint32_t>(d / 100'000'000);  // 7 digits
  auto last = static_cast<std::uint32_t>(d % 100'000'000);   // 8 digits
  for (int i = 3; i >= 0; --i) {
    std::memcpy(out + 7 + 2 * i, &kDigitPairs[2 * (last % 100)], 2);
    last /= 100;
  }
  out[6] = static_cast<char>('0' + first % 10);
  first /= 10;
  for (int i = 2; i >= 0; --i) {
    std::memcpy(out + 2 * i, &kDigitPairs[2 * (first % 100)], 2);
    first /= 100;
  }
}

}  // namespace

Digits18 ToDigits18(Real6 magnitude) {
  const std::uint64_t m = magnitude.significand();
  const int binary_exponent = magnitude.biased_exponent() - Real6::kExponentBias;  // of the leading 1
  const int k = binary_exponent - Real6::kFractionBits;
  // E is floor(log10 v) + 1; the estimate floor(u * log10 2) + 1 is E or E - 1.
  int exponent = ((binary_exponent * 78913) >> 18) + 1;
  Scaled s = ScaleExact(m, k, 18 - exponent);
  if (s.floor >= kPow10_18) {
    ++exponent;
    s = ScaleExact(m, k, 18 - exponent);
  }
  // 3. Nearest, ties to even, to the 18-digit integer.
  std::uint64_t digits = s.floor;
  if (s.half > 0 || (s.half == 0 && (digits & 1U) != 0)) ++digits;
  if (digits == kPow10_18) {
    digits = kPow10_17;
    ++exponent;
  }
  return {digits, exponent};
}

std::size_t NumberToText(Real6 value, char separator, char* out) noexcept {
  // 1. Zero.
  if (value.is_zero()) {
    out[0] = '0';
    return 1;
  }
  std::size_t len = 0;
  // 2. The sign, then the magnitude.
  if (value.negative()) out[len++] = '-';
  // 3. Eighteen digits and E.
  const Digits18 d18 = ToDigits18(value);
  int e = d18.exponent;
  // 4. Fifteen digits: the 16th alone decides whether to add one to the 15th.
  std::uint64_t d15 = d18.digits / 1000;
  if ((d18.digits / 100) % 10 >= 5) ++d15;
  if (d15 == kPow10_15) {  // every digit was 9
    d15 = kPow10_14;
    ++e;
  }
  char digits[16];
  WriteFifteenDigits(d15, digits);
  std::size_t count = 15;
  while (count > 1 && digits[count - 1] == '0') --count;

  if (e >= -3 && e <= 15) {
    // 5. Fixed notation.
    if (e <= 0) {
      // "0,000ddd"
      out[len++] = '0';
      out[len++] = separator;
      for (int i = 0; i < -e; ++i) out[len++] = '0';
      for (std::size_t i = 0; i < count; ++i) out[len++] = digits[i];
    } else {
      // "ddd" or "ddd000" or "ddd,ddd"
      const auto whole = static_cast<std::size_t>(e);
      for (std::size_t i = 0; i < whole; ++i) out[len++] = i < count ? digits[i] : '0';
      if (count > whole) {
        out[len++] = separator;
        for (std::size_t i = whole; i < count; ++i) out[len++] = digits[i];
      }
    }
    return len;
  }
  // 6. Scientific notation: "d,dddE-5", "dE40".
  out[len++] = digits[0];
  if (count > 1) {
    out[len++] = separator;
    for (std::size_t i = 1; i < count; ++i) out[len++] = digits[i];
  }
  out[len++] = 'E';
  const int shown = e - 1;
  if (shown < 0) out[len++] = '-';
  len += WriteUnsigned(static_cast<std::uint64_t>(shown < 0 ? -shown : shown), out + len);
  return len;
}

std::string NumberToText(Real6 value, char separator) {
  char buffer[kMaxNumberText];
  const std::size_t len = NumberToText(value, separator, buffer);
  return std::string(buffer, len);
}

}  // namespace numeric
