// The library's batch beside the same angles in plain double, alternately in
// one run: bench_api [cases] [rounds]. Prints the median time of each way,
// per case, and its ratio to plain double.
//
// The cases are coordinates of three decimals from -200 to 200 (as files of
// molecules give them), seeded, in a row-major (n, 12) array of doubles, and
// the same as texts for the batch over texts.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "diedre/diedre.h"

namespace {

namespace api = diedre::api;
constexpr std::size_t kN = api::kCoordinates;

// The angle in double: normals SB x SA and SC x SB, the arccosine of their
// normalised dot product, in degrees.
void PlainDouble(const std::vector<double>& rows, std::vector<double>& angles) {
  const std::size_t n = angles.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double* r = &rows[i * kN];
    const double s[3] = {r[9], r[10], r[11]};
    double a[3], b[3], c[3];
    for (int k = 0; k < 3; ++k) {
      a[k] = r[k] - s[k];
      b[k] = r[3 + k] - s[k];
      c[k] = r[6 + k] - s[k];
    }
    const double n1[3] = {b[1] * a[2] - b[2] * a[1], b[2] * a[0] - b[0] * a[2], b[0] * a[1] - b[1] * a[0]};
    const double n2[3] = {c[1] * b[2] - c[2] * b[1], c[2] * b[0] - c[0] * b[2], c[0] * b[1] - c[1] * b[0]};
    const double dot = n1[0] * n2[0] + n1[1] * n2[1] + n1[2] * n2[2];
    const double norms = std::sqrt((n1[0] * n1[0] + n1[1] * n1[1] + n1[2] * n1[2]) *
                                   (n2[0] * n2[0] + n2[1] * n2[1] + n2[2] * n2[2]));
    angles[i] = std::acos(std::clamp(dot / norms, -1.0, 1.0)) * (180 / 3.14159265358979323846);
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t cases = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  std::mt19937_64 random(20270104);
  std::uniform_int_distribution<int> thousandths(-200000, 200000);
  std::vector<double> rows(cases * kN);
  std::vector<std::string> strings(cases * kN);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i] = thousandths(random) / 1000.0;
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", rows[i]);
    strings[i] = text;
  }
  const std::vector<std::string_view> views(strings.begin(), strings.end());
  api::Columns<double> numbers;
  api::Columns<std::string_view> texts;
  numbers.rows = texts.rows = cases;
  for (std::size_t k = 0; k < kN; ++k) {
    numbers.columns[k] = rows.data() + k;
    texts.columns[k] = views.data() + k;
    numbers.strides[k] = texts.strides[k] = static_cast<std::ptrdiff_t>(kN);
  }
  std::vector<double> angles(cases);
  std::vector<std::string> lines(cases);
  const unsigned threads = api::DefaultThreadCount();

  struct Way {
    std::string name;
    std::function<void()> run;
    std::vector<double> ns;
  };
  std::vector<Way> ways = {
      {"plain double", [&] { PlainDouble(rows, angles); }, {}},
      {"numbers, 1 thread", [&] { api::AngleBatch(numbers, {angles, {}, {}}, {'.', 1}); }, {}},
      {"numbers, " + std::to_string(threads) + " threads", [&] { api::AngleBatch(numbers, {angles, {}, {}}, {'.', 0}); }, {}},
      {"texts, 1 thread", [&] { api::AngleBatch(texts, {angles, {}, {}}, {'.', 1}); }, {}},
      {"texts to texts, 1 thread", [&] { api::AngleBatch(texts, {angles, lines, {}}, {'.', 1}); }, {}},
  };
  for (int r = 0; r < rounds; ++r) {
    for (Way& way : ways) {
      const auto t0 = std::chrono::steady_clock::now();
      way.run();
      const auto t1 = std::chrono::steady_clock::now();
      way.ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / static_cast<double>(cases));
    }
  }
  std::printf("%zu cases, %d rounds each, alternately; median ns a case; ratio = plain double's time / this one's\n",
              cases, rounds);
  const double plain = Median(ways[0].ns);
  for (const Way& way : ways) {
    const double m = Median(way.ns);
    std::printf("%-28s %8.1f ns  ratio %5.2f\n", way.name.c_str(), m, plain / m);
  }
  return 0;
}
