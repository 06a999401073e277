// The library through its public header alone, as a program uses it: no
// start-up settings put in force, nothing of the core included.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "diedre/diedre.h"
#include "support/messages.h"

namespace {

using diedre::api::Angle;
using diedre::api::AngleBatch;
using diedre::api::AngleRun;
using diedre::api::AngleText;
using diedre::api::BatchOptions;
using diedre::api::BatchOutput;
using diedre::api::Columns;
using diedre::api::Error;
using diedre::api::ErrorKind;
using diedre::api::Numbers;
using diedre::api::Result;
using diedre::api::Texts;
using diedre::api::TryAngle;

constexpr std::size_t kN = diedre::api::kCoordinates;

const Texts kStartUp = {"20", "50", "100", "90", "100", "80", "50", "150", "110", "70", "30", "10"};
const Numbers kStartUpNumbers = {20, 50, 100, 90, 100, 80, 50, 150, 110, 70, 30, 10};

std::uint64_t Bits(double d) {
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

// A six-byte real has a 40-bit significand: as a double, its low 13 bits
// are zero.
bool FitsStoredFormat(double d) {
  if (d == 0) return true;
  int exponent;
  const double m = std::frexp(std::fabs(d), &exponent);  // 0.5 <= m < 1
  const double scaled = std::ldexp(m, 40);
  return scaled == std::floor(scaled);
}

// --- One case --------------------------------------------------------------------

struct OneCase {
  const char* name;
  Texts texts;
  char separator;
  bool ok;
  ErrorKind kind;       // when !ok
  std::string message;  // the window's message when !ok; the angle's text when ok
  std::string line;     // the companion's line
};

const OneCase kOneCases[] = {
    {"StartUp", kStartUp, '.', true, {}, "126.788833558909", "126.788833558909"},
    {"StartUpComma", kStartUp, ',', true, {}, "126,788833558909", "126,788833558909"},
    {"RightAngle", {"1", "0", "0", "0", "0", "1", "0", "1", "0", "0", "0", "0"}, '.', true, {}, "90", "90"},
    {"Straight", {"1", "0", "0", "0", "1", "0", "1", "1", "0", "0", "0", "0"}, '.', true, {}, "180", "180"},
    {"Scientific", {"-3", "-3", "-3", "1", "2", "3", "3", "3", "3", "0", "0", "0"}, ',', true, {},
     "7,72747692624476E-5", "7,72747692624476E-5"},
    {"NotANumber", {"20", "x", "100", "90", "100", "80", "50", "150", "110", "abc", "30", "10"}, '.', false,
     ErrorKind::kConvert, test_messages::NotAFloat("x"), test_messages::NotAFloat("x") + "."},
    {"PointWithCommaSetting", kStartUp, '.', true, {}, "126.788833558909", "126.788833558909"},
    // The window quotes the text as typed; the companion's line shows a
    // control character as U+FFFD.
    {"ControlCharacter", {"2\x01", "50", "100", "90", "100", "80", "50", "150", "110", "70", "30", "10"}, '.',
     false, ErrorKind::kConvert, test_messages::NotAFloat("2\x01"),
     test_messages::NotAFloat("2\xEF\xBF\xBD") + "."},
    {"Overflow", {"1e20", "0", "0", "0", "0", "1e20", "0", "1e20", "0", "0", "0", "0"}, '.', false,
     ErrorKind::kOverflow, test_messages::kOverflow, test_messages::Shown(test_messages::kOverflow)},
    {"InvalidOperation", {"-3", "-3", "-3", "1", "0", "0", "3", "3", "3", "0", "0", "0"}, '.', false,
     ErrorKind::kInvalidOp, test_messages::kInvalidOp, test_messages::Shown(test_messages::kInvalidOp)},
    {"CoincidentPlanes", {"-50", "22", "-31", "18", "-38", "-4", "-50", "22", "-31", "26", "-44", "-37"}, '.',
     false, ErrorKind::kInvalidOp, test_messages::kInvalidOp, test_messages::Shown(test_messages::kInvalidOp)},
    {"FirstFaultWins", {"1e39", "0", "0", "0", "0", "1", "0", "1", "0", "abc", "0", "0"}, '.', false,
     ErrorKind::kOverflow, test_messages::kOverflow, test_messages::Shown(test_messages::kOverflow)},
};

void PrintTo(const OneCase& c, std::ostream* os) { *os << c.name; }

class OneCaseTest : public testing::TestWithParam<OneCase> {};

TEST_P(OneCaseTest, EachFormGivesTheWindowsAnswer) {
  const OneCase& c = GetParam();
  // AngleText and Angle throw the window's message; TryAngle and a run give
  // the companion's line.
  const Result r = TryAngle(c.texts, c.separator);
  EXPECT_EQ(r.ok, c.ok);
  EXPECT_EQ(r.text, c.line);
  AngleRun run;
  std::string line = "left over";
  EXPECT_EQ(run.Text(c.texts, c.separator, line), c.ok);
  EXPECT_EQ(line, c.line);
  if (c.ok) {
    EXPECT_EQ(AngleText(c.texts, c.separator), c.message);
    const double angle = Angle(c.texts, c.separator);
    EXPECT_EQ(Bits(r.angle), Bits(angle));
    EXPECT_EQ(Bits(run.Angle(c.texts, c.separator)), Bits(angle));
    EXPECT_TRUE(FitsStoredFormat(angle)) << angle;
    std::string text = c.message;
    for (char& ch : text) {
      if (ch == ',') ch = '.';
    }
    EXPECT_NEAR(angle, std::stod(text), std::fabs(angle) * 1e-14);
    return;
  }
  EXPECT_TRUE(std::isnan(r.angle));
  EXPECT_EQ(r.error, c.kind);
  for (int form = 0; form < 3; ++form) {
    try {
      if (form == 0) (void)Angle(c.texts, c.separator);
      if (form == 1) (void)AngleText(c.texts, c.separator);
      if (form == 2) (void)run.Angle(c.texts, c.separator);
      ADD_FAILURE() << "form " << form << " gave no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), c.kind) << form;
      EXPECT_EQ(e.message(), c.message) << form;
      EXPECT_STREQ(e.what(), c.message.c_str()) << form;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Api, OneCaseTest, testing::ValuesIn(kOneCases),
                         [](const testing::TestParamInfo<OneCase>& param) { return param.param.name; });

TEST(OneCase, IntegralAnglesAreExact) {
  EXPECT_EQ(Angle({"1", "0", "0", "0", "0", "1", "0", "1", "0", "0", "0", "0"}, '.'), 90.0);
  EXPECT_EQ(Angle({"1", "0", "0", "0", "0", "1", "1", "1", "0", "0", "0", "0"}, '.'), 135.0);
  EXPECT_EQ(Angle({"1", "0", "0", "0", "1", "0", "-1", "0", "0", "0", "0", "0"}, '.'), 0.0);
}

TEST(OneCase, MessageKeepsATextWithNul) {
  // what() stops at the NUL; message() is whole.
  const std::string bad("1\0" "2", 3);
  Texts texts = kStartUp;
  texts[4] = bad;
  try {
    (void)Angle(texts, '.');
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), test_messages::NotAFloat(bad));
    EXPECT_STREQ(e.what(), "'1");
  }
  EXPECT_EQ(TryAngle(texts, '.').text, test_messages::NotAFloat("1\xEF\xBF\xBD" "2") + ".");
}

TEST(OneCase, PaddedRunReadsTextsInPlace) {
  // Twelve texts cut from one buffer with room after it, as the companion's
  // lines: the padded form gives what the plain one gives.
  const char* lines[] = {"20;50;100;90;100;80;50;150;110;70;30;10", "1;0;0;0;0;1;0;1;0;0;0;0",
                         "1e20;0;0;0;0;1e20;0;1e20;0;0;0;0", "20;5x;100;90;100;80;50;150;110;70;30;1"};
  AngleRun run;
  for (const char* line : lines) {
    std::string buffer(line);
    const std::size_t n = buffer.size();
    buffer.append(diedre::api::kTextPadding, '9');  // whatever follows must not count
    Texts texts;
    std::size_t start = 0;
    for (std::size_t k = 0; k < kN; ++k) {
      const std::size_t end = k + 1 == kN ? n : buffer.find(';', start);
      texts[k] = std::string_view(buffer).substr(start, end - start);
      start = end + 1;
    }
    std::string padded, plain;
    const bool ok = run.Text(texts, '.', padded, diedre::api::Padded{});
    EXPECT_EQ(ok, run.Text(texts, '.', plain)) << line;
    EXPECT_EQ(padded, plain) << line;
    EXPECT_EQ(padded, TryAngle(texts, '.').text) << line;
  }
}

// --- Numbers ---------------------------------------------------------------------

TEST(Numbers, StartUpPointsAreTheTypedOnes) {
  EXPECT_EQ(AngleText(kStartUpNumbers, '.'), "126.788833558909");
  EXPECT_EQ(AngleText(kStartUpNumbers, ','), "126,788833558909");
  EXPECT_EQ(Bits(Angle(kStartUpNumbers)), Bits(Angle(kStartUp, '.')));
  const Result r = TryAngle(kStartUpNumbers, ',');
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.text, "126,788833558909");
}

TEST(Numbers, NotFiniteIsRefusedAsItsText) {
  struct Bad {
    double value;
    std::string text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  for (const Bad& bad : {Bad{std::numeric_limits<double>::quiet_NaN(), "nan"}, Bad{inf, "inf"},
                         Bad{-inf, "-inf"}}) {
    Numbers numbers = kStartUpNumbers;
    numbers[3] = bad.value;
    const Result r = TryAngle(numbers, '.');
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, ErrorKind::kConvert);
    EXPECT_EQ(r.text, test_messages::NotAFloat(bad.text) + ".");
    try {
      (void)Angle(numbers);
      ADD_FAILURE() << bad.text;
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kConvert);
      EXPECT_EQ(e.message(), test_messages::NotAFloat(bad.text));
    }
  }
}

TEST(Numbers, ShortestTextWithTheSeparator) {
  // 0.1 is "0.1" and reads back as the window reads "0.1"; with ',' as
  // "0,1". A number whose text is written in scientific notation too.
  const Numbers numbers = {0.1, 0, 0, 0, 0, 0.1, 0, 0.1, 0, 1e-7, 0, 0};
  const Texts point = {"0.1", "0", "0", "0", "0", "0.1", "0", "0.1", "0", "1e-07", "0", "0"};
  const Texts comma = {"0,1", "0", "0", "0", "0", "0,1", "0", "0,1", "0", "1e-07", "0", "0"};
  EXPECT_EQ(TryAngle(numbers, '.').text, TryAngle(point, '.').text);
  EXPECT_EQ(TryAngle(numbers, ',').text, TryAngle(comma, ',').text);
  EXPECT_EQ(Bits(Angle(numbers)), Bits(Angle(comma, ',')));
}

// Doubles where the stored format's rounding is nearest its edges: on a
// midpoint between two 40-bit values or a few places from one, anywhere in
// the stored range and a little beyond; the ends of the range and their
// neighbours; denormals and zeros; integers and halves; any bits at all.
double Boundary(std::mt19937_64& random) {
  auto pick = [&](std::uint64_t n) { return static_cast<int>(random() % n); };
  auto places = [&](double x, int n) {
    for (; n > 0; --n) x = std::nextafter(x, std::numeric_limits<double>::infinity());
    for (; n < 0; ++n) x = std::nextafter(x, -std::numeric_limits<double>::infinity());
    return x;
  };
  const double sign = pick(2) == 0 ? 1.0 : -1.0;
  switch (pick(8)) {
    case 0:
    case 1:
    case 2: {
      // (m + 1/2) 2^(e - 39) for a 40-bit m: 41 bits, a double exactly,
      // whose low 13 fraction bits are 0x1000.
      const std::uint64_t m = (std::uint64_t{1} << 39) | (random() & ((std::uint64_t{1} << 39) - 1));
      const int e = pick(262) - 131;
      const double midpoint = std::ldexp(static_cast<double>(2 * m + 1), e - 40);
      return sign * places(midpoint, pick(2) == 0 ? 0 : pick(7) - 3);
    }
    case 3: {
      const double ends[] = {
          std::ldexp(1.0, -128),                          // the smallest stored value
          std::ldexp(static_cast<double>((std::uint64_t{1} << 41) - 1), -169),  // the midpoint below it
          std::ldexp(static_cast<double>((std::uint64_t{1} << 40) - 1), 87),    // the largest
          std::ldexp(static_cast<double>((std::uint64_t{1} << 41) - 1), 86),    // the midpoint above it
          std::ldexp(1.0, 127),
          std::ldexp(1.0, -129),
          std::numeric_limits<double>::min(),
      };
      return sign * places(ends[pick(std::size(ends))], pick(9) - 4);
    }
    case 4: {
      // A denormal, or a zero.
      if (pick(8) == 0) return sign * 0.0;
      double d;
      const std::uint64_t bits = random() & ((std::uint64_t{1} << 52) - 1);
      std::memcpy(&d, &bits, sizeof d);
      return sign * d;
    }
    case 5: return sign * static_cast<double>(random() >> pick(64));  // integers, up to 2^64
    case 6: return sign * static_cast<double>(random() >> (pick(40) + 22)) / (pick(2) == 0 ? 2 : 1024);
    default: {
      double d;
      const std::uint64_t bits = random();
      std::memcpy(&d, &bits, sizeof d);
      return d;
    }
  }
}

// The number form held to the text form: seeded random doubles of many
// magnitudes, each case written as the documented texts, here with
// std::to_chars and the separator put in by hand.
class Sweep {
 public:
  explicit Sweep(std::uint64_t seed) : random_(seed) {}

  double Number() {
    switch (Pick(10)) {
      case 0: return static_cast<double>(static_cast<int>(Pick(2001)) - 1000);  // integers
      case 1: return (static_cast<double>(Pick(4001)) - 2000) / 2;              // halves
      case 2: return Special();
      case 3: return Boundary(random_);
      default: {
        // A random significand at a magnitude from 1e-45 to 1e45.
        const double m = std::uniform_real_distribution<double>(1, 10)(random_);
        const int e = static_cast<int>(Pick(91)) - 45;
        const double v = m * std::pow(10.0, e);
        return Pick(2) == 0 ? v : -v;
      }
    }
  }
  // Magnitudes of one case kept near one another, so that most cases give
  // an angle; one coordinate in five of any kind. One case in four has every
  // coordinate on a midpoint of the stored format or a place or two from one.
  Numbers Case() {
    Numbers numbers;
    if (Pick(4) == 0) return MidpointCase();
    const int e = static_cast<int>(Pick(41)) - 20;
    for (double& x : numbers) {
      if (Pick(5) == 0) {
        x = Number();
      } else {
        x = std::uniform_real_distribution<double>(-10, 10)(random_) * std::pow(10.0, e);
        if (Pick(4) == 0) x = std::round(x);
      }
    }
    return numbers;
  }

  // Coordinates of one magnitude, each moved to the nearest midpoint between
  // two 40-bit values, then perhaps a place or two away from it.
  Numbers MidpointCase() {
    Numbers numbers;
    const int e = static_cast<int>(Pick(61)) - 30;
    for (double& x : numbers) {
      const double v = std::uniform_real_distribution<double>(-10, 10)(random_) * std::ldexp(1.0, e);
      std::uint64_t bits = Bits(v);
      bits = (bits & ~std::uint64_t{0x1FFF}) | 0x1000;
      std::memcpy(&x, &bits, sizeof x);
      for (std::size_t n = Pick(3) == 0 ? Pick(3) : 0; n > 0; --n) {
        x = std::nextafter(x, Pick(2) == 0 ? 0.0 : 2 * x);
      }
    }
    return numbers;
  }

 private:
  std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
  double Special() {
    constexpr double kSpecial[] = {0.0,
                                   -0.0,
                                   std::numeric_limits<double>::denorm_min(),
                                   -std::numeric_limits<double>::min(),
                                   1e-300,
                                   2.9387358770557188e-39,  // near the stored format's smallest
                                   1.7014118346046923e38,   // near its largest
                                   1.7e38,
                                   -1e300,
                                   std::numeric_limits<double>::max(),
                                   0.1,
                                   1.0 / 3,
                                   123456789012345678.0,
                                   0.5};
    return kSpecial[Pick(std::size(kSpecial))];
  }
  std::mt19937_64 random_;
};

std::string ShortestText(double x, char separator) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x);
  EXPECT_EQ(ec, std::errc());
  std::string text(buffer, end);
  const std::size_t point = text.find('.');
  if (point != std::string::npos) text[point] = separator;
  return text;
}

TEST(NumberSweep, NumberFormIsTheTextForm) {
  constexpr std::size_t kCases = 20000;
  for (const char separator : {'.', ','}) {
    Sweep sweep(separator == '.' ? 20270104 : 1789);
    std::vector<Numbers> cases(kCases);
    std::vector<std::string> strings(kCases * kN);
    std::size_t ok = 0;
    for (std::size_t i = 0; i < kCases; ++i) {
      cases[i] = sweep.Case();
      Texts texts;
      for (std::size_t k = 0; k < kN; ++k) {
        strings[i * kN + k] = ShortestText(cases[i][k], separator);
        texts[k] = strings[i * kN + k];
      }
      const Result by_number = TryAngle(cases[i], separator);
      const Result by_text = TryAngle(texts, separator);
      ASSERT_EQ(by_number.text, by_text.text) << i;
      ASSERT_EQ(by_number.ok, by_text.ok) << i;
      ASSERT_EQ(Bits(by_number.angle), Bits(by_text.angle)) << i;
      if (!by_text.ok) {
        ASSERT_EQ(by_number.error, by_text.error) << i;
      }
      if (by_text.ok) ++ok;
    }
    // The sweep is worth something only if both outcomes are common.
    EXPECT_GT(ok, kCases / 4);
    EXPECT_LT(ok, kCases);

    // The batch of numbers, a row-major (n, 12) array, gives the same.
    std::vector<double> rows(kCases * kN);
    for (std::size_t i = 0; i < kCases; ++i) {
      for (std::size_t k = 0; k < kN; ++k) rows[i * kN + k] = cases[i][k];
    }
    Columns<double> columns;
    columns.rows = kCases;
    for (std::size_t k = 0; k < kN; ++k) {
      columns.columns[k] = rows.data() + k;
      columns.strides[k] = static_cast<std::ptrdiff_t>(kN);
    }
    std::vector<double> angles(kCases);
    std::vector<std::string> lines(kCases);
    AngleBatch(columns, {angles, lines, {}}, {separator, 3});
    for (std::size_t i = 0; i < kCases; ++i) {
      Texts texts;
      for (std::size_t k = 0; k < kN; ++k) texts[k] = strings[i * kN + k];
      const Result by_text = TryAngle(texts, separator);
      ASSERT_EQ(lines[i], by_text.text) << i;
      ASSERT_EQ(Bits(angles[i]), Bits(by_text.angle)) << i;
    }
  }
}

}  // namespace

// --- The numbers' stored values ---------------------------------------------------

#include "api/number_store.h"
#include "api/number_text.h"
#include "numeric/errors.h"
#include "numeric/text_to_number.h"

namespace {

// Each number's stored value, where the library takes it without the text,
// is what the window stores for the text: held to the window's reading of
// the library's own text of the number, on doubles of every kind, most of
// them at the edges of the stored format's rounding and range.
TEST(NumberSweep, StoredValueIsWhatTheTextGives) {
  std::mt19937_64 random(1968);
  std::size_t decided = 0, near_midpoints = 0, left = 0;
  for (int i = 0; i < 400000; ++i) {
    const double x = Boundary(random);
    std::uint64_t stored = 0;
    if (!diedre::api::detail::StoredOfNumber(x, stored)) {
      ++left;
      continue;
    }
    char buffer[diedre::api::detail::kMaxShortestText];
    const std::string text(buffer, diedre::api::detail::ShortestText(x, buffer));
    numeric::Real6 by_text;
    try {
      by_text = numeric::TextToReal6(text, '.');
    } catch (const numeric::EError& e) {
      FAIL() << text << " is taken without its text, which the window refuses: " << e.Message();
    }
    ASSERT_EQ(stored, numeric::fast::DoubleBitsOf(by_text)) << text;
    ++decided;
    const std::uint64_t low = Bits(x) & 0x1FFF;
    if (by_text.biased_exponent() != 0 && low >= 0x1000 - 3 && low <= 0x1000 + 3) ++near_midpoints;
  }
  // The sweep is worth something only if it decides most numbers, many of
  // them a few places from a midpoint, and leaves some to the texts.
  EXPECT_GT(decided, 250000u);
  EXPECT_GT(near_midpoints, 30000u);
  EXPECT_GT(left, 10000u);
}

// --- The batch -------------------------------------------------------------------

// Cases of every outcome, failing ones among them, as texts: more than
// a few blocks of the workers' so that every thread gets some.
struct TextBatch {
  explicit TextBatch(std::size_t rows) : strings(rows * kN) {
    const Texts kinds[] = {
        kStartUp,
        {"1", "0", "0", "0", "0", "1", "0", "1", "0", "0", "0", "0"},
        {"20", "5x", "100", "90", "100", "80", "50", "150", "110", "70", "30", "10"},
        {"1e20", "0", "0", "0", "0", "1e20", "0", "1e20", "0", "0", "0", "0"},
        {"-3", "-3", "-3", "1", "0", "0", "3", "3", "3", "0", "0", "0"},
        {"-3", "-3", "-3", "1", "2", "3", "3", "3", "3", "0", "0", "0"},
    };
    std::mt19937 random(42);
    for (std::size_t i = 0; i < rows; ++i) {
      const Texts& kind = kinds[random() % std::size(kinds)];
      for (std::size_t k = 0; k < kN; ++k) {
        std::string& s = strings[i * kN + k];
        s = kind[k];
        // Vary the angles: a digit appended to the numbers of a few boxes.
        if (k == 6 && s != "5x") s += std::to_string(random() % 10);
      }
    }
    views.assign(strings.begin(), strings.end());
    columns.rows = rows;
    for (std::size_t k = 0; k < kN; ++k) {
      columns.columns[k] = views.data() + k;
      columns.strides[k] = static_cast<std::ptrdiff_t>(kN);
    }
  }
  Texts Row(std::size_t i) const {
    Texts t;
    for (std::size_t k = 0; k < kN; ++k) t[k] = views[i * kN + k];
    return t;
  }
  std::vector<std::string> strings;
  std::vector<std::string_view> views;
  Columns<std::string_view> columns;
};

struct BatchAnswer {
  std::vector<double> angles;
  std::vector<std::string> texts;
  std::vector<ErrorKind> errors;
  std::size_t failed = 0;
};

template <class T>
BatchAnswer RunBatch(const Columns<T>& columns, unsigned threads, char separator = '.') {
  BatchAnswer a;
  a.angles.assign(columns.rows, -1.0);
  a.texts.assign(columns.rows, "not written");
  a.errors.assign(columns.rows, ErrorKind::kZeroDivide);
  a.failed = AngleBatch(columns, {a.angles, a.texts, a.errors}, {separator, threads});
  return a;
}

TEST(Batch, FailingCasesDoNotStopTheOthers) {
  const TextBatch batch(5000);
  const BatchAnswer a = RunBatch(batch.columns, 4, ',');
  std::size_t failed = 0;
  for (std::size_t i = 0; i < batch.columns.rows; ++i) {
    const Result r = TryAngle(batch.Row(i), ',');
    ASSERT_EQ(a.texts[i], r.text) << i;
    ASSERT_EQ(Bits(a.angles[i]), Bits(r.angle)) << i;
    if (!r.ok) {
      ++failed;
      EXPECT_EQ(a.errors[i], r.error) << i;
    }
  }
  EXPECT_EQ(a.failed, failed);
  EXPECT_GT(failed, 1000u);
  EXPECT_LT(failed, 4000u);
  EXPECT_TRUE(std::isnan(a.angles.back()) || a.texts.back() != "not written");
}

// Texts cut from one buffer with room to spare at its end, read where they
// stand (padded_texts): the same answers as texts read with care, the
// failing ones among them. Under the sanitizers, a read past the room
// would be reported.
TEST(Batch, PaddedTextsGiveTheSameAnswers) {
  const TextBatch batch(3000);
  std::string buffer;
  for (const std::string& text : batch.strings) buffer += text;
  buffer.append(diedre::api::kTextPadding, 'x');
  std::vector<std::string_view> views;
  std::size_t at = 0;
  for (const std::string& text : batch.strings) {
    views.emplace_back(buffer.data() + at, text.size());
    at += text.size();
  }
  Columns<std::string_view> columns = batch.columns;
  for (std::size_t k = 0; k < kN; ++k) columns.columns[k] = views.data() + k;
  const BatchAnswer expected = RunBatch(batch.columns, 2, ',');
  BatchAnswer padded;
  padded.angles.assign(columns.rows, -1.0);
  padded.texts.assign(columns.rows, "not written");
  padded.errors.assign(columns.rows, ErrorKind::kZeroDivide);
  BatchOptions options{',', 2};
  options.padded_texts = true;
  padded.failed = AngleBatch(columns, {padded.angles, padded.texts, padded.errors}, options);
  EXPECT_EQ(padded.failed, expected.failed);
  EXPECT_GT(padded.failed, 0u);
  EXPECT_EQ(padded.texts, expected.texts);
  EXPECT_EQ(std::memcmp(padded.angles.data(), expected.angles.data(), expected.angles.size() * sizeof(double)), 0);
}

TEST(Batch, SameBytesAtAnyThreadCount) {
  const TextBatch batch(20 * 1024 + 17);
  const BatchAnswer one = RunBatch(batch.columns, 1);
  for (unsigned threads : {2u, 8u, 0u}) {
    const BatchAnswer many = RunBatch(batch.columns, threads);
    EXPECT_EQ(many.failed, one.failed) << threads;
    ASSERT_EQ(std::memcmp(many.angles.data(), one.angles.data(), one.angles.size() * sizeof(double)), 0)
        << threads;
    EXPECT_EQ(many.texts, one.texts) << threads;
    EXPECT_EQ(many.errors, one.errors) << threads;
  }
}

TEST(Batch, LayoutsOfTheSameNumbers) {
  // A row-major (n, 12) array, a column-major one and four (n, 3) arrays of
  // points give the same angles; so do the numbers' texts.
  constexpr std::size_t n = 3000;
  Sweep sweep(7);
  std::vector<double> row_major(n * kN), column_major(n * kN);
  std::vector<double> points[4] = {std::vector<double>(n * 3), std::vector<double>(n * 3),
                                   std::vector<double>(n * 3), std::vector<double>(n * 3)};
  std::vector<std::string> strings(n * kN);
  for (std::size_t i = 0; i < n; ++i) {
    const Numbers c = sweep.Case();
    for (std::size_t k = 0; k < kN; ++k) {
      row_major[i * kN + k] = c[k];
      column_major[k * n + i] = c[k];
      points[k / 3][i * 3 + k % 3] = c[k];
      strings[i * kN + k] = ShortestText(c[k], '.');
    }
  }
  Columns<double> rm, cm, four;
  rm.rows = cm.rows = four.rows = n;
  for (std::size_t k = 0; k < kN; ++k) {
    rm.columns[k] = row_major.data() + k;
    rm.strides[k] = kN;
    cm.columns[k] = column_major.data() + k * n;
    cm.strides[k] = 1;
    four.columns[k] = points[k / 3].data() + k % 3;
    four.strides[k] = 3;
  }
  const std::vector<std::string_view> views(strings.begin(), strings.end());
  Columns<std::string_view> texts;
  texts.rows = n;
  for (std::size_t k = 0; k < kN; ++k) {
    texts.columns[k] = views.data() + k;
    texts.strides[k] = kN;
  }
  const BatchAnswer a = RunBatch(rm, 2);
  for (const BatchAnswer& b : {RunBatch(cm, 2), RunBatch(four, 2), RunBatch(texts, 2)}) {
    EXPECT_EQ(b.texts, a.texts);
    EXPECT_EQ(b.failed, a.failed);
    ASSERT_EQ(std::memcmp(b.angles.data(), a.angles.data(), n * sizeof(double)), 0);
  }
}

TEST(Batch, AnglesAloneAreTheSame) {
  const TextBatch batch(3000);
  const BatchAnswer full = RunBatch(batch.columns, 2);
  std::vector<double> angles(batch.columns.rows);
  EXPECT_EQ(AngleBatch(batch.columns, {angles, {}, {}}, {'.', 2}), full.failed);
  ASSERT_EQ(std::memcmp(angles.data(), full.angles.data(), angles.size() * sizeof(double)), 0);
}

TEST(Batch, ShortOutputsAndMissingColumnsAreRefused) {
  const TextBatch batch(10);
  std::vector<double> angles(10), short_angles(9);
  std::vector<std::string> texts(10), short_texts(9);
  std::vector<ErrorKind> errors(10), short_errors(9);
  const BatchOptions options;
  EXPECT_THROW(AngleBatch(batch.columns, {short_angles, texts, errors}, options), std::invalid_argument);
  EXPECT_THROW(AngleBatch(batch.columns, {angles, short_texts, errors}, options), std::invalid_argument);
  EXPECT_THROW(AngleBatch(batch.columns, {angles, texts, short_errors}, options), std::invalid_argument);
  // Nothing was written before the refusal.
  for (const std::string& t : texts) EXPECT_EQ(t, "");
  Columns<std::string_view> missing = batch.columns;
  missing.columns[11] = nullptr;
  EXPECT_THROW(AngleBatch(missing, {angles, texts, errors}, options), std::invalid_argument);
  // No case: nothing to write, nothing needed.
  Columns<double> none;
  EXPECT_EQ(AngleBatch(none, {}, options), 0u);
  // Longer outputs are fine: the elements past the cases stay as they were.
  std::vector<double> longer(12, -1.0);
  EXPECT_NO_THROW(AngleBatch(batch.columns, {longer, {}, {}}, options));
  EXPECT_EQ(longer[10], -1.0);
  EXPECT_NE(longer[9], -1.0);
}

// --- The rest --------------------------------------------------------------------

TEST(Library, VersionAndDefaults) {
  EXPECT_EQ(diedre::api::Version(), DIEDRE_TEST_VERSION);
  const unsigned threads = diedre::api::DefaultThreadCount();
  EXPECT_GE(threads, 1u);
  EXPECT_LE(threads, 8u);
}

TEST(Library, ErrorCarriesItsKind) {
  // The division error cannot come from the command's formulas, which guard
  // their divisors; its kind is still the library's, for the window's
  // message.
  const Error e(ErrorKind::kZeroDivide, test_messages::kZeroDivide);
  EXPECT_EQ(e.kind(), ErrorKind::kZeroDivide);
  EXPECT_EQ(e.message(), test_messages::kZeroDivide);
}

}  // namespace

#ifndef _WIN32
namespace {
TEST(Library, DefaultSeparatorFollowsTheSettings) {
  // The "C" locale's point; the test leaves the process in that locale.
  ASSERT_EQ(setenv("LC_ALL", "C", 1), 0);
  EXPECT_EQ(diedre::api::DefaultDecimalSeparator(), '.');
}
}  // namespace
#endif

// --- The caller's floating-point settings ------------------------------------------

#if defined(__x86_64__) || defined(__i386__)
#include <cfenv>

namespace {

std::uint16_t X87ControlWord() {
  std::uint16_t cw;
  asm volatile("fnstcw %0" : "=m"(cw));
  return cw;
}
std::uint16_t X87StatusWord() {
  std::uint16_t sw;
  asm volatile("fnstsw %0" : "=m"(sw));
  return sw;
}
std::uint32_t Mxcsr() {
  std::uint32_t v;
  asm volatile("stmxcsr %0" : "=m"(v));
  return v;
}
void LoadMxcsr(std::uint32_t v) { asm volatile("ldmxcsr %0" : : "m"(v)); }

// A caller that rounds upwards, flushes denormals to zero (as a module built
// with fast-math options makes a whole process do) and has a flag raised:
// the library gives the same answers as at the defaults, and leaves every
// setting and flag as it found them.
TEST(CallerSettings, SameAnswersAndSettingsLeftAsFound) {
  const TextBatch batch(2500);
  const BatchAnswer expected = RunBatch(batch.columns, 1);
  std::fenv_t saved;
  ASSERT_EQ(std::fegetenv(&saved), 0);
  ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
  LoadMxcsr(Mxcsr() | 0x8040);  // flush to zero, denormals are zero
  ASSERT_EQ(std::feraiseexcept(FE_DIVBYZERO), 0);
  const std::uint16_t cw = X87ControlWord();
  const std::uint16_t sw = X87StatusWord();
  const std::uint32_t mxcsr = Mxcsr();

  std::vector<std::string> texts;
  std::vector<double> angles;
  {
    AngleRun run;  // made under the caller's settings
    for (std::size_t i = 0; i < 200; ++i) {
      const Result r = TryAngle(batch.Row(i), '.');
      texts.push_back(r.text);
      angles.push_back(r.angle);
      std::string line;
      run.Text(batch.Row(i), '.', line);
      texts.push_back(line);
      if (r.ok) {
        angles.push_back(Angle(batch.Row(i), '.'));
        texts.push_back(AngleText(batch.Row(i), '.'));
      }
    }
  }
  const BatchAnswer answer = RunBatch(batch.columns, 1);
  const std::uint16_t cw_after = X87ControlWord();
  const std::uint16_t sw_after = X87StatusWord();
  const std::uint32_t mxcsr_after = Mxcsr();
  ASSERT_EQ(std::fesetenv(&saved), 0);

  EXPECT_EQ(cw_after, cw);
  EXPECT_EQ(sw_after, sw);
  EXPECT_EQ(mxcsr_after, mxcsr);
  EXPECT_EQ(answer.texts, expected.texts);
  EXPECT_EQ(std::memcmp(answer.angles.data(), expected.angles.data(), expected.angles.size() * sizeof(double)), 0);
  std::size_t t = 0, a = 0;
  for (std::size_t i = 0; i < 200; ++i) {
    EXPECT_EQ(texts[t++], expected.texts[i]) << i;
    EXPECT_EQ(texts[t++], expected.texts[i]) << i;
    EXPECT_EQ(Bits(angles[a++]), Bits(expected.angles[i])) << i;
    if (!std::isnan(expected.angles[i])) {
      EXPECT_EQ(Bits(angles[a++]), Bits(expected.angles[i])) << i;
      EXPECT_EQ(texts[t++], expected.texts[i]) << i;
    }
  }
}

}  // namespace
#endif

// --- The numbers' texts --------------------------------------------------------------

#include "api/number_text.h"

namespace {

std::string ToChars(double x) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, end);
}

std::string Shortest(double x) {
  char buffer[diedre::api::detail::kMaxShortestText];
  return std::string(buffer, diedre::api::detail::ShortestText(x, buffer));
}

// The library's own writing of the common numbers (integers, a few
// decimals) is std::to_chars's, digit for digit.
TEST(NumberText, IsToCharsPlainShortest) {
  std::size_t checked = 0;
  auto check = [&](double x) {
    ASSERT_EQ(Shortest(x), ToChars(x)) << ToChars(x);
    ++checked;
  };
  for (int k = -3000000; k <= 3000000; ++k) check(k / 1000.0);  // every three-decimal value to 3000
  for (int k = -100000; k <= 100000; k += 7) {
    for (double scale : {1e-3, 1e-2, 0.1, 1.0, 1e3, 1e6, 1e9, 1e11, 1e12}) check(k * scale);
  }
  for (double p = 1; p < 1e13; p *= 10) {
    for (double m : {1.0, 2.0, 12.0, 120.0, 1005.0}) {
      check(p * m);
      check(-p * m);
      check(p * m + 0.5);
      check(p * m / 1000);
    }
  }
  constexpr double k2To40 = 1099511627776.0;
  for (double x : {0.0, -0.0, k2To40, k2To40 - 1, k2To40 - 0.5, k2To40 - 0.001, k2To40 + 1, 0.001, 0.0001, 0.0005,
                   1e15, 0.1 + 0.2, 1.0 / 3, 5e-324, 1.7976931348623157e308}) {
    check(x);
    check(-x);
  }
  std::mt19937_64 random(99);
  for (int i = 0; i < 300000; ++i) {
    const double x = static_cast<double>(static_cast<std::int64_t>(random() % 2000000000000ULL) - 1000000000000LL);
    check(x / 1000);
    check(x / 100);
    check(x);
    double any;
    const std::uint64_t bits = random();
    std::memcpy(&any, &bits, sizeof any);
    if (std::isfinite(any)) check(any);
  }
  EXPECT_GT(checked, 7000000u);
}

#if !defined(_WIN32)
std::string ByPrintf(double x) {
  char buffer[diedre::api::detail::kMaxShortestText];
  return std::string(buffer, diedre::api::detail::ShortestTextByPrintf(x, buffer));
}

// Where the C++ library has no floating-point std::to_chars, the texts come
// from printf and strtod: held here to std::to_chars, powers of two and
// their neighbours among them, where the nearest decimal may not read back.
// That takes a printf and a strtod that round correctly, as those of glibc
// and of emscripten's musl do; not those of MinGW's C library, where the
// library uses std::to_chars anyway.
TEST(NumberText, ByPrintfIsToChars) {
  auto check = [](double x) { ASSERT_EQ(ByPrintf(x), ToChars(x)) << ToChars(x); };
  for (double x : {0.0, -0.0, 1.0, 0.1, 100000.0, 1e21, 1e-7, 5e-324, 2.2250738585072014e-308,
                   1.7976931348623157e308, std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    check(x);
    check(-x);
  }
  for (int e = -1074; e <= 1023; ++e) {
    const double power = std::ldexp(1.0, e);
    check(power);
    check(std::nextafter(power, 0.0));
    check(std::nextafter(power, 2 * power));
  }
  std::mt19937_64 random(5);
  for (int i = 0; i < 60000; ++i) {
    double any;
    const std::uint64_t bits = random();
    std::memcpy(&any, &bits, sizeof any);
    if (!std::isnan(any)) check(any);
    check(static_cast<double>(random() % 100000000) / 1000);
  }
}
#endif

}  // namespace

#if defined(__x86_64__) || defined(__i386__)
namespace {

// The x87 unit at the programs' start-up settings, the SSE unit rounding
// upwards and flushing to zero: the command's double arithmetic must not
// see the caller's SSE settings.
TEST(CallerSettings, SseSettingsOfTheCallerDoNotCount) {
  const TextBatch batch(3000);
  const BatchAnswer expected = RunBatch(batch.columns, 1);
  std::fenv_t saved;
  ASSERT_EQ(std::fegetenv(&saved), 0);
  const std::uint16_t startup = 0x133F;  // the programs' x87 control word
  asm volatile("fldcw %0" : : "m"(startup));
  asm volatile("fnclex");
  const std::uint32_t mxcsr = (Mxcsr() & ~0x6000u) | 0x4000u | 0x8040u;  // upwards, FTZ, DAZ
  LoadMxcsr(mxcsr);
  const BatchAnswer answer = RunBatch(batch.columns, 1);
  const std::uint32_t after = Mxcsr();
  ASSERT_EQ(std::fesetenv(&saved), 0);
  EXPECT_EQ(after & ~0x3Fu, mxcsr & ~0x3Fu);
  EXPECT_EQ(answer.texts, expected.texts);
  EXPECT_EQ(std::memcmp(answer.angles.data(), expected.angles.data(), expected.angles.size() * sizeof(double)), 0);
}

}  // namespace
#endif
