// diedre-cli's command line, as pure functions: the options and values, the
// separator it chooses, and the usage text.
#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/case_line.h"
#include "numeric/separator.h"
#include "support/printable.h"

namespace diedre::cli {
namespace {

using cli_test::Escaped;

// The command-line form.
struct ArgumentsCase {
  // Passed by the lambda under the table to GoogleTest as the end of the test's name, so it may
  // hold only letters, digits and underscores and must differ from the other rows.
  const char* name;
  // Views that own nothing: the rows are built from string literals, which outlive the tests. A
  // row made from a temporary std::string would dangle by the time its test runs.
  std::vector<std::string_view> args;
  Mode mode;
  char separator;         // '\0': none given
  // Looked up with find, so a row gives just the part of the message that matters to it; for the
  // other modes it stays empty and is not read.
  std::string error_has;  // for kUsageError
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name on a failure
// instead of a dump of the struct.
void PrintTo(const ArgumentsCase& c, std::ostream* os) { *os << c.name; }

class ParseArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ParseArgumentsTest, Mode) {
  const ArgumentsCase& c = GetParam();
  const Arguments a = ParseArguments(c.args);
  // The modes are compared as integers so that a failure prints readable values, and the error
  // goes through Escaped because it may quote odd bytes from the arguments.
  EXPECT_EQ(static_cast<int>(a.mode), static_cast<int>(c.mode)) << Escaped(a.error);
  // An absent separator is read as '\0', which no row passes as an option. The rows that refuse a
  // separator, such as --decimal=5, also expect '\0': a refused character must not remain in the
  // result.
  EXPECT_EQ(a.separator.value_or('\0'), c.separator);
  if (c.mode == Mode::kUsageError) {
    EXPECT_NE(a.error.find(c.error_has), std::string::npos) << Escaped(a.error);
    EXPECT_NE(a.error.find("diedre-cli --help"), std::string::npos) << Escaped(a.error);
  } else {
    // HelpWinsOverFaults relies on this too: --frob comes before --help there, and its fault must
    // leave no text behind.
    EXPECT_EQ(a.error, "");
  }
  if (c.mode == Mode::kArguments) {
    std::size_t v = 0;
    for (const std::string_view arg : c.args) {
      // Values are told from options by the double dash alone, so "-5" and even "-" are values.
      // NegativeNumbersAreValues ends with "-", which is no number: parsing counts and stores the
      // texts without converting them.
      if (!arg.starts_with("--")) {
        // An assertion that stops the test, since the next line would otherwise index past the
        // twelve values.
        ASSERT_LT(v, api::kCoordinates);
        EXPECT_EQ(a.values[v], arg) << "value " << v;
        ++v;
      }
    }
  }
}

using SV = std::string_view;
// Defined above the table that uses it, because objects of one source file are initialised in the
// order they are written, and With copies this vector while the table is being built.
const std::vector<SV> kTwelve = {"20", "50", "100", "90", "100", "80",
                                 "50", "150", "110", "70", "30", "10"};

// Joins two argument lists, the second being the twelve values unless given. With({"--decimal=,"})
// puts the option before the values, With(kTwelve, {"--decimal=,"}) puts it after them, and
// With({"0"}) makes 1 + 12 = 13 values.
std::vector<SV> With(std::vector<SV> front, std::vector<SV> back = kTwelve) {
  front.insert(front.end(), back.begin(), back.end());
  return front;
}

// The faulty option rows carry twelve good values, so the option is the sole reason for the
// refusal. HelpWinsOverFaults is the opposite: an unknown option and a single value, both
// overruled by --help.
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
  // Empty marks a row whose count is accepted or absent; the test chooses its branch by it.
  std::string error_has;  // when refused
};

void PrintTo(const ThreadsCase& c, std::ostream* os) { *os << c.name; }

class ThreadsOptionTest : public ::testing::TestWithParam<ThreadsCase> {};

TEST_P(ThreadsOptionTest, CountOrUsageError) {
  const ThreadsCase& c = GetParam();
  const Arguments a = ParseArguments(c.args);
  // Zero can stand for "none" because it lies below the smallest accepted count, 1. A refused
  // count must therefore leave the option unset.
  EXPECT_EQ(a.threads.value_or(0), c.threads);
  if (c.error_has.empty()) {
    // The exact mode is left open, since accepted rows run both without values (a batch) and with
    // twelve of them.
    EXPECT_NE(static_cast<int>(a.mode), static_cast<int>(Mode::kUsageError)) << Escaped(a.error);
  } else {
    EXPECT_EQ(static_cast<int>(a.mode), static_cast<int>(Mode::kUsageError));
    EXPECT_NE(a.error.find(c.error_has), std::string::npos) << Escaped(a.error);
    EXPECT_NE(a.error.find("diedre-cli --help"), std::string::npos) << Escaped(a.error);
  }
}

// "08" must give 8, so the count is not read as octal. Huge has twenty digits and exceeds the
// largest 64-bit value, 18446744073709551615: a conversion that wrapped round could let it through
// as a small count.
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

// The regional settings' separator, as the companion chooses it: read only
// when --decimal gives none, and refused when the batch cannot use it.
numeric::SettingSeparator g_regional;
// Counts the calls of ReadRegional. The reader takes no parameters, so its answer and this count
// are kept in globals that the test sets again before each row.
int g_regional_reads = 0;
numeric::SettingSeparator ReadRegional() {
  ++g_regional_reads;
  return g_regional;
}

// Runs ChooseSeparator with a fake reader and checks three results together: the character chosen,
// how often the setting was read, and the error text.
TEST(ChooseSeparatorTest, GivenElseRegionalElseRefused) {
  // The whole message, written out once. The row for "7" reuses its end, cut from " refusé" with
  // the leading space, behind its own quoted character.
  const std::string refused_semicolon =
      "diedre-cli : séparateur décimal des réglages régionaux « ; » refusé : un seul caractère ASCII visible, "
      "autre que « ; », un chiffre, « + », « - », « e » ou « E », est attendu. Donnez-en un avec --decimal=C.";
  const struct {
    const char* what;
    std::optional<char> given;
    const char* setting;
    // Empty means refused, and then the error holds the message. A setting of two characters is
    // not a refusal: ",," gives the point.
    std::optional<char> chosen;
    int reads;
    std::string error;
  } rows[] = {
      {"given, the setting not read", ',', ";", ',', 0, ""},
      {"regional comma", std::nullopt, ",", ',', 1, ""},
      {"regional of two characters: point", std::nullopt, ",,", '.', 1, ""},
      {"regional field separator refused", std::nullopt, ";", std::nullopt, 1, refused_semicolon},
      {"regional digit refused", std::nullopt, "7", std::nullopt, 1,
       "diedre-cli : séparateur décimal des réglages régionaux « 7 »" + refused_semicolon.substr(
           refused_semicolon.find(" refusé"))},
  };
  for (const auto& row : rows) {
    g_regional = numeric::SeparatorFromSetting(row.setting);
    g_regional_reads = 0;
    // Filled beforehand so that a success must clear it: the first three rows expect an empty
    // error.
    std::string error = "left over";
    EXPECT_EQ(ChooseSeparator(row.given, &ReadRegional, error), row.chosen) << row.what;
    // The first row has an unusable setting, ";", beside a given comma; the count of 0 shows that
    // the setting was not even consulted.
    EXPECT_EQ(g_regional_reads, row.reads) << row.what;
    EXPECT_EQ(error, row.error) << row.what;
  }
}

// The numbers searched for are made from the program's own constants, so changing a limit without
// the help text fails here.
TEST(HelpTextTest, StatesTheLimitsTheProgramApplies) {
  const std::string help(HelpText());
  EXPECT_NE(help.find(std::to_string(kMaxLineBytes) + " octets"), std::string::npos);
  EXPECT_NE(help.find(LineTooLongMessage()), std::string::npos);
  // The order of the twelve fields on a line, three coordinates for each of a, b, c and s.
  EXPECT_NE(help.find("xa;ya;za;xb;yb;zb;xc;yc;zc;xs;ys;zs"), std::string::npos);
  EXPECT_NE(help.find("U+FFFD"), std::string::npos);
  EXPECT_NE(help.find("--decimal=C"), std::string::npos);
  EXPECT_NE(help.find("--threads=N"), std::string::npos);
  EXPECT_NE(help.find("de 1 à " + std::to_string(kMaxThreads)), std::string::npos);
  EXPECT_EQ(help.back(), '\n');
}

}  // namespace
}  // namespace diedre::cli
