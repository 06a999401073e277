// The distance of two finite extended values in representable steps, for the
// checks that allow a result within some units in the last place of another:
// consecutive magnitudes have consecutive ordinals, the denormals first, then
// 2^63 values a binade (a pseudo-denormal counts as the smallest binade's
// value it stands for). Values of opposite signs are as far apart as can be.
// A and B are any types with the image's two fields, significand and
// sign_exponent (the software engine's value, the x87's image).
#pragma once

#include <cstdint>

namespace test_support {

template <class A, class B>
std::uint64_t UnitsBetween(const A& a, const B& b) {
  constexpr std::uint64_t kFar = ~std::uint64_t{0};
  if (((a.sign_exponent ^ b.sign_exponent) & 0x8000) != 0) return kFar;
  __extension__ typedef unsigned __int128 u128;
  auto ordinal = [](int biased, std::uint64_t significand) -> u128 {
    if (biased == 0) return significand;
    return (static_cast<u128>(static_cast<std::uint64_t>(biased)) << 63) +
           (significand & ~(std::uint64_t{1} << 63));
  };
  const u128 oa = ordinal(a.sign_exponent & 0x7FFF, a.significand);
  const u128 ob = ordinal(b.sign_exponent & 0x7FFF, b.significand);
  const u128 d = oa > ob ? oa - ob : ob - oa;
  return d > kFar ? kFar : static_cast<std::uint64_t>(d);
}

}  // namespace test_support
