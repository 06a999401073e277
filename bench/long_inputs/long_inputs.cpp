// Times text to number and the whole command on texts from 1 to 64 million
// characters, doubling each time: a linear conversion doubles its time, a
// quadratic one would quadruple it. Best of three runs per size.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "diedre/command.h"
#include "numeric/errors.h"
#include "numeric/extended.h"
#include "numeric/text_to_number.h"

namespace {

// head, then n copies of fill, then tail (built by appending, which also
// keeps GCC's -Wrestrict quiet about concatenated temporaries).
std::string Text(std::string_view head, std::size_t n, char fill, std::string_view tail) {
  std::string s;
  // Reserving the exact final length means the appends never reallocate, so a text of many
  // megabytes is not copied or held twice while it grows.
  s.reserve(head.size() + n + tail.size());
  s.append(head);
  s.append(n, fill);
  s.append(tail);
  return s;
}

// A kind of text to time. make(n) must return exactly n characters, because n is the divisor for
// ns/char; each lambda therefore takes the length of its head and tail off the fill, as in "0." +
// (n - 3) zeros + "5".
struct Case {
  const char* name;
  std::function<std::string(std::size_t)> make;
};

double BestSeconds(const std::function<void()>& f) {
  // Larger than any real duration, so the first run always replaces it.
  double best = 1e30;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
    if (d.count() < best) best = d.count();
  }
  return best;
}

// A rejected text ends in EConvertError, which is swallowed here so that the cost of the rejection
// is timed too. Any other exception leaves the function.
void Convert(const std::string& text) {
  try {
    const numeric::Extended v = numeric::TextToNumber(text, '.');
    // The volatile store makes the result observable, so the optimizer cannot discard the
    // conversion being timed.
    volatile std::uint64_t sink = v.Bits().significand;
    (void)sink;
  } catch (const numeric::EConvertError&) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  numeric::LoadStartupSettings();
  std::size_t max_size = std::size_t{64} << 20;
  // The argument is a count of characters. Both loops start at 1,048,576, so a smaller limit
  // prints the headings and no rows.
  if (argc > 1) max_size = std::stoul(argv[1]);
  const Case cases[] = {
      {"rejected letters", [](std::size_t n) { return Text("", n, 'x', ""); }},
      {"leading spaces, accepted", [](std::size_t n) { return Text("", n - 2, ' ', "12"); }},
      {"digits beyond the extended range",
       [](std::size_t n) { return Text("1", n - 1, '0', ""); }},
      {"fraction zeros, accepted", [](std::size_t n) { return Text("0.", n - 3, '0', "5"); }},
  };
  std::printf("%-34s %12s %12s %10s %8s\n", "text to number", "characters", "seconds", "ns/char",
              "x prev");
  for (const Case& c : cases) {
    double previous = 0;
    for (std::size_t n = std::size_t{1} << 20; n <= max_size; n *= 2) {
      // Built outside the lambda, so the time covers the conversion alone.
      const std::string text = c.make(n);
      const double s = BestSeconds([&] { Convert(text); });
      std::printf("%-34s %12zu %12.6f %10.3f %8.2f\n", c.name, n, s, s * 1e9 / double(n),
                  previous > 0 ? s / previous : 0.0);
      previous = s;
    }
  }
  std::printf("\n%-34s %12s %12s %10s %8s\n", "command, 12 padded boxes", "characters", "seconds",
              "ns/char", "x prev");
  double previous = 0;
  for (std::size_t n = std::size_t{1} << 20; n <= max_size; n *= 2) {
    // Twelve boxes with a pad on each side make 24 pads. For n = 1,048,576 the pad is 43,690
    // characters, 1,048,560 in all, which is why the row reports 24 * pad and not n.
    const std::size_t pad = n / 24;
    const char* startup[] = {"20", "50", "100", "90", "100", "80",
                             "50", "150", "110", "70", "30", "10"};
    std::string boxes[diedre::kCoordinateCount];
    diedre::CoordinateTexts texts;
    for (std::size_t i = 0; i < diedre::kCoordinateCount; ++i) {
      boxes[i] = Text(Text("", pad, ' ', startup[i]), pad, ' ', "");
      texts[i] = boxes[i];
    }
    std::string result;
    const double s = BestSeconds([&] { result = diedre::ComputeAngleText(texts, '.'); });
    std::printf("%-34s %12zu %12.6f %10.3f %8.2f  %s\n", "start-up points", 24 * pad, s,
                s * 1e9 / double(24 * pad), previous > 0 ? s / previous : 0.0, result.c_str());
    previous = s;
  }
  return 0;
}
