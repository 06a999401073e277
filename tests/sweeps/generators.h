// The seeded generators of the sweeps' cases: coordinate texts for the
// regions of the command sweep, and the inputs of the direct sweeps of the
// six-byte store, both text conversions and the angle routines.
//
// Every generator draws from the Rng it is given, one draw per statement, so
// that the same seed gives the same cases with every compiler.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>

#include "model.h"
#include "sweep_config.h"

namespace sweep {

using reference::Bytes;

// A decimal number: digits D with `fraction` of them after the separator,
// times 10^exponent, i.e. the value D x 10^(exponent - fraction).
struct Decimal {
  bool negative = false;
  std::string digits = "0";
  int fraction = 0;
  int exponent = 0;
};

// n random digits, the first of them not 0.
std::string RandomDigits(Rng& r, std::size_t n);

// The text of a decimal. Plain: "-12.5", "3e-7". Decorated: spaces around,
// "+", leading zeros, trailing zeros, "12." and ".5", "E", "e+", "e0".
std::string Spell(Rng& r, const Decimal& d, char sep, bool decorate);

// A text that the conversion rejects, or whose value the store rejects, made
// from the text t.
std::string Corrupt(Rng& r, const std::string& t, char sep);

char RandomSeparator(Rng& r);

// One case of the command: the twelve texts (a, b, c, S; x, y, z each) and
// the separator.
struct Case {
  std::array<std::string, 12> texts;
  char separator = '.';
};

// A labelled region of the command's input, with its share of the cases.
struct Region {
  const char* name;
  std::uint64_t weight;
  Case (*make)(Rng&);
};
void PrintTo(const Region& r, std::ostream* os);

// Every region, and the sum of their weights.
std::span<const Region> Regions();
std::uint64_t RegionWeights();

// An extended number, as its 80-bit pattern, around both ends of the six-byte
// range (and the extremes of the extended one), its significand around the
// 41st bit.
void BoundaryPattern(Rng& r, std::uint64_t& significand, std::uint16_t& sign_exponent);

// Any six-byte value.
Bytes RandomReal6(Rng& r);

// Six-byte values for number to text: any, next to powers of ten, and short
// significands.
Bytes NumberPattern(Rng& r);

// A text for text to number: numbers in every form, of every length, with
// exponents around the ends of the extended range, and rejected texts.
std::string RandomText(Rng& r, char sep);

// A cosine: mostly in [-1, 1], with the ends (+-1 and the values next to
// them), the values just beyond, and tiny ones.
Bytes CosinePattern(Rng& r);

// A random vector whose components share the biased exponent `scale`, give
// or take three.
void RandomVector(Rng& r, int scale, reference::Vector& model);

}  // namespace sweep
