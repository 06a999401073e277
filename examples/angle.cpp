// The angle between two planes with Diedre's library: one case from texts
// and from numbers, a failing case, and a batch over an (n, 12) array.
#include <cstdio>
#include <string>
#include <vector>

#include <diedre/diedre.h>

namespace api = diedre::api;

int main() {
  // The window's start-up points: a, b, c, then S, each x, y, z.
  const api::Texts texts = {"20", "50", "100", "90", "100", "80", "50", "150", "110", "70", "30", "10"};
  std::printf("%s\n", api::AngleText(texts, '.').c_str());

  // Numbers are read as their shortest text, as if typed into the boxes.
  const api::Numbers numbers = {20, 50, 100, 90, 100, 80, 50, 150, 110, 70, 30, 10};
  std::printf("%.17g\n", api::Angle(numbers));
  std::printf("%s\n", api::AngleText(numbers, ',').c_str());

  // A failing case: the window's message, as an exception or a result.
  api::Texts bad = texts;
  bad[4] = "1O0";
  try {
    (void)api::Angle(bad, '.');
  } catch (const api::Error& e) {
    std::printf("kind %d: %s\n", static_cast<int>(e.kind()), e.message().c_str());
  }
  const api::Result result = api::TryAngle(bad, '.');
  std::printf("%s\n", result.text.c_str());

  // A batch: three cases in a row-major (3, 12) array, the second failing.
  const std::vector<double> rows = {
      20, 50, 100, 90, 100, 80, 50, 150, 110, 70, 30, 10,
      1e20, 0, 0, 0, 0, 1e20, 0, 1e20, 0, 0, 0, 0,
      1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0};
  api::Columns<double> cases;
  cases.rows = rows.size() / api::kCoordinates;
  for (std::size_t k = 0; k < api::kCoordinates; ++k) {
    cases.columns[k] = rows.data() + k;
    cases.strides[k] = api::kCoordinates;
  }
  std::vector<double> angles(cases.rows);
  std::vector<std::string> lines(cases.rows);
  const std::size_t failed = api::AngleBatch(cases, {angles, lines, {}}, {'.', 2});
  for (std::size_t i = 0; i < cases.rows; ++i) std::printf("%g\t%s\n", angles[i], lines[i].c_str());
  std::printf("%zu failed; Diedre %s\n", failed, std::string(api::Version()).c_str());
  return 0;
}
