// diedre-cli end to end: the built program run with real pipes and files.
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "printable.h"
#include "run_program.h"

namespace cli_test {
namespace {

const std::vector<std::string> kStartup = {"20", "50",  "100", "90", "100", "80",
                                           "50", "150", "110", "70", "30",  "10"};
const std::string kRight = "1;0;0;0;0;1;0;1;0;0;0;0";
const std::string kNotANumber = "' n'est pas une valeur flottante correcte.";
const std::string kFffd = "\xEF\xBF\xBD";

std::vector<std::string> Args(std::vector<std::string> front,
                              const std::vector<std::string>& back = {}) {
  front.insert(front.end(), back.begin(), back.end());
  return front;
}

bool LocaleInstalled(const char* name) {
  const locale_t l = ::newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
  if (l == static_cast<locale_t>(nullptr)) return false;
  ::freelocale(l);
  return true;
}

void ExpectOutcome(const Outcome& o, int exit_code, const std::string& out,
                   const std::string& err) {
  EXPECT_EQ(o.exit_code, exit_code) << "signal " << o.signal << ", stderr " << Escaped(o.err);
  EXPECT_EQ(o.out, out) << "got " << Escaped(o.out) << "\nwanted " << Escaped(out);
  EXPECT_EQ(o.err, err) << "got " << Escaped(o.err) << "\nwanted " << Escaped(err);
}

// The twelve values on the command line, and the options.
struct ArgumentsCase {
  const char* name;
  std::vector<std::string> args;
  const char* locale;
  int exit_code;
  std::string out;
  std::string err;  // exactly, or, when it starts with '~', a part of it
};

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
  if (!c.err.empty() && c.err[0] == '~') {
    EXPECT_EQ(o.exit_code, c.exit_code) << Escaped(o.err);
    EXPECT_EQ(o.out, c.out) << Escaped(o.out);
    EXPECT_NE(o.err.find(c.err.substr(1)), std::string::npos) << Escaped(o.err);
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << Escaped(o.err);
  } else {
    ExpectOutcome(o, c.exit_code, c.out, c.err);
  }
}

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
                      "C", 1, "", "Opération flottante incorrecte.\n"},
        ArgumentsCase{"StrayByteShown",
                      {"1\xFF", "0", "0", "0", "0", "1", "0", "1", "0", "0", "0", "0"}, "C", 1, "",
                      "'1" + kFffd + kNotANumber + "\n"},
        ArgumentsCase{"ElevenValues", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"},
                      "C", 2, "", "~11 valeurs données : 12 attendues"},
        ArgumentsCase{"UnknownOption", Args({"--frob"}, kStartup), "C", 2, "",
                      "~Option inconnue : « --frob »."},
        ArgumentsCase{"DecimalFieldSeparator", Args({"--decimal=;"}, kStartup), "C", 2, "",
                      "~Séparateur décimal « ; » refusé"},
        ArgumentsCase{"DecimalTwoCharacters", Args({"--decimal=ab"}, kStartup), "C", 2, "",
                      "~« ab » refusé"},
        ArgumentsCase{"ThreadsWithValues", Args({"--threads=3"}, kStartup), "C", 0,
                      "126.788833558909\n", ""},
        ArgumentsCase{"ThreadsZero", Args({"--threads=0"}, kStartup), "C", 2, "",
                      "~Nombre de fils de calcul « 0 » refusé"},
        ArgumentsCase{"ThreadsTooMany", {"--threads=65"}, "C", 2, "", "~« 65 » refusé"},
        ArgumentsCase{"ThreadsWithoutValue", {"--threads"}, "C", 2, "",
                      "~L'option --threads attend un nombre"},
        ArgumentsCase{"Version", {"--version"}, "C", 0, "diedre-cli " DIEDRE_VERSION "\n", ""}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(HelpTest, FrenchUsageOnStandardOutput) {
  Launch launch;
  launch.args = {"--help"};
  launch.input = Input::kClosed;
  const Outcome o = RunProgram(launch);
  EXPECT_EQ(o.exit_code, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out.rfind("Usage : diedre-cli", 0), 0u) << Escaped(o.out, 80);
  EXPECT_NE(o.out.find("Codes de sortie"), std::string::npos);
}

// Cases from standard input.
struct BatchCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  int exit_code;
  std::string out;
};

void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

class BatchTest : public ::testing::TestWithParam<BatchCase> {};

TEST_P(BatchTest, OneLineOutPerLineIn) {
  const BatchCase& c = GetParam();
  Launch launch;
  launch.args = c.args;
  launch.stdin_text = c.input;
  ExpectOutcome(RunProgram(launch), c.exit_code, c.out, "");
}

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
                      "Ligne vide : 12 champs attendus.\nOpération flottante incorrecte.\n90\n"},
        BatchCase{"ElevenFields", {}, "1;0;0;0;0;1;0;1;0;0;0\n", 1,
                  "Ligne de 11 champs : 12 attendus.\n"},
        BatchCase{"DecimalComma",
                  {"--decimal=,"},
                  "20;50;100;90;100;80;50;150;110;70;30;10\n12,5;0;0;0;0;1;0;1;0;0;0;0\n",
                  0,
                  "126,788833558909\n90\n"},
        BatchCase{"PointRejectsComma", {}, "12,5;0;0;0;0;1;0;1;0;0;0;0\n", 1,
                  "'12,5" + kNotANumber + "\n"},
        BatchCase{"EmptyInput", {}, "", 0, ""},
        BatchCase{"LastLineWithoutNewline", {}, kRight + "\n" + kRight, 0, "90\n90\n"},
        BatchCase{"Crlf", {}, kRight + "\r\n1;0;0;0;0;1;1;1;0;0;0;0\r\n", 0, "90\n135\n"},
        BatchCase{"CrlfLastLineWithoutNewline", {}, kRight + "\r", 0, "90\n"},
        BatchCase{"OnlyNewlines", {}, "\n\r\n", 1,
                  "Ligne vide : 12 champs attendus.\nLigne vide : 12 champs attendus.\n"},
        BatchCase{"NulInField", {}, std::string("1\0;0;0;0;0;1;0;1;0;0;0;0\n", 25) + kRight, 1,
                  "'1" + kFffd + kNotANumber + "\n90\n"},
        BatchCase{"NulAsWholeLine", {}, std::string("\0\n", 2) + kRight + "\n", 1,
                  "Ligne de 1 champ : 12 attendus.\n90\n"},
        BatchCase{"InvalidUtf8",
                  {},
                  "\xC3(;0;0;0;0;1;0;1;0;0;0;0\n\xE9t\xE9;0;0;0;0;1;0;1;0;0;0;0\n",
                  1,
                  "'" + kFffd + "(" + kNotANumber + "\n'" + kFffd + "t" + kFffd + kNotANumber +
                      "\n"},
        BatchCase{"ValidUtf8Quoted", {}, "été;0;0;0;0;1;0;1;0;0;0;0\n", 1,
                  "'été" + kNotANumber + "\n"},
        BatchCase{"MixedOnThreeThreads",
                  {"--threads=3"},
                  kRight + "\n;0;0;0;0;1;0;1;0;0;0;0\n1;2;3\n\n" +
                      "-50;22;-31;18;-38;-4;-50;22;-31;26;-44;-37\n" + kRight + "\r\n" + kRight,
                  1,
                  "90\n'" + kNotANumber + "\nLigne de 3 champs : 12 attendus.\n" +
                      "Ligne vide : 12 champs attendus.\nOpération flottante incorrecte.\n90\n90\n"},
        BatchCase{"AllGoodOnEightThreads", {"--threads=8"},
                  "20;50;100;90;100;80;50;150;110;70;30;10\n" + kRight + "\n", 0,
                  "126.788833558909\n90\n"},
        BatchCase{"EmptyInputOnTwoThreads", {"--threads=2"}, "", 0, ""}),
    [](const auto& row) { return std::string(row.param.name); });

// Input made of one line repeated, written to a file the child reads.
class TempFile {
 public:
  explicit TempFile(const std::string& contents) {
    char name[] = "/tmp/diedre-cli-test-XXXXXX";
    const int fd = ::mkstemp(name);
    EXPECT_GE(fd, 0);
    path_ = name;
    std::FILE* f = ::fdopen(fd, "wb");
    EXPECT_EQ(std::fwrite(contents.data(), 1, contents.size(), f), contents.size());
    EXPECT_EQ(std::fclose(f), 0);
  }
  ~TempFile() { std::remove(path_.c_str()); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string Repeat(const std::string& line, std::size_t n) {
  std::string s;
  s.reserve(line.size() * n);
  for (std::size_t i = 0; i < n; ++i) s += line;
  return s;
}

TEST(LongLineTest, TenMegabyteLinesGiveOneLineEach) {
  // A rejected field of ten million digits (too long to quote), a good case
  // behind ten million spaces, then an ordinary case.
  const std::string input = std::string(10'000'000, '7') + ";0;0;0;0;1;0;1;0;0;0;0\n" +
                            std::string(10'000'000, ' ') + kRight + "\n" + kRight + "\n";
  Launch launch;
  launch.stdin_text = input;
  ExpectOutcome(RunProgram(launch), 1, "Résultat de Format supérieur à 4096 caractères.\n90\n90\n",
                "");
}

TEST(LongLineTest, LineBeyondTheLimitIsConsumedAndReported) {
  // 17 MB without a line break: beyond the 16 MiB kept, read to its end, one
  // line of output; the cases around it are answered.
  const std::string input = kRight + "\n" + std::string(17'000'000, '1') + "\r\n" + kRight + "\n" +
                            std::string(17'000'000, '2');
  Launch launch;
  launch.stdin_text = input;
  const std::string too_long = "Ligne trop longue : plus de 16777216 octets.\n";
  ExpectOutcome(RunProgram(launch), 1, "90\n" + too_long + "90\n" + too_long, "");
}

TEST(StreamTest, AnswersEachLineBeforeTheInputEnds) {
  Launch launch;
  launch.stdin_text = kRight + "\n" + "1;0;0;0;0;1;1;1;0;0;0;0\n";
  launch.answer_before_end = true;
  const Outcome o = RunProgram(launch);
  EXPECT_TRUE(o.answered_before_end) << "the first answer waited for the end of the input";
  ExpectOutcome(o, 0, "90\n135\n", "");
}

TEST(StreamTest, AnswersBeforeTheInputEndsWithThreads) {
  Launch launch;
  launch.args = {"--threads=4"};
  launch.stdin_text = kRight + "\n" + "1;0;0;0;0;1;1;1;0;0;0;0\n";
  launch.answer_before_end = true;
  const Outcome o = RunProgram(launch);
  EXPECT_TRUE(o.answered_before_end) << "the first answer waited for the end of the input";
  ExpectOutcome(o, 0, "90\n135\n", "");
}

TEST(StreamTest, SameOutputWhateverTheThreadCount) {
  // Many batches of varied cases, good and bad, with integer coordinates
  // spread wide enough that the angles differ.
  std::string input;
  std::uint32_t x = 12345;
  auto next = [&x] {
    x = x * 1103515245u + 12345u;
    return static_cast<int>((x >> 8) % 2001) - 1000;
  };
  for (int i = 0; i < 30'000; ++i) {
    if (i % 97 == 0) {
      input += "1;2;x\n";
      continue;
    }
    for (int f = 0; f < 12; ++f) input += std::to_string(next()) + (f < 11 ? ";" : "\n");
  }
  const TempFile file(input);
  std::string single;
  for (const char* threads : {"--threads=1", "--threads=2", "--threads=6"}) {
    SCOPED_TRACE(threads);
    Launch launch;
    launch.args = {threads};
    launch.input = Input::kFile;
    launch.stdin_path = file.path();
    const Outcome o = RunProgram(launch);
    EXPECT_EQ(o.exit_code, 1) << Escaped(o.err);
    EXPECT_EQ(o.err, "");
    if (single.empty()) {
      single = o.out;
      EXPECT_EQ(std::count(single.begin(), single.end(), '\n'), 30'000);
      continue;
    }
    const auto differ = std::mismatch(o.out.begin(), o.out.end(), single.begin(), single.end());
    const auto at = static_cast<std::size_t>(differ.first - o.out.begin());
    EXPECT_TRUE(o.out == single) << "first difference at byte " << at << " of " << o.out.size()
                                 << ": " << Escaped(o.out.substr(at > 20 ? at - 20 : 0, 60));
  }
}

TEST(StreamTest, ManyLinesInOrder) {
  // More output than a pipe holds, in blocks that split lines anywhere.
  const std::string pair = kRight + "\n" + "1;0;0;0;0;1;1;1;0;0;0;0\r\n";
  const TempFile input(Repeat(pair, 40'000));
  Launch launch;
  launch.input = Input::kFile;
  launch.stdin_path = input.path();
  const Outcome o = RunProgram(launch);
  EXPECT_EQ(o.exit_code, 0) << Escaped(o.err);
  const std::string expected = Repeat("90\n135\n", 40'000);
  const auto differ = std::mismatch(o.out.begin(), o.out.end(), expected.begin(), expected.end());
  const auto at = static_cast<std::size_t>(differ.first - o.out.begin());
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
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  struct Form {
    const char* name;
    std::vector<std::string> args;
    std::string input;
  };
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
    EXPECT_EQ(o.err,
              "diedre-cli : erreur d'écriture sur la sortie standard : "
              "plus de place sur le périphérique.\n")
        << Escaped(o.err);
  }
}

TEST(OutputFailureTest, BrokenPipeEndsQuietly) {
  const TempFile input(Repeat(kRight + "\n", 100'000));
  for (const StdoutTo how : {StdoutTo::kClosedAtOnce, StdoutTo::kClosedAfterLine}) {
    SCOPED_TRACE(how == StdoutTo::kClosedAtOnce ? "closed at once" : "closed after a line");
    Launch launch;
    launch.input = Input::kFile;
    launch.stdin_path = input.path();
    launch.stdout_to = how;
    const Outcome o = RunProgram(launch);
    EXPECT_EQ(o.signal, 0) << "ended by a signal";
    EXPECT_EQ(o.exit_code, 2);
    EXPECT_EQ(o.err, "") << Escaped(o.err);
  }
}

TEST(OutputFailureTest, BrokenPipeEndsTheWorkersQuietly) {
  // The reader goes away while batches are in flight.
  const TempFile input(Repeat(kRight + "\n", 100'000));
  Launch launch;
  launch.args = {"--threads=4"};
  launch.input = Input::kFile;
  launch.stdin_path = input.path();
  launch.stdout_to = StdoutTo::kClosedAfterLine;
  const Outcome o = RunProgram(launch);
  EXPECT_EQ(o.signal, 0) << "ended by a signal";
  EXPECT_EQ(o.exit_code, 2);
  EXPECT_EQ(o.err, "") << Escaped(o.err);
}

TEST(InputFailureTest, UnreadableInputIsReported) {
  Launch closed;
  closed.input = Input::kClosed;
  const Outcome c = RunProgram(closed);
  EXPECT_EQ(c.exit_code, 2);
  EXPECT_EQ(c.out, "");
  EXPECT_EQ(c.err,
            "diedre-cli : erreur de lecture de l'entrée standard : "
            "descripteur de fichier fermé ou non valide.\n")
      << Escaped(c.err);

  Launch directory;
  directory.input = Input::kFile;
  directory.stdin_path = "/";
  const Outcome d = RunProgram(directory);
  EXPECT_EQ(d.exit_code, 2);
  EXPECT_EQ(d.err, "diedre-cli : erreur de lecture de l'entrée standard : c'est un répertoire.\n")
      << Escaped(d.err);
}

}  // namespace
}  // namespace cli_test
