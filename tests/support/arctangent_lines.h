// Lines whose angle depends on the last bit of the 64-bit arctangent: the
// unit's FPATAN, off by one unit, would move the stored arccosine, and with
// it the digits shown. Every build must show the digits of the correctly
// rounded arctangent, which are these. The first was reported; the others
// put a, b and S on the axes (a = (1, 0, 0), b = (0, 0, 1), S = 0), so that
// the cosine is -c_x / |(1, -c_x, 0)| with c = (c_x, 1, 0), and c_x was
// searched for each cosine the arctangent sweep found where FPATAN stores
// otherwise (tests/sweeps/arctangent_sweep.cpp).
#pragma once

#include <array>
#include <ostream>
#include <string>

namespace test_lines {

struct ArctangentLine {
  const char* name;
  std::array<const char*, 12> values;  // xa ya za xb yb zb xc yc zc xs ys zs, '.' as separator
  const char* angle;
};

inline constexpr ArctangentLine kArctangentLines[] = {
    {"Reported", {"39", "76", "-71", "48", "17", "53", "-1", "58", "94", "-32", "-97", "-97"},
     "88.9825934527908"},
    {"Cosine0_7417", {"1", "0", "0", "0", "0", "1", "-1.10598636946452", "1", "0", "0", "0", "0"},
     "42.1189496795996"},
    {"TinyCosine", {"1", "0", "0", "0", "0", "1", "-5.50591578463177E-9", "1", "0", "0", "0", "0"},
     "89.9999996846309"},
    {"TinyNegativeCosine",
     {"1", "0", "0", "0", "0", "1", "5.50591578463177E-9", "1", "0", "0", "0", "0"},
     "90.0000003153691"},
    {"Cosine0_3120", {"1", "0", "0", "0", "0", "1", "-0.328461177060035", "1", "0", "0", "0", "0"},
     "71.8166559118545"},
    {"NegativeCosine0_3120",
     {"1", "0", "0", "0", "0", "1", "0.328461177060035", "1", "0", "0", "0", "0"},
     "108.183344088146"},
    {"SmallCosine", {"1", "0", "0", "0", "0", "1", "-2.90218107936726E-8", "1", "0", "0", "0", "0"},
     "89.99999833724"},
    {"SmallNegativeCosine",
     {"1", "0", "0", "0", "0", "1", "2.90218107936726E-8", "1", "0", "0", "0", "0"},
     "90.00000166276"},
    {"Cosine0_6761", {"1", "0", "0", "0", "0", "1", "-0.917719567722088", "1", "0", "0", "0", "0"},
     "47.4567887609592"},
};

inline void PrintTo(const ArctangentLine& line, std::ostream* os) { *os << line.name; }

// The line as the batch reads it: the values separated by ';'.
inline std::string BatchLine(const ArctangentLine& line) {
  std::string s;
  for (const char* v : line.values) s += (s.empty() ? "" : ";") + std::string(v);
  return s + "\n";
}

}  // namespace test_lines
