/*
 * Builds repeatable benchmark input from one 64-bit state that each draw advances, so the order of
 * the draws fixes the texts. Random texts are grouped in twelves and kept only if the exact
 * command raises no numeric error on them. The kept cases can be read as views or copied into one
 * flat list.
 */
#include "bench/core/cases.h"

#include "numeric/errors.h"

namespace bench_core {
namespace {

std::uint64_t Below(std::uint64_t& state, std::uint64_t bound) {
  return NextRandom(state) % bound;
}

void AppendDigits(std::string& out, std::uint64_t& state, std::uint64_t count, bool leading) {
  for (std::uint64_t i = 0; i < count; ++i) {
    // No leading zero in a whole part of several digits, as people type them.
    const std::uint64_t d = (leading && i == 0 && count > 1) ? 1 + Below(state, 9) : Below(state, 10);
    out.push_back(static_cast<char>('0' + d));
  }
}

}  // namespace

// The views point into this case's strings, so they hold only while the case lives and is neither
// moved nor changed.
diedre::CoordinateTexts Case::views() const {
  diedre::CoordinateTexts v;
  for (std::size_t i = 0; i < texts.size(); ++i) v[i] = texts[i];
  return v;
}

std::string RandomCoordinateText(std::uint64_t& state) {
  std::string t;
  if (Below(state, 4) == 0) t.push_back('-');
  // Of the 20 values, 0 to 7 give whole numbers (40%), 8 to 16 decimals (45%) and 17 to 19 an
  // exponent (15%).
  const std::uint64_t shape = Below(state, 20);
  if (shape < 8) {
    // Whole numbers: "7", "120", "-4500".
    AppendDigits(t, state, 1 + Below(state, 4), true);
  } else if (shape < 17) {
    // Decimals: "0.5", "123.456", "12.25".
    AppendDigits(t, state, 1 + Below(state, 3), true);
    t.push_back('.');
    AppendDigits(t, state, 1 + Below(state, 5), false);
  } else {
    // With an exponent: "1e3", "2.5E-2", "45e1".
    AppendDigits(t, state, 1 + Below(state, 2), true);
    if (Below(state, 2) == 0) {
      t.push_back('.');
      AppendDigits(t, state, 1 + Below(state, 2), false);
    }
    t.push_back(Below(state, 2) == 0 ? 'e' : 'E');
    if (Below(state, 2) == 0) t.push_back('-');
    t.push_back(static_cast<char>('0' + Below(state, 4)));
  }
  return t;
}

std::vector<Case> CommandCases(std::size_t count, std::uint64_t seed) {
  std::vector<Case> cases;
  cases.reserve(count);
  // Added before the loop and without the check below, so even a count of 0 returns this one case.
  cases.push_back(Case{{"20", "50", "100", "90", "100", "80", "50", "150", "110", "70", "30", "10"}});
  std::uint64_t state = seed;
  while (cases.size() < count) {
    Case c;
    for (std::string& t : c.texts) t = RandomCoordinateText(state);
    try {
      (void)diedre::ComputeAngle(c.views(), '.');
    } catch (const numeric::EError&) {
      // The state has already moved on, so the next pass draws fresh texts instead of repeating
      // the rejected ones.
      continue;
    }
    cases.push_back(std::move(c));
  }
  return cases;
}

std::vector<std::string> AllTexts(const std::vector<Case>& cases) {
  std::vector<std::string> texts;
  texts.reserve(cases.size() * diedre::kCoordinateCount);
  for (const Case& c : cases) texts.insert(texts.end(), c.texts.begin(), c.texts.end());
  return texts;
}

}  // namespace bench_core
