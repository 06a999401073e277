// The pure functions of diedre-cli: one line to one output line, the text a
// message may show, and the command line.
#include "cli/batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/arguments.h"
#include "numeric/extended.h"
#include "support/messages.h"
#include "support/printable.h"

namespace diedre::cli {
namespace {

using cli_test::Escaped;
using namespace std::string_literals;

const std::string kStartup = "20;50;100;90;100;80;50;150;110;70;30;10";
const std::string kRight = "1;0;0;0;0;1;0;1;0;0;0;0";  // 90 degrees
const std::string kNotANumber = test_messages::Shown(test_messages::kNotAFloat);
const std::string kLongMessage = test_messages::Shown(test_messages::kFormatTooLong);
const std::string kInvalid = test_messages::Shown(test_messages::kInvalidOp);
const std::string kOverflow = test_messages::Shown(test_messages::kOverflow);
const std::string& kEmptyLine = test_messages::kEmptyLine;
const std::string kFffd = "\xEF\xBF\xBD";

struct LineCase {
  const char* name;
  std::string line;
  char separator;
  std::string expected;
  bool ok;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ProcessLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ProcessLineTest, GivesOneLine) {
  const LineCase& c = GetParam();
  std::string out = "left over from an earlier line";
  const bool ok = ProcessLine(c.line, c.separator, out);
  EXPECT_EQ(out, c.expected) << "got " << Escaped(out) << "\nwanted " << Escaped(c.expected);
  EXPECT_EQ(ok, c.ok);
  EXPECT_EQ(out.find('\n'), std::string::npos);
  EXPECT_TRUE(numeric::AtStartupSettings()) << "the unit is left as at start-up";
}

const LineCase kLineCases[] = {
    // The command's own results.
    {"StartupPoints", kStartup, '.', "126.788833558909", true},
    {"StartupPointsComma", kStartup, ',', "126,788833558909", true},
    {"RightAngle", kRight, '.', "90", true},
    {"HalfPlanesAt45", "1;0;0;0;0;1;1;1;0;0;0;0", '.', "135", true},
    {"NegativeAndBareFraction", "-1;0;0;0;0;-1;0;-.5;0;-0;0;0", '.', "90", true},
    {"CommaFractions", "1,0;0;0;0;0;1,5;0;0,25;0;0;0;0", ',', "90", true},
    {"SpacesAroundFields", " 1 ; 0;0;0;0;1;0;1;0;0;0;0 ", '.', "90", true},
    {"EmptyFirstField", ";0;0;0;0;1;0;1;0;0;0;0", '.', "'" + kNotANumber, false},
    {"CoincidentPlanes", "-50;22;-31;18;-38;-4;-50;22;-31;26;-44;-37", '.',
     kInvalid, false},
    {"Overflow", "1e20;0;0;0;0;1e20;0;1e20;0;0;0;0", '.', kOverflow, false},
    {"FirstFaultWins", "1e39;0;0;0;0;1;0;1;0;abc;0;0", '.', kOverflow, false},
    {"CommaRejectedWithPoint", "12,5;0;0;0;0;1;0;1;0;0;0;0", '.', "'12,5" + kNotANumber, false},
    {"SecondBadFieldQuoted", "1;x;y;0;0;1;0;1;0;0;0;0", '.', "'x" + kNotANumber, false},
    // Line endings.
    {"CrlfEnding", kRight + "\r", '.', "90", true},
    // One '\r' is the line ending; the other stays in the last field.
    {"OnlyOneCrStripped", kRight + "\r\r", '.', "'0" + kFffd + kNotANumber, false},
    // Field counts.
    {"ElevenFields", "1;0;0;0;0;1;0;1;0;0;0", '.', "Ligne de 11 champs : 12 attendus.", false},
    {"ThirteenFields", kRight + ";", '.', "Ligne de 13 champs : 12 attendus.", false},
    {"OneField", "12", '.', "Ligne de 1 champ : 12 attendus.", false},
    {"EmptyLine", "", '.', kEmptyLine, false},
    {"EmptyCrlfLine", "\r", '.', kEmptyLine, false},
    {"ManyEmptyFields", std::string(30, ';'), '.', "Ligne de 31 champs : 12 attendus.", false},
    // The separators are found 64 and 16 bytes at a time, the last bytes
    // within the line's last 16: lines around those sizes.
    {"Separators15", std::string(15, ';'), '.', "Ligne de 16 champs : 12 attendus.", false},
    {"Separators16", std::string(16, ';'), '.', "Ligne de 17 champs : 12 attendus.", false},
    {"Separators17", std::string(17, ';'), '.', "Ligne de 18 champs : 12 attendus.", false},
    {"Separators63", std::string(63, ';'), '.', "Ligne de 64 champs : 12 attendus.", false},
    {"Separators64", std::string(64, ';'), '.', "Ligne de 65 champs : 12 attendus.", false},
    {"Separators65", std::string(65, ';'), '.', "Ligne de 66 champs : 12 attendus.", false},
    {"Separators81", std::string(81, ';'), '.', "Ligne de 82 champs : 12 attendus.", false},
    {"TwelveFieldsIn12Bytes", "0;;;;;;;;;;;", '.', "'" + kNotANumber, false},
    {"ElevenSeparatorsAfter64Bytes", std::string(64, '0') + ";;;;;;;;;;;", '.', "'" + kNotANumber,
     false},
    {"ThirteenthFieldAtByte80", std::string(68, '0') + kRight.substr(1) + ";", '.',
     "Ligne de 13 champs : 12 attendus.", false},
    // Texts that are never numbers, and how their message shows them.
    {"NulInField", "1\0002;0;0;0;0;1;0;1;0;0;0;0"s, '.', "'1" + kFffd + "2" + kNotANumber, false},
    {"StrayByte", "1\x80;0;0;0;0;1;0;1;0;0;0;0", '.', "'1" + kFffd + kNotANumber, false},
    {"TabKept", "1\t;0;0;0;0;1;0;1;0;0;0;0", '.', "'1\t" + kNotANumber, false},
    {"EscapeReplaced", "\x1B[2J;0;0;0;0;1;0;1;0;0;0;0", '.', "'" + kFffd + "[2J" + kNotANumber,
     false},
    {"AccentsKept", "été;0;0;0;0;1;0;1;0;0;0;0", '.', "'été" + kNotANumber, false},
    {"Latin1Accents", "\xE9t\xE9;0;0;0;0;1;0;1;0;0;0;0", '.',
     "'" + kFffd + "t" + kFffd + kNotANumber, false},
    {"CutSequenceBeforeAscii", "\xC3(;0;0;0;0;1;0;1;0;0;0;0", '.', "'" + kFffd + "(" + kNotANumber,
     false},
    {"NulAsWholeLine", "\0"s, '.', "Ligne de 1 champ : 12 attendus.", false},
};

INSTANTIATE_TEST_SUITE_P(Lines, ProcessLineTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The right angle, its first field grown by leading zeros so that the line
// takes every length from 23 to 150 bytes and each separator falls on every
// place of a 16- and a 64-byte block; and the same shifted by leading zeros
// in the last field. Then every length from 1000 to 1050 bytes, where a line
// stops being copied whole into a buffer with room after it.
TEST(ProcessLineSplit, RightAngleAtEveryLength) {
  std::vector<std::size_t> zero_counts;
  for (std::size_t zeros = 0; zeros <= 127; ++zeros) zero_counts.push_back(zeros);
  for (std::size_t length = 1000; length <= 1050; ++length) {
    zero_counts.push_back(length - kRight.size());
  }
  for (const std::size_t zeros : zero_counts) {
    for (const std::string& line :
         {std::string(zeros, '0') + kRight, kRight.substr(0, kRight.size() - 1) +
                                                std::string(zeros, '0') + "0"}) {
      SCOPED_TRACE(line);
      std::string out;
      EXPECT_TRUE(ProcessLine(line, '.', out));
      EXPECT_EQ(out, "90");
    }
  }
}

// A rejected field is quoted up to 4054 characters and replaced by the fixed
// message from 4055 on; the count is of the characters shown, so each stray
// byte (one U+FFFD) counts as one.
struct LengthCase {
  const char* name;
  std::string unit;  // one character of the field, repeated
  std::size_t count;
  bool quoted;
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class LongFieldTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(LongFieldTest, QuotedOrFixedMessage) {
  const LengthCase& c = GetParam();
  std::string field;
  for (std::size_t i = 0; i < c.count; ++i) field += c.unit;
  std::string out;
  EXPECT_FALSE(ProcessLine(field + ";0;0;0;0;1;0;1;0;0;0;0", '.', out));
  if (c.quoted) {
    EXPECT_EQ(out, "'" + ShowableText(field) + kNotANumber) << Escaped(out, 80);
  } else {
    EXPECT_EQ(out, kLongMessage) << Escaped(out, 80);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, LongFieldTest,
    ::testing::Values(LengthCase{"Letters4054", "x", 4054, true},
                      LengthCase{"Letters4055", "x", 4055, false},
                      LengthCase{"Accents4054", "é", 4054, true},
                      LengthCase{"Accents4055", "é", 4055, false},
                      LengthCase{"StrayBytes4054", "\x80", 4054, true},
                      LengthCase{"StrayBytes4055", "\x80", 4055, false},
                      LengthCase{"Nuls4055", std::string(1, '\0'), 4055, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(LongLineTest, TenMegabyteFieldOfDigitsIsTheLongMessage) {
  // Ten million digits overflow the extended range: rejected, too long to quote.
  std::string out;
  EXPECT_FALSE(ProcessLine(std::string(10'000'000, '7') + ";0;0;0;0;1;0;1;0;0;0;0", '.', out));
  EXPECT_EQ(out, kLongMessage);
}

TEST(LongLineTest, TenMegabytesOfSpacesAroundANumber) {
  std::string out;
  EXPECT_TRUE(ProcessLine(std::string(10'000'000, ' ') + "1;0;0;0;0;1;0;1;0;0;0;0", '.', out));
  EXPECT_EQ(out, "90");
}

TEST(LongLineTest, LongestLineKeptThenOneByteMore) {
  // The longest line: kMaxLineBytes bytes, here of leading spaces, with or
  // without its '\r'. One byte more is refused whole.
  const std::string tail = "1;0;0;0;0;1;0;1;0;0;0;0";
  std::string line(kMaxLineBytes - tail.size(), ' ');
  line += tail;
  std::string out;
  EXPECT_TRUE(ProcessLine(line, '.', out));
  EXPECT_EQ(out, "90");
  EXPECT_TRUE(ProcessLine(line + "\r", '.', out));
  EXPECT_EQ(out, "90");
  EXPECT_FALSE(ProcessLine(" " + line, '.', out));
  EXPECT_EQ(out, LineTooLongMessage());
  EXPECT_EQ(out, test_messages::kLineTooLong);
}

struct ShownCase {
  const char* name;
  std::string text;
  std::string shown;
};

void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }

class ShowableTextTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShowableTextTest, ReplacesWhatCannotBeShown) {
  const ShownCase& c = GetParam();
  const std::string shown = ShowableText(c.text);
  EXPECT_EQ(shown, c.shown) << "got " << Escaped(shown) << "\nwanted " << Escaped(c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ShowableTextTest,
    ::testing::Values(
        ShownCase{"PlainAscii", "abc 12,5", "abc 12,5"},
        ShownCase{"Empty", "", ""},
        ShownCase{"TwoThreeFourByteSequences", "é€😀", "é€😀"},
        ShownCase{"LargestCodePoint", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        ShownCase{"Nul", "a"s + '\0' + "b", "a" + kFffd + "b"},
        ShownCase{"ControlsButTab", "\x01\t\x1F\x7F", kFffd + "\t" + kFffd + kFffd},
        ShownCase{"CarriageReturnAndLineFeed", "a\rb\nc", "a" + kFffd + "b" + kFffd + "c"},
        ShownCase{"C1Control", "\xC2\x9B" "1", kFffd + "1"},
        ShownCase{"NoBreakSpaceKept", "\xC2\xA0", "\xC2\xA0"},
        ShownCase{"StrayContinuation", "\x80\xBF", kFffd + kFffd},
        ShownCase{"OverlongSlash", "\xC0\xAF", kFffd + kFffd},
        ShownCase{"OverlongThreeBytes", "\xE0\x80\xAF", kFffd + kFffd + kFffd},
        ShownCase{"Surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
        ShownCase{"AboveUnicode", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
        ShownCase{"CutAtEnd", "a\xE2\x82", "a" + kFffd + kFffd},
        ShownCase{"CutBeforeAscii", "\xE2\x82x", kFffd + kFffd + "x"},
        ShownCase{"InvalidLeadBytes", "\xF5\xFF", kFffd + kFffd}),
    [](const auto& row) { return std::string(row.param.name); });

// The command-line form.
struct ArgumentsCase {
  const char* name;
  std::vector<std::string_view> args;
  Mode mode;
  char separator;         // '\0': none given
  std::string error_has;  // for kUsageError
};

void PrintTo(const ArgumentsCase& c, std::ostream* os) { *os << c.name; }

class ParseArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ParseArgumentsTest, Mode) {
  const ArgumentsCase& c = GetParam();
  const Arguments a = ParseArguments(c.args);
  EXPECT_EQ(static_cast<int>(a.mode), static_cast<int>(c.mode)) << Escaped(a.error);
  EXPECT_EQ(a.separator.value_or('\0'), c.separator);
  if (c.mode == Mode::kUsageError) {
    EXPECT_NE(a.error.find(c.error_has), std::string::npos) << Escaped(a.error);
    EXPECT_NE(a.error.find("diedre-cli --help"), std::string::npos) << Escaped(a.error);
  } else {
    EXPECT_EQ(a.error, "");
  }
  if (c.mode == Mode::kArguments) {
    std::size_t v = 0;
    for (const std::string_view arg : c.args) {
      if (!arg.starts_with("--")) {
        ASSERT_LT(v, api::kCoordinates);
        EXPECT_EQ(a.values[v], arg) << "value " << v;
        ++v;
      }
    }
  }
}

using SV = std::string_view;
const std::vector<SV> kTwelve = {"20", "50", "100", "90", "100", "80",
                                 "50", "150", "110", "70", "30", "10"};

std::vector<SV> With(std::vector<SV> front, std::vector<SV> back = kTwelve) {
  front.insert(front.end(), back.begin(), back.end());
  return front;
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ParseArgumentsTest,
    ::testing::Values(
        ArgumentsCase{"NoArgumentIsBatch", {}, Mode::kBatch, '\0', ""},
        ArgumentsCase{"DecimalAloneIsBatch", {"--decimal=,"}, Mode::kBatch, ',', ""},
        ArgumentsCase{"TwelveValues", kTwelve, Mode::kArguments, '\0', ""},
        ArgumentsCase{"NegativeNumbersAreValues",
                      {"-5", "-.5", "-0", "-1e3", "0", "0", "0", "0", "0", "0", "0", "-"},
                      Mode::kArguments, '\0', ""},
        ArgumentsCase{"OptionAfterValues", With(kTwelve, {"--decimal=,"}), Mode::kArguments,
                      ',', ""},
        ArgumentsCase{"DecimalBeforeValues", With({"--decimal=,"}), Mode::kArguments, ',', ""},
        ArgumentsCase{"LastDecimalWins", With({"--decimal=,", "--decimal=."}), Mode::kArguments,
                      '.', ""},
        ArgumentsCase{"HelpWinsOverFaults", {"--frob", "1", "--help"}, Mode::kHelp, '\0', ""},
        ArgumentsCase{"Version", {"--version"}, Mode::kVersion, '\0', ""},
        ArgumentsCase{"ElevenValues", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"},
                      Mode::kUsageError, '\0', "11 valeurs données : 12 attendues"},
        ArgumentsCase{"OneValue", {"1"}, Mode::kUsageError, '\0', "1 valeur donnée : 12 attendues"},
        ArgumentsCase{"ThirteenValues", With({"0"}), Mode::kUsageError, '\0',
                      "13 valeurs données"},
        ArgumentsCase{"UnknownOption", With({"--frob"}), Mode::kUsageError, '\0',
                      "Option inconnue : « --frob »."},
        ArgumentsCase{"DoubleDashAlone", With({"--"}), Mode::kUsageError, '\0',
                      "Option inconnue : « -- »."},
        ArgumentsCase{"DecimalWithoutValue", With({"--decimal"}), Mode::kUsageError, '\0',
                      "--decimal=C"},
        ArgumentsCase{"DecimalPrefixIsUnknown", With({"--decimals=,"}), Mode::kUsageError, '\0',
                      "Option inconnue"},
        ArgumentsCase{"DecimalEmpty", With({"--decimal="}), Mode::kUsageError, '\0',
                      "attend un caractère : --decimal=C."},
        ArgumentsCase{"DecimalTwoCharacters", With({"--decimal=,,"}), Mode::kUsageError, '\0',
                      "« ,, » refusé"},
        ArgumentsCase{"DecimalFieldSeparator", With({"--decimal=;"}), Mode::kUsageError, '\0',
                      "« ; » refusé"},
        ArgumentsCase{"DecimalNotAscii", With({"--decimal=·"}), Mode::kUsageError, '\0',
                      "« · » refusé"},
        ArgumentsCase{"DecimalDigit", With({"--decimal=5"}), Mode::kUsageError, '\0', "refusé"},
        ArgumentsCase{"DecimalExponentLetter", With({"--decimal=e"}), Mode::kUsageError, '\0',
                      "refusé"},
        ArgumentsCase{"DecimalSpace", With({"--decimal= "}), Mode::kUsageError, '\0', "refusé"},
        ArgumentsCase{"StrayByteInOptionShown", With({"--\xFF"}), Mode::kUsageError, '\0',
                      "« --\xEF\xBF\xBD »"}),
    [](const auto& row) { return std::string(row.param.name); });

// --threads=N: a count from 1 to 64 in decimal digits, or bad usage.
struct ThreadsCase {
  const char* name;
  std::vector<std::string_view> args;
  unsigned threads;       // 0: none given, or refused
  std::string error_has;  // when refused
};

void PrintTo(const ThreadsCase& c, std::ostream* os) { *os << c.name; }

class ThreadsOptionTest : public ::testing::TestWithParam<ThreadsCase> {};

TEST_P(ThreadsOptionTest, CountOrUsageError) {
  const ThreadsCase& c = GetParam();
  const Arguments a = ParseArguments(c.args);
  EXPECT_EQ(a.threads.value_or(0), c.threads);
  if (c.error_has.empty()) {
    EXPECT_NE(static_cast<int>(a.mode), static_cast<int>(Mode::kUsageError)) << Escaped(a.error);
  } else {
    EXPECT_EQ(static_cast<int>(a.mode), static_cast<int>(Mode::kUsageError));
    EXPECT_NE(a.error.find(c.error_has), std::string::npos) << Escaped(a.error);
    EXPECT_NE(a.error.find("diedre-cli --help"), std::string::npos) << Escaped(a.error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ThreadsOptionTest,
    ::testing::Values(
        ThreadsCase{"NoneGiven", {}, 0, ""},
        ThreadsCase{"One", {"--threads=1"}, 1, ""},
        ThreadsCase{"Four", {"--threads=4"}, 4, ""},
        ThreadsCase{"SixtyFour", {"--threads=64"}, 64, ""},
        ThreadsCase{"LeadingZero", {"--threads=08"}, 8, ""},
        ThreadsCase{"LastWins", {"--threads=2", "--threads=3"}, 3, ""},
        ThreadsCase{"WithDecimal", {"--decimal=,", "--threads=2"}, 2, ""},
        ThreadsCase{"WithValues", With({"--threads=5"}), 5, ""},
        ThreadsCase{"Zero", {"--threads=0"}, 0, "« 0 » refusé : un entier de 1 à 64"},
        ThreadsCase{"SixtyFive", {"--threads=65"}, 0, "« 65 » refusé"},
        ThreadsCase{"Huge", {"--threads=99999999999999999999"}, 0, "refusé"},
        ThreadsCase{"Negative", {"--threads=-2"}, 0, "« -2 » refusé"},
        ThreadsCase{"Plus", {"--threads=+2"}, 0, "« +2 » refusé"},
        ThreadsCase{"NotANumber", {"--threads=x"}, 0, "« x » refusé"},
        ThreadsCase{"Space", {"--threads= 2"}, 0, "refusé"},
        ThreadsCase{"Fraction", {"--threads=2.5"}, 0, "refusé"},
        ThreadsCase{"WithoutValue", {"--threads"}, 0, "attend un nombre : --threads=N."},
        ThreadsCase{"EmptyValue", {"--threads="}, 0, "attend un nombre : --threads=N."},
        ThreadsCase{"PrefixIsUnknown", {"--threadsx=2"}, 0, "Option inconnue"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(DecimalSeparatorTest, EveryByte) {
  // The visible ASCII characters, less the space, the digits, '+', '-', ';',
  // 'e' and 'E', written out.
  const std::string usable =
      "!\"#$%&'()*,./:<=>?@ABCDFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdfghijklmnopqrstuvwxyz{|}~";
  ASSERT_EQ(usable.size(), 94u - 10 - 5);
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    EXPECT_EQ(IsUsableDecimalSeparator(c), usable.find(c) != std::string::npos)
        << "byte 0x" << std::hex << b;
  }
}

TEST(HelpTextTest, StatesTheLimitsTheProgramApplies) {
  const std::string help(HelpText());
  EXPECT_NE(help.find(std::to_string(kMaxLineBytes) + " octets"), std::string::npos);
  EXPECT_NE(help.find(LineTooLongMessage()), std::string::npos);
  EXPECT_NE(help.find("xa;ya;za;xb;yb;zb;xc;yc;zc;xs;ys;zs"), std::string::npos);
  EXPECT_NE(help.find("U+FFFD"), std::string::npos);
  EXPECT_NE(help.find("--decimal=C"), std::string::npos);
  EXPECT_NE(help.find("--threads=N"), std::string::npos);
  EXPECT_NE(help.find("de 1 à " + std::to_string(kMaxThreads)), std::string::npos);
  EXPECT_EQ(help.back(), '\n');
}

}  // namespace
}  // namespace diedre::cli
