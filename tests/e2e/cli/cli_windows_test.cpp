// diedre-cli.exe end to end on Windows: the built program started with
// CreateProcessW and real pipes, for what differs from POSIX: bytes in and
// out as they are (no text mode), the wide command line, the broken pipe and
// the full disk, the user's decimal setting.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/arctangent_lines.h"
#include "support/messages.h"
#include "support/printable.h"
#include "windows_child.h"

namespace cli_test {
namespace {

// Starts the command-line program as a child process and compares its exit code, standard output
// and standard error with expected values. Each test fills a Launch; RunProgram turns it into
// pipes or a device handle, feeds and drains them, and returns an Outcome to check. The
// parameterised suites take their rows from tables. The separator tests change a setting that
// belongs to the whole user account, so the other tests that compare decimal digits pass --decimal
// and do not depend on it.
const std::string kRight = "1;0;0;0;0;1;0;1;0;0;0;0";
// The message after the echoed text: the cases put an apostrophe and the refused value in front of
// it.
const std::string kNotANumber = test_messages::Shown(test_messages::kNotAFloat);
// Twelve values for one calculation, given as separate arguments; the expected angle is
// 126.788833558909.
const std::vector<std::string> kStartup = {"20", "50",  "100", "90", "100", "80",
                                           "50", "150", "110", "70", "30",  "10"};

// kFullDevice gives the child a device handle and no pipe. With the two closed forms the child
// gets an ordinary pipe, and the test drops the reading end while the child may still be writing.
enum class StdoutTo { kPipe, kFullDevice, kClosedAtOnce, kClosedAfterLine };
enum class Input { kText, kWriteOnly };

struct Launch {
  std::vector<std::string> args;  // UTF-8, without the program name
  Input input = Input::kText;
  // Left empty, the child meets the end of its input at once, because the writer closes the pipe
  // without writing.
  std::string stdin_text;
  StdoutTo stdout_to = StdoutTo::kPipe;
};

struct Outcome {
  // Stays at this value when the program could not be started, so it matches none of the codes 0,
  // 1 and 2 that the tests expect.
  DWORD exit_code = 0xFFFFFFFF;
  std::string out;
  std::string err;
};

// Opens the child's three streams, starts it, closes this process's copies of the child's ends,
// then serves the streams at the same time until the child has gone. That order matters: a copy
// left open here would keep a pipe from reporting its end.
Outcome RunProgram(const Launch& launch) {
  std::vector<std::wstring> args;
  for (const std::string& arg : launch.args) args.push_back(Wide(arg));
  // Made even for kWriteOnly, where the child gets another handle; the read end is then closed
  // unused and the writer thread closes the other.
  Pipe in = MakePipe(true);
  Pipe out{};
  // CreateFileW reports failure with this value and not with null, so it also marks "no device"
  // here, while an unused pipe end is null.
  HANDLE full = INVALID_HANDLE_VALUE;
  if (launch.stdout_to == StdoutTo::kFullDevice) {
    // The TRUE makes the handle inheritable; without it the child could not use it as its standard
    // output.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    full = ::CreateFileW(L"Z:\\dev\\full", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         &inherit, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(full, INVALID_HANDLE_VALUE);
  } else {
    out = MakePipe(false);
  }
  Pipe err = MakePipe(false);

  // A write-only handle cannot be read: a read error the test can count on.
  Pipe write_only{};
  if (launch.input == Input::kWriteOnly) write_only = MakePipe(false);
  PROCESS_INFORMATION process{};
  Outcome o;
  const bool started = StartProgram(
      args, launch.input == Input::kWriteOnly ? write_only.write : in.read,
      full != INVALID_HANDLE_VALUE ? full : out.write, err.write, CREATE_NO_WINDOW, process);
  // The child holds its own copies now.
  ::CloseHandle(in.read);
  // ReadAll stops when the last writing handle is closed, so while this copy stayed open it would
  // wait on after the child's exit.
  if (out.write != nullptr) ::CloseHandle(out.write);
  if (full != INVALID_HANDLE_VALUE) ::CloseHandle(full);
  ::CloseHandle(err.write);
  if (write_only.read != nullptr) {
    ::CloseHandle(write_only.read);
    ::CloseHandle(write_only.write);
  }
  // StartProgram has already recorded the test failure. The threads do not exist yet, so the
  // parent's own pipe ends are all that is left to close.
  if (!started) {
    ::CloseHandle(in.write);
    if (out.read != nullptr) ::CloseHandle(out.read);
    ::CloseHandle(err.read);
    return o;
  }
  // Writes on its own thread because a pipe holds a limited amount: with 2,400,000 bytes of input,
  // a single thread could block here while the child blocks on output nobody reads.
  std::thread writer([&] {
    std::size_t at = 0;
    while (at < launch.stdin_text.size()) {
      DWORD n = 0;
      // Failure is expected when the child ends without reading all its input, so it stops the
      // writing and does not fail the test.
      if (!::WriteFile(in.write, launch.stdin_text.data() + at,
                       static_cast<DWORD>(launch.stdin_text.size() - at), &n, nullptr)) {
        break;
      }
      at += n;
    }
    ::CloseHandle(in.write);
  });
  // Drained beside standard output, so that a child filling one pipe is not stuck while the test
  // waits on the other.
  std::thread error_reader([&] { ReadAll(err.read, o.err, false); });
  if (out.read != nullptr) {
    // For kClosedAtOnce neither branch runs and the pipe is closed unread.
    if (launch.stdout_to == StdoutTo::kPipe) {
      ReadAll(out.read, o.out, false);
    } else if (launch.stdout_to == StdoutTo::kClosedAfterLine) {
      ReadAll(out.read, o.out, true);
    }
    ::CloseHandle(out.read);  // the reader goes away
  }
  o.exit_code = WaitForExit(process, 120'000, "the program did not end");
  // Both threads use locals of this function by reference, and destroying an unjoined std::thread
  // ends the process. The child's exit closes its pipe ends, which lets both loops finish.
  writer.join();
  error_reader.join();
  ::CloseHandle(err.read);
  return o;
}

// Options go before the values: With({"--decimal=."}) gives 13 arguments, the option and the
// twelve of kStartup. With({}, values) passes just the values given.
std::vector<std::string> With(std::vector<std::string> front,
                              const std::vector<std::string>& back = kStartup) {
  front.insert(front.end(), back.begin(), back.end());
  return front;
}

std::string Repeat(const std::string& text, std::size_t n) {
  std::string s;
  s.reserve(text.size() * n);
  for (std::size_t i = 0; i < n; ++i) s += text;
  return s;
}

struct RunCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  DWORD exit_code;
  std::string out;
  std::string err;  // exactly, or, when it starts with '~', a part of it
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of RunCase;
// without it a failure would show the struct's raw bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class WindowsRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(WindowsRunTest, SameBytesAndExitCodeAsOnLinux) {
  const RunCase& c = GetParam();
  Launch launch;
  launch.args = c.args;
  launch.stdin_text = c.input;
  const Outcome o = RunProgram(launch);
  EXPECT_EQ(o.exit_code, c.exit_code) << Escaped(o.err);
  EXPECT_EQ(o.out, c.out) << "got " << Escaped(o.out) << "\nwanted " << Escaped(c.out);
  // The '~' is dropped before the search. An empty `err` takes the other branch and so demands
  // that nothing was written.
  if (!c.err.empty() && c.err[0] == '~') {
    EXPECT_NE(o.err.find(c.err.substr(1)), std::string::npos) << Escaped(o.err);
    // A partial match would not notice an added CR, which the exact comparison below would.
    EXPECT_EQ(o.err.find('\r'), std::string::npos) << Escaped(o.err);
  } else {
    EXPECT_EQ(o.err, c.err) << "got " << Escaped(o.err) << "\nwanted " << Escaped(c.err);
  }
}

// A refused argument is reported on standard error, a refused batch line on standard output in its
// place among the answers. In CrlfAndCtrlZ the second of four lines has 2 fields: the other three
// still give 90, 90 and 135, and the exit code is 1.
INSTANTIATE_TEST_SUITE_P(
    Programs, WindowsRunTest,
    ::testing::Values(
        // "\n" ends every output line, as on Linux.
        // The default separator is tested alone (UserSeparatorTest): other
        // tests may change the user's setting meanwhile.
        RunCase{"StartupPoints", With({"--decimal=."}), "", 0, "126.788833558909\n", ""},
        RunCase{"DecimalComma", With({"--decimal=,"}), "", 0, "126,788833558909\n", ""},
        // The wide command line: characters beyond any ANSI code page arrive whole.
        RunCase{"AccentInArgument", With({}, {"é", "0", "0", "0", "0", "1", "0", "1", "0", "0", "0", "0"}),
                "", 1, "", "'é" + kNotANumber + "\n"},
        RunCase{"GreekAndEmojiInArgument",
                With({}, {"Ω😀", "0", "0", "0", "0", "1", "0", "1", "0", "0", "0", "0"}), "", 1, "",
                "'Ω😀" + kNotANumber + "\n"},
        RunCase{"QuoteAndBackslashInArgument",
                With({}, {"a\\\"b\\", "0", "0", "0", "0", "1", "0", "1", "0", "0", "0", "0"}), "",
                1, "", "'a\\\"b\\" + kNotANumber + "\n"},
        // The input in binary: CRLF accepted, 0x1A an ordinary byte, a last
        // line without its ending read.
        RunCase{"CrlfAndCtrlZ", {},
                kRight + "\r\n\x1A;1\r\n" + kRight + "\n1;0;0;0;0;1;1;1;0;0;0;0", 1,
                "90\nLigne de 2 champs : 12 attendus.\n90\n135\n", ""},
        RunCase{"AccentsInInputGoOutAsUtf8", {}, "été;0;0;0;0;1;0;1;0;0;0;0\r\n", 1,
                "'été" + kNotANumber + "\n", ""},
        RunCase{"ManyLinesOnFourThreads", {"--threads=4"}, Repeat(kRight + "\r\n", 20'000), 0,
                Repeat("90\n", 20'000), ""},
        RunCase{"UsageError", {"--frob"}, "", 2, "", "~Option inconnue : « --frob »."},
        RunCase{"Version", {"--version"}, "", 0, "diedre-cli " DIEDRE_VERSION "\n", ""}),
    [](const auto& row) { return std::string(row.param.name); });

// Lines whose digits depend on the last bit of the 64-bit arctangent: each
// with its values on the command line, then all of them from standard input.
class ArctangentLineTest : public ::testing::TestWithParam<test_lines::ArctangentLine> {};

TEST_P(ArctangentLineTest, ShowsTheCorrectlyRoundedDigits) {
  const test_lines::ArctangentLine& line = GetParam();
  Launch launch;
  launch.args = {"--decimal=."};
  launch.args.insert(launch.args.end(), line.values.begin(), line.values.end());
  const Outcome o = RunProgram(launch);
  EXPECT_EQ(o.exit_code, 0) << Escaped(o.err);
  EXPECT_EQ(o.out, std::string(line.angle) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Digits, ArctangentLineTest,
                         ::testing::ValuesIn(test_lines::kArctangentLines),
                         [](const auto& row) { return std::string(row.param.name); });

// Input and expected output are built in one loop, so the run with four threads must also keep the
// answers in input order.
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

TEST(WindowsHelpTest, UsageInUtf8WithLineFeeds) {
  Launch launch;
  launch.args = {"--help"};
  const Outcome o = RunProgram(launch);
  EXPECT_EQ(o.exit_code, 0u);
  // With position 0, rfind can match only at the start, so this checks a prefix.
  EXPECT_EQ(o.out.rfind("Usage : diedre-cli", 0), 0u) << Escaped(o.out, 80);
  EXPECT_NE(o.out.find("Calcule l'angle dièdre"), std::string::npos) << "UTF-8 to a pipe";
  EXPECT_EQ(o.out.find('\r'), std::string::npos) << "no CR added";
}

struct FailureCase {
  const char* name;
  StdoutTo how;
  std::vector<std::string> args;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class BrokenPipeTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(BrokenPipeTest, EndsQuietlyWithExitTwo) {
  Launch launch;
  launch.args = GetParam().args;
  // The answers, "90\n" each, come to 300,000 bytes, while ReadAll takes at most 4096 per read.
  // Much is therefore still to be written when the reader goes away.
  launch.stdin_text = Repeat(kRight + "\n", 100'000);
  launch.stdout_to = GetParam().how;
  const Outcome o = RunProgram(launch);
  EXPECT_EQ(o.exit_code, 2u);
  // A reader that has gone is no error to report, unlike the full device below, which has a
  // message.
  EXPECT_EQ(o.err, "") << Escaped(o.err);
}

INSTANTIATE_TEST_SUITE_P(
    OutputFailure, BrokenPipeTest,
    ::testing::Values(FailureCase{"ClosedAtOnce", StdoutTo::kClosedAtOnce, {"--threads=1"}},
                      FailureCase{"ClosedAfterLine", StdoutTo::kClosedAfterLine, {"--threads=1"}},
                      FailureCase{"ClosedAfterLineFourThreads", StdoutTo::kClosedAfterLine,
                                  {"--threads=4"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(FullDiskTest, ReportedInFrenchWithExitTwo) {
  // Windows has no full device; Wine reaches the Unix one through Z:.
  const HANDLE probe = ::CreateFileW(L"Z:\\dev\\full", GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     0, nullptr);
  // Checked first because RunProgram itself fails the test when the device cannot be opened.
  if (probe == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no full device";
  ::CloseHandle(probe);
  // One calculation from arguments, a batch, a batch on four threads and the help text: each way
  // of producing output must report the failed write.
  const std::vector<std::string> forms[] = {kStartup, {}, {"--threads=4"}, {"--help"}};
  for (const std::vector<std::string>& args : forms) {
    SCOPED_TRACE(args.empty() ? "batch" : args[0]);
    Launch launch;
    launch.args = args;
    // Given to all four forms; one that does not read it just makes the writer stop early.
    launch.stdin_text = Repeat(kRight + "\n", 10'000);
    launch.stdout_to = StdoutTo::kFullDevice;
    const Outcome o = RunProgram(launch);
    EXPECT_EQ(o.exit_code, 2u);
    EXPECT_EQ(o.err,
              test_messages::kWriteError +
              "plus de place sur le périphérique.\n")
        << Escaped(o.err);
  }
}

TEST(InputFailureTest, UnreadableInputIsReported) {
  Launch launch;
  launch.input = Input::kWriteOnly;
  const Outcome o = RunProgram(launch);
  EXPECT_EQ(o.exit_code, 2u);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, test_messages::kReadError + "accès refusé.\n")
      << Escaped(o.err);
}

// The default separator is the user's decimal setting; the test changes it
// and puts it back.
class UserSeparatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t setting[16] = {};
    ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, setting, 16);
    saved_ = setting;
  }
  // Runs even when an ASSERT has ended the test early, so the user's setting is put back then too.
  void TearDown() override { ::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved_.c_str()); }
  std::wstring saved_;
};

TEST_F(UserSeparatorTest, DefaultSeparatorFollowsTheSetting) {
  struct Row {
    const wchar_t* setting;
    std::string out;
  };
  const Row rows[] = {{L",", "126,788833558909\n"},
                      {L".", "126.788833558909\n"},
                      {L",,", "126.788833558909\n"}};  // longer than one character: '.'
  for (const Row& row : rows) {
    // ASSERT and not EXPECT: with the setting unchanged, the run below would be judged against the
    // wrong row.
    ASSERT_TRUE(::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, row.setting));
    Launch launch;
    launch.args = kStartup;
    const Outcome o = RunProgram(launch);
    EXPECT_EQ(o.exit_code, 0u);
    EXPECT_EQ(o.out, row.out) << Escaped(o.out);
  }
  // --decimal wins over the setting.
  ASSERT_TRUE(::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L","));
  Launch launch;
  // The setting is a comma and the option a point, so a point in the output can come only from the
  // option.
  launch.args = With({"--decimal=."});
  EXPECT_EQ(RunProgram(launch).out, "126.788833558909\n");
}

TEST_F(UserSeparatorTest, SettingTheLinesCannotUseIsRefused) {
  // ';' would take the batch's fields apart: it is never taken, and without
  // --decimal the program stops before reading anything.
  ASSERT_TRUE(::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L";"));
  Launch refused;
  refused.args = kStartup;
  const Outcome o = RunProgram(refused);
  EXPECT_EQ(o.exit_code, 2u);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err,
            "diedre-cli : séparateur décimal des réglages régionaux « ; » refusé : un seul caractère ASCII visible, "
            "autre que « ; », un chiffre, « + », « - », « e » ou « E », est attendu. Donnez-en un avec --decimal=C.\n")
      << Escaped(o.err);
  // The refused setting is still in force here; naming a separator is enough for the program to
  // run.
  Launch given;
  given.args = With({"--decimal=,"});
  const Outcome with_decimal = RunProgram(given);
  EXPECT_EQ(with_decimal.exit_code, 0u);
  EXPECT_EQ(with_decimal.out, "126,788833558909\n") << Escaped(with_decimal.out);
}

}  // namespace
}  // namespace cli_test
