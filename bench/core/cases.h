// The inputs the core benchmarks share: coordinate texts as a user types them
// (whole numbers, decimals such as "123.456" and "-0.5", a few with an
// exponent such as "1e3"), generated from a fixed seed so that every run and
// every benchmark sees the same texts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "diedre/command.h"

namespace bench_core {

// One command: the twelve texts, kept as strings so that their views are
// NUL-terminated (strtod and strtold need that).
struct Case {
  std::array<std::string, diedre::kCoordinateCount> texts;
  diedre::CoordinateTexts views() const;
};

// A coordinate text in the shapes above, drawn from `state` (a 64-bit
// generator state that the call advances).
std::string RandomCoordinateText(std::uint64_t& state);

// `count` commands whose exact result is an angle (no error): the start-up
// points first, then random ones. Any case that the exact command rejects is
// drawn again, so both sides measure the same successful path.
std::vector<Case> CommandCases(std::size_t count, std::uint64_t seed);

// Every text of `cases`, in order.
std::vector<std::string> AllTexts(const std::vector<Case>& cases);

// A small, fast, seeded generator (splitmix64): the same sequence everywhere.
inline std::uint64_t NextRandom(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace bench_core
