// diedre-cli end to end: the built program run with real pipes and files.
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/arctangent_lines.h"
#include "support/made_locale.h"
#include "support/messages.h"
#include "support/printable.h"
#include "run_program.h"

namespace cli_test {
namespace {

// The batch cases write these same twelve values as one line joined by ';', so both forms must
// give 126.788833558909.
const std::vector<std::string> kStartup = {"20", "50",  "100", "90", "100", "80",
                                           "50", "150", "110", "70", "30",  "10"};
// Has no line ending: each case adds "\n", "\r\n", a bare "\r" or nothing, which is what several
// batch cases are about. Its answer is 90.
const std::string kRight = "1;0;0;0;0;1;0;1;0;0;0;0";
// Holds the message from just after the refused text on, so a case writes the opening quote and
// the text itself, as in "'1" + kFffd + kNotANumber.
const std::string kNotANumber = test_messages::Shown(test_messages::kNotAFloat);
const std::string kInvalid = test_messages::Shown(test_messages::kInvalidOp);
const std::string& kEmptyLine = test_messages::kEmptyLine;
// U+FFFD in UTF-8, expected in a message wherever the value held a byte that is not valid UTF-8,
// such as the 0xFF of StrayByteShown.
const std::string kFffd = "\xEF\xBF\xBD";

// Takes `front` by value because it grows the copy and returns it. Options go in front:
// Args({"--decimal=,"}, kStartup) gives thirteen arguments, the option first.
std::vector<std::string> Args(std::vector<std::string> front,
                              const std::vector<std::string>& back = {}) {
  front.insert(front.end(), back.begin(), back.end());
  return front;
}

// Asks the C library for the locale without switching this process to it. LC_ALL_MASK wants every
// category, so a partly installed locale counts as absent and the test is skipped rather than
// failed.
bool LocaleInstalled(const char* name) {
  const locale_t l = ::newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
  if (l == static_cast<locale_t>(nullptr)) return false;
  ::freelocale(l);
  return true;
}

// Compares all three results with EXPECT, so one mismatch does not hide the others, and the
// callers go on to their own cleanup. The exit code's message carries the signal and stderr, which
// tell a crash from a refusal.
void ExpectOutcome(const Outcome& o, int exit_code, const std::string& out,
                   const std::string& err) {
  EXPECT_EQ(o.exit_code, exit_code) << "signal " << o.signal << ", stderr " << Escaped(o.err);
  EXPECT_EQ(o.out, out) << "got " << Escaped(o.out) << "\nwanted " << Escaped(out);
  EXPECT_EQ(o.err, err) << "got " << Escaped(o.err) << "\nwanted " << Escaped(err);
}

// The twelve values on the command line, and the options.
struct ArgumentsCase {
  // Becomes the end of the test's name, so it must be unique within the suite and made of letters,
  // digits and underscores, as GoogleTest requires.
  const char* name;
  std::vector<std::string> args;
  const char* locale;
  int exit_code;
  std::string out;
  std::string err;  // exactly, or, when it starts with '~', a part of it
};

// GoogleTest finds this through the type's namespace and prints the short name in its reports;
// without it, it would dump the bytes of the struct.
void PrintTo(const ArgumentsCase& c, std::ostream* os) { *os << c.name; }

class ArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ArgumentsTest, OutputAndExitCode) {
  const ArgumentsCase& c = GetParam();
  if (!LocaleInstalled(c.locale)) GTEST_SKIP() << "locale " << c.locale << " is not installed";
  Launch launch;
  launch.args = c.args;
  launch.locale = c.locale;
  launch.input = Input::kClosed;  // the arguments form never reads its input
  const Outcome o = RunProgram(launch);
  // The '~' form loosens the check on stderr alone: the exit code and stdout are still compared
  // exactly. It serves the usage errors, where more text surrounds the part looked for.
  if (!c.err.empty() && c.err[0] == '~') {
    EXPECT_EQ(o.exit_code, c.exit_code) << Escaped(o.err);
    EXPECT_EQ(o.out, c.out) << Escaped(o.out);
    EXPECT_NE(o.err.find(c.err.substr(1)), std::string::npos) << Escaped(o.err);
    // The first newline must also be the last byte, so exactly one line was written. An empty
    // stderr would give npos on both sides and pass here, but the search just above has already
    // failed it.
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << Escaped(o.err);
  } else {
    ExpectOutcome(o, c.exit_code, c.out, c.err);
  }
}

// The figures fit four points x y z, with the half-planes hinged on the line through the second
// and fourth, and the answer being 180 minus the angle between them: HalfPlanesAt45 gives 180 - 45
// = 135. CoincidentPlanes has equal first and third points, -50;22;-31, and is refused. A refused
// value or computation ends with 1, a wrong count or option with 2. NegativeValues also shows that
// arguments such as "-5" and "-.5" are not taken for options.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ArgumentsTest,
    ::testing::Values(
        ArgumentsCase{"StartupPoints", kStartup, "C", 0, "126.788833558909\n", ""},
        ArgumentsCase{"DecimalComma", Args({"--decimal=,"}, kStartup), "C", 0,
                      "126,788833558909\n", ""},
        ArgumentsCase{"LocaleComma", kStartup, "fr_FR.UTF-8", 0, "126,788833558909\n", ""},
        ArgumentsCase{"DecimalOverridesLocale", Args({"--decimal=."}, kStartup), "fr_FR.UTF-8", 0,
                      "126.788833558909\n", ""},
        ArgumentsCase{"RightAngle", {"1", "0", "0", "0", "0", "1", "0", "1", "0", "0", "0", "0"},
                      "C", 0, "90\n", ""},
        ArgumentsCase{"HalfPlanesAt45",
                      {"1", "0", "0", "0", "0", "1", "1", "1", "0", "0", "0", "0"}, "C", 0,
                      "135\n", ""},
        ArgumentsCase{"NegativeValues",
                      {"-1", "0", "0", "0", "0", "-5", "0", "-.5", "0", "-0", "0", "0"}, "C", 0,
                      "90\n", ""},
        ArgumentsCase{"EmptyFirstValue",
                      {"", "0", "0", "0", "0", "1", "0", "1", "0", "0", "0", "0"}, "C", 1, "",
                      "'" + kNotANumber + "\n"},
        ArgumentsCase{"CoincidentPlanes",
                      {"-50", "22", "-31", "18", "-38", "-4", "-50", "22", "-31", "26", "-44",
                       "-37"},
                      "C", 1, "", kInvalid + "\n"},
        ArgumentsCase{"StrayByteShown",
                      {"1\xFF", "0", "0", "0", "0", "1", "0", "1", "0", "0", "0", "0"}, "C", 1, "",
                      "'1" + kFffd + kNotANumber + "\n"},
        ArgumentsCase{"ElevenValues", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"},
                      "C", 2, "", "~11 valeurs données : 12 attendues"},
        ArgumentsCase{"UnknownOption", Args({"--frob"}, kStartup), "C", 2, "",
                      "~Option inconnue : « --frob »."},
        ArgumentsCase{"ThreadsWithValues", Args({"--threads=3"}, kStartup), "C", 0,
                      "126.788833558909\n", ""},
        ArgumentsCase{"Version", {"--version"}, "C", 0, "diedre-cli " DIEDRE_VERSION "\n", ""}),
    [](const auto& row) { return std::string(row.param.name); });

// Lines whose digits depend on the last bit of the 64-bit arctangent: each
// with its values on the command line, then all of them from standard input.
class ArctangentLineTest : public ::testing::TestWithParam<test_lines::ArctangentLine> {};

TEST_P(ArctangentLineTest, ShowsTheCorrectlyRoundedDigits) {
  const test_lines::ArctangentLine& line = GetParam();
  Launch launch;
  // Naming the separator keeps the wanted digits independent of the locale the program starts in.
  launch.args = {"--decimal=."};
  launch.args.insert(launch.args.end(), line.values.begin(), line.values.end());
  launch.input = Input::kClosed;  // the arguments form never reads its input
  const Outcome o = RunProgram(launch);
  EXPECT_EQ(o.exit_code, 0) << Escaped(o.err);
  EXPECT_EQ(o.out, std::string(line.angle) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Digits, ArctangentLineTest,
                         ::testing::ValuesIn(test_lines::kArctangentLines),
                         [](const auto& row) { return std::string(row.param.name); });

// Joins all the lines into one input and their angles, in the same order, into one output.
// Comparing the whole text checks both digits and order, once on one thread and once on four,
// where a batch finished early must not overtake another.
TEST(ArctangentLinesTest, SameDigitsFromStandardInput) {
  std::string input, wanted;
  for (const test_lines::ArctangentLine& line : test_lines::kArctangentLines) {
    input += test_lines::BatchLine(line);
    wanted += std::string(line.angle) + "\n";
  }
  for (const char* threads : {"--threads=1", "--threads=4"}) {
    Launch launch;
    launch.args = {"--decimal=.", threads};
    launch.stdin_text = input;
    const Outcome o = RunProgram(launch);
    EXPECT_EQ(o.exit_code, 0) << threads << " " << Escaped(o.err);
    EXPECT_EQ(o.out, wanted) << threads;
  }
}

TEST(HelpTest, FrenchUsageOnStandardOutput) {
  Launch launch;
  launch.args = {"--help"};
  // With standard input closed, the help has to come out without any attempt to read a case.
  launch.input = Input::kClosed;
  const Outcome o = RunProgram(launch);
  EXPECT_EQ(o.exit_code, 0);
  EXPECT_EQ(o.err, "");
  // Searching backwards from position 0 can match only at the very start, so this tests a prefix.
  EXPECT_EQ(o.out.rfind("Usage : diedre-cli", 0), 0u) << Escaped(o.out, 80);
  EXPECT_NE(o.out.find("Codes de sortie"), std::string::npos);
}

// A regional decimal separator that the batch cannot use (';', the field
// separator) is refused, never taken: without --decimal the program says so
// in French and stops with exit code 2 before reading anything; --decimal
// gives another, and the help needs none.
TEST(RegionalSeparatorTest, RefusedUnlessDecimalIsGiven) {
  // Makes a real locale whose decimal separator is ';', since the child has to meet it through its
  // ordinary locale settings.
  const std::optional<std::filesystem::path> dir = test_locale::MakeLocale("xx_SEMI.UTF-8", ';');
  if (!dir.has_value()) GTEST_SKIP() << "localedef could not make a locale (package locales)";
  const std::string refused =
      "diedre-cli : séparateur décimal des réglages régionaux « ; » refusé : un seul caractère ASCII visible, "
      "autre que « ; », un chiffre, « + », « - », « e » ou « E », est attendu. Donnez-en un avec --decimal=C.\n";
  // The refused batch row holds a perfectly good line and still expects an empty stdout: the
  // refusal comes before any answer. Adding --decimal to the same line brings back
  // 126.788833558909.
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    int exit_code;
    std::string out;
    std::string err;
  } rows[] = {
      {"twelve values", kStartup, "", 2, "", refused},
      {"batch", {}, "20;50;100;90;100;80;50;150;110;70;30;10\n", 2, "", refused},
      {"twelve values, --decimal", Args({"--decimal=,"}, kStartup), "", 0, "126,788833558909\n", ""},
      {"batch, --decimal", {"--decimal=."}, "20;50;100;90;100;80;50;150;110;70;30;10\n", 0,
       "126.788833558909\n", ""},
      {"version", {"--version"}, "", 0, "diedre-cli " DIEDRE_VERSION "\n", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Launch launch;
    launch.args = row.args;
    launch.locale = "xx_SEMI.UTF-8";
    launch.stdin_text = row.input;
    ExpectOutcome(RunProgram(launch), row.exit_code, row.out, row.err);
  }
  // LOCPATH tells the C library where to look for locales. Clearing it keeps later tests, and the
  // programs they start, from searching the directory just removed. The checks above do not return
  // early on a mismatch, so a failing row still gets here.
  std::filesystem::remove_all(*dir);
  ::unsetenv("LOCPATH");
}

// Cases from standard input.
struct BatchCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  // 1 as soon as one line is refused, even if the others are answered; 0 for an empty input.
  int exit_code;
  // Includes the messages for refused lines: in this form they take the place of the answer on
  // stdout.
  std::string out;
  const char* locale = "C";  // LC_ALL for the program
};

void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

class BatchTest : public ::testing::TestWithParam<BatchCase> {};

// The last argument wants stderr empty for every case, bad lines included, so a reader can match
// output line n to input line n.
TEST_P(BatchTest, OneLineOutPerLineIn) {
  const BatchCase& c = GetParam();
  if (!LocaleInstalled(c.locale)) GTEST_SKIP() << "locale " << c.locale << " is not installed";
  Launch launch;
  launch.args = c.args;
  launch.locale = c.locale;
  launch.stdin_text = c.input;
  ExpectOutcome(RunProgram(launch), c.exit_code, c.out, "");
}

// MixedGoodAndBad sends six lines and wants six back: 90, not a number, 3 fields, empty line,
// invalid operation, 90, with exit code 1. The threaded variant adds a seventh line with no
// newline and wants the same order. A '\r' before the newline or at the very end of the input is
// dropped, so "\n\r\n" is two empty lines. In DecimalComma, "12,5" stays one field because only
// ';' separates.
INSTANTIATE_TEST_SUITE_P(
    StandardInput, BatchTest,
    ::testing::Values(
        BatchCase{"AllGood",
                  {},
                  "20;50;100;90;100;80;50;150;110;70;30;10\n" + kRight + "\n" +
                      "1;0;0;0;0;1;1;1;0;0;0;0\n",
                  0,
                  "126.788833558909\n90\n135\n"},
        BatchCase{"MixedGoodAndBad",
                  {},
                  kRight + "\n;0;0;0;0;1;0;1;0;0;0;0\n1;2;3\n\n" +
                      "-50;22;-31;18;-38;-4;-50;22;-31;26;-44;-37\n" + kRight + "\n",
                  1,
                  "90\n'" + kNotANumber + "\nLigne de 3 champs : 12 attendus.\n" +
                      kEmptyLine + "\n" + kInvalid + "\n90\n"},
        BatchCase{"DecimalComma",
                  {"--decimal=,"},
                  "20;50;100;90;100;80;50;150;110;70;30;10\n12,5;0;0;0;0;1;0;1;0;0;0;0\n",
                  0,
                  "126,788833558909\n90\n"},
        BatchCase{"LocaleComma", {}, "20;50;100;90;100;80;50;150;110;70;30;10\n", 0,
                  "126,788833558909\n", "fr_FR.UTF-8"},
        BatchCase{"EmptyInput", {}, "", 0, ""},
        BatchCase{"LastLineWithoutNewline", {}, kRight + "\n" + kRight, 0, "90\n90\n"},
        BatchCase{"Crlf", {}, kRight + "\r\n1;0;0;0;0;1;1;1;0;0;0;0\r\n", 0, "90\n135\n"},
        BatchCase{"CrlfLastLineWithoutNewline", {}, kRight + "\r", 0, "90\n"},
        BatchCase{"OnlyNewlines", {}, "\n\r\n", 1,
                  kEmptyLine + "\n" + kEmptyLine + "\n"},
        BatchCase{"MixedOnThreeThreads",
                  {"--threads=3"},
                  kRight + "\n;0;0;0;0;1;0;1;0;0;0;0\n1;2;3\n\n" +
                      "-50;22;-31;18;-38;-4;-50;22;-31;26;-44;-37\n" + kRight + "\r\n" + kRight,
                  1,
                  "90\n'" + kNotANumber + "\nLigne de 3 champs : 12 attendus.\n" +
                      kEmptyLine + "\n" + kInvalid + "\n90\n90\n"},
        BatchCase{"AllGoodOnEightThreads", {"--threads=8"},
                  "20;50;100;90;100;80;50;150;110;70;30;10\n" + kRight + "\n", 0,
                  "126.788833558909\n90\n"},
        BatchCase{"EmptyInputOnTwoThreads", {"--threads=2"}, "", 0, ""}),
    [](const auto& row) { return std::string(row.param.name); });

// Input made of one line repeated, written to a file the child reads.
class TempFile {
 public:
  // Uses EXPECT because ASSERT returns from the function, which a constructor does not allow.
  explicit TempFile(const std::string& contents) {
    // A writable array, because mkstemp replaces the six X's in place with the name it chose; the
    // path is therefore copied after the call.
    char name[] = "/tmp/diedre-cli-test-XXXXXX";
    const int fd = ::mkstemp(name);
    EXPECT_GE(fd, 0);
    path_ = name;
    // The stream takes over the descriptor, so fclose closes both. Its result is checked because
    // buffered bytes may fail to reach the disk only then.
    std::FILE* f = ::fdopen(fd, "wb");
    EXPECT_EQ(std::fwrite(contents.data(), 1, contents.size(), f), contents.size());
    EXPECT_EQ(std::fclose(f), 0);
  }
  // Removes the file, so the object must outlive the RunProgram call that reads it.
  ~TempFile() { std::remove(path_.c_str()); }
  // A copy would delete the file while the other object still names it.
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Reserves the full size first, as the inputs reach 2,400,000 bytes: 24 bytes for kRight and its
// newline, 100,000 times. With n of zero the result is empty.
std::string Repeat(const std::string& line, std::size_t n) {
  std::string s;
  s.reserve(line.size() * n);
  for (std::size_t i = 0; i < n; ++i) s += line;
  return s;
}

// A case typed or piped in gets its answer before the input ends, on one
// thread or several.
class AnswerTest : public ::testing::TestWithParam<const char*> {};

TEST_P(AnswerTest, AnswersEachLineBeforeTheInputEnds) {
  Launch launch;
  launch.args = {GetParam()};
  launch.stdin_text = kRight + "\n" + "1;0;0;0;0;1;1;1;0;0;0;0\n";
  // The end of the input waits for the first answer, so a program that gathers everything before
  // answering is caught.
  launch.answer_before_end = true;
  const Outcome o = RunProgram(launch);
  EXPECT_TRUE(o.answered_before_end) << "the first answer waited for the end of the input";
  ExpectOutcome(o, 0, "90\n135\n", "");
}

INSTANTIATE_TEST_SUITE_P(Threads, AnswerTest, ::testing::Values("--threads=1", "--threads=4"),
                         [](const auto& row) {
                           // Drops the ten characters of "--threads=", whose '-' and '=' are not
                           // allowed in a test name: "--threads=4" becomes "4_threads".
                           return std::string(row.param).substr(std::string("--threads=").size()) +
                                  "_threads";
                         });

TEST(StreamTest, ManyLinesInOrder) {
  // More output than a pipe holds, in blocks that split lines anywhere.
  const std::string pair = kRight + "\n" + "1;0;0;0;0;1;1;1;0;0;0;0\r\n";
  // 49 bytes a pair make 1,960,000 bytes in, and 7 bytes of answers a pair make 280,000 out,
  // against the usual 65,536 of a Linux pipe.
  const TempFile input(Repeat(pair, 40'000));
  Launch launch;
  launch.input = Input::kFile;
  launch.stdin_path = input.path();
  const Outcome o = RunProgram(launch);
  EXPECT_EQ(o.exit_code, 0) << Escaped(o.err);
  const std::string expected = Repeat("90\n135\n", 40'000);
  // Given both ends, mismatch stops at the shorter text, so an output cut short is reported at its
  // own length instead of being read past.
  const auto differ = std::mismatch(o.out.begin(), o.out.end(), expected.begin(), expected.end());
  const auto at = static_cast<std::size_t>(differ.first - o.out.begin());
  // Compares with == inside EXPECT_TRUE so a failure prints 60 bytes around the difference, not
  // both whole texts. The test on `at` keeps the subtraction from wrapping below zero.
  EXPECT_TRUE(o.out == expected) << "first difference at byte " << at << " of " << o.out.size()
                                 << ": " << Escaped(o.out.substr(at > 20 ? at - 20 : 0, 60));
  EXPECT_EQ(o.err, "");
}

TEST(StreamTest, NonBlockingPipesAreWaitedFor) {
  // The input held back until the first answer has come, so that a read
  // finds the pipe empty; then more output than a pipe holds, so that writes
  // find it full at times.
  Launch launch;
  launch.stdin_text = Repeat(kRight + "\n", 100'000);
  launch.nonblocking = true;
  launch.answer_before_end = true;
  const Outcome o = RunProgram(launch);
  EXPECT_EQ(o.exit_code, 0) << Escaped(o.err);
  EXPECT_TRUE(o.out == Repeat("90\n", 100'000)) << o.out.size() << " bytes";
  EXPECT_EQ(o.err, "");
}

// The output streams failing.
TEST(OutputFailureTest, FullDiskIsReportedInFrench) {
  // Linux fails every write to this device with "no space left", which stands in for a full disk.
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  struct Form {
    const char* name;
    std::vector<std::string> args;
    std::string input;
  };
  // Output sizes run from the 3 bytes of OneLine to 30,000 bytes. A short output may sit in a
  // buffer until the program ends, so the failure has to be noticed there too, not just in the
  // middle of a long run.
  const Form forms[] = {
      {"Arguments", kStartup, ""},
      {"OneLine", {}, kRight + "\n"},
      {"ManyLines", {}, Repeat(kRight + "\n", 10'000)},
      {"ManyLinesOnFourThreads", {"--threads=4"}, Repeat(kRight + "\n", 10'000)},
      {"Help", {"--help"}, ""},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    Launch launch;
    launch.args = f.args;
    launch.stdin_text = f.input;
    launch.stdout_to = StdoutTo::kFile;
    launch.stdout_path = "/dev/full";
    const Outcome o = RunProgram(launch);
    EXPECT_EQ(o.exit_code, 2);
    // The exact comparison also means the message appears once, even when four threads are at
    // work.
    EXPECT_EQ(o.err,
              test_messages::kWriteError +
              "plus de place sur le périphérique.\n")
        << Escaped(o.err);
  }
}

struct BrokenPipeCase {
  const char* name;
  // Whether the reader leaves at once or after a first line. The 300,000 bytes of answers do not
  // fit in a usual pipe, so the program is still writing when the reader has gone.
  StdoutTo how;
  const char* threads;
};

void PrintTo(const BrokenPipeCase& c, std::ostream* os) { *os << c.name; }

class BrokenPipeTest : public ::testing::TestWithParam<BrokenPipeCase> {};

TEST_P(BrokenPipeTest, EndsQuietlyWithExitTwo) {
  // With threads, the reader goes away while batches are in flight.
  const TempFile input(Repeat(kRight + "\n", 100'000));
  Launch launch;
  launch.args = {GetParam().threads};
  launch.input = Input::kFile;
  launch.stdin_path = input.path();
  launch.stdout_to = GetParam().how;
  const Outcome o = RunProgram(launch);
  // A write to a pipe without a reader raises SIGPIPE, which by default kills the process. A
  // signal of 0 shows that the program ended by itself, with its own exit code.
  EXPECT_EQ(o.signal, 0) << "ended by a signal";
  EXPECT_EQ(o.exit_code, 2);
  // Unlike a full disk, a reader that has gone is not reported: the exit code alone tells of it.
  EXPECT_EQ(o.err, "") << Escaped(o.err);
}

INSTANTIATE_TEST_SUITE_P(
    OutputFailure, BrokenPipeTest,
    ::testing::Values(BrokenPipeCase{"ClosedAtOnce", StdoutTo::kClosedAtOnce, "--threads=1"},
                      BrokenPipeCase{"ClosedAfterLine", StdoutTo::kClosedAfterLine, "--threads=1"},
                      BrokenPipeCase{"ClosedAtOnceFourThreads", StdoutTo::kClosedAtOnce,
                                     "--threads=4"},
                      BrokenPipeCase{"ClosedAfterLineFourThreads", StdoutTo::kClosedAfterLine,
                                     "--threads=4"}),
    [](const auto& row) { return std::string(row.param.name); });

struct UnreadableCase {
  const char* name;
  Input input;
  // Empty for a closed input, which has no file to open.
  const char* path;
  std::string err;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

class UnreadableInputTest : public ::testing::TestWithParam<UnreadableCase> {};

// Gives no arguments, so the program takes the batch form and must read its input. Nothing may
// reach stdout before the failure is reported.
TEST_P(UnreadableInputTest, ReportedInFrenchWithExitTwo) {
  Launch launch;
  launch.input = GetParam().input;
  launch.stdin_path = GetParam().path;
  ExpectOutcome(RunProgram(launch), 2, "", GetParam().err);
}

// The two cases fail at the read in different ways: a closed descriptor is not valid at all, while
// a directory can be opened on Linux but not read as a file.
INSTANTIATE_TEST_SUITE_P(
    InputFailure, UnreadableInputTest,
    ::testing::Values(UnreadableCase{"Closed", Input::kClosed, "",
                                     test_messages::kReadError +
                                     "descripteur de fichier fermé ou non valide.\n"},
                      UnreadableCase{"Directory", Input::kFile, "/",
                                     test_messages::kReadError +
                                     "c'est un répertoire.\n"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace cli_test
