// diedre-cli.exe writing to a real console: the test makes one of its own,
// starts the program on it, and reads back what the console's cells show,
// accents included, row by row. Wine makes a console only when it has a
// display; without one the tests are skipped.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "system/utf16.h"
#include "windows_child.h"

namespace {

using cli_test::MakePipe;
using cli_test::Pipe;
using cli_test::StartProgram;
using cli_test::WaitForExit;

const std::vector<std::wstring> kRightAngle = {L"1", L"0", L"0", L"0", L"0", L"1",
                                               L"0", L"1", L"0", L"0", L"0", L"0"};

std::string Utf8(const std::wstring& text) { return diedre::system::ToUtf8(text); }

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A console of the test's own, whatever ctest gave it.
    ::FreeConsole();
    if (!::AllocConsole()) GTEST_SKIP() << "no console could be made (" << ::GetLastError() << ")";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    screen_ = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                            nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (screen_ == INVALID_HANDLE_VALUE || !::GetConsoleScreenBufferInfo(screen_, &info)) {
      GTEST_SKIP() << "the console does not work here (Wine needs a display for one)";
    }
    width_ = info.dwSize.X;
    Clear();
  }

  void TearDown() override {
    if (screen_ != INVALID_HANDLE_VALUE) ::CloseHandle(screen_);
    ::FreeConsole();
  }

  void Clear() {
    DWORD n = 0;
    ::FillConsoleOutputCharacterW(screen_, L' ', static_cast<DWORD>(width_) * kRows, {0, 0}, &n);
    ::SetConsoleCursorPosition(screen_, {0, 0});
  }

  // The first rows of the console, without their trailing blanks.
  std::vector<std::wstring> Rows() {
    std::vector<std::wstring> rows;
    for (SHORT y = 0; y < kRows; ++y) {
      std::wstring row(static_cast<std::size_t>(width_), L' ');
      DWORD got = 0;
      EXPECT_TRUE(::ReadConsoleOutputCharacterW(screen_, row.data(), static_cast<DWORD>(width_),
                                                {0, y}, &got));
      row.resize(got);
      row.erase(row.find_last_not_of(L' ') + 1);
      rows.push_back(row);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }

  // Runs the program with standard output and standard error on the
  // console, and `input` through a pipe; its exit code.
  DWORD Run(const std::vector<std::wstring>& args, const std::string& input = "") {
    const Pipe in = MakePipe(true);
    PROCESS_INFORMATION process{};
    const bool started = StartProgram(args, in.read, screen_, screen_, 0, process);
    ::CloseHandle(in.read);
    DWORD written = 0;
    if (started && !input.empty()) {
      EXPECT_TRUE(::WriteFile(in.write, input.data(), static_cast<DWORD>(input.size()), &written,
                              nullptr));
    }
    ::CloseHandle(in.write);
    if (!started) return 0xFFFFFFFF;
    return WaitForExit(process, 60'000, "the program did not end");
  }

  // Runs the program with `typed` waiting in the console's input, as keys,
  // and standard output and standard error through one pipe; its exit code.
  DWORD RunTyping(const std::wstring& typed, std::string& out) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE keyboard =
        ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      &inherit, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(keyboard, INVALID_HANDLE_VALUE) << ::GetLastError();
    std::vector<INPUT_RECORD> keys;
    for (const wchar_t c : typed) {
      INPUT_RECORD key{};
      key.EventType = KEY_EVENT;
      key.Event.KeyEvent.bKeyDown = TRUE;
      key.Event.KeyEvent.wRepeatCount = 1;
      key.Event.KeyEvent.wVirtualKeyCode = c == L'\r' ? VK_RETURN : 0;
      key.Event.KeyEvent.uChar.UnicodeChar = c;
      keys.push_back(key);
      key.Event.KeyEvent.bKeyDown = FALSE;
      keys.push_back(key);
    }
    DWORD n = 0;
    EXPECT_TRUE(::WriteConsoleInputW(keyboard, keys.data(), static_cast<DWORD>(keys.size()), &n));
    const Pipe out_pipe = MakePipe(false);
    PROCESS_INFORMATION process{};
    const bool started =
        StartProgram({L"--decimal=."}, keyboard, out_pipe.write, out_pipe.write, 0, process);
    ::CloseHandle(out_pipe.write);
    ::CloseHandle(keyboard);
    if (!started) {
      ::CloseHandle(out_pipe.read);
      return 0xFFFFFFFF;
    }
    // The pipe ends when the program does; a guard against a hung child
    // ends it in any case.
    std::thread reader([&] { cli_test::ReadAll(out_pipe.read, out); });
    const DWORD code =
        WaitForExit(process, 60'000, "the program did not end: the end of the typing was not seen");
    reader.join();
    ::CloseHandle(out_pipe.read);
    return code;
  }

  static constexpr SHORT kRows = 40;
  HANDLE screen_ = INVALID_HANDLE_VALUE;
  SHORT width_ = 0;
};

std::string Shown(const std::vector<std::wstring>& rows) {
  std::string text;
  for (const std::wstring& row : rows) text += "[" + Utf8(row) + "]\n";
  return text;
}

TEST_F(ConsoleTest, MessageShowsItsAccents) {
  std::vector<std::wstring> args = kRightAngle;
  args[0] = L"été";
  EXPECT_EQ(Run(args), 1u);
  const std::vector<std::wstring> wanted = {L"'été' n'est pas une valeur flottante correcte."};
  EXPECT_EQ(Rows(), wanted) << Shown(Rows());
}

TEST_F(ConsoleTest, AnswersOneRowEach) {
  // "\n" alone starts a new row at its first column on a console.
  const std::string right = "1;0;0;0;0;1;0;1;0;0;0;0";
  EXPECT_EQ(Run({}, right + "\r\n1;0;0;0;0;1;1;1;0;0;0;0\n" + right + ";7\n"), 1u);
  const std::vector<std::wstring> wanted = {L"90", L"135", L"Ligne de 13 champs : 12 attendus."};
  EXPECT_EQ(Rows(), wanted) << Shown(Rows());
}

TEST_F(ConsoleTest, HelpShowsRowForRow) {
  // The same text as through a pipe, one row per line: accents, « » and all.
  EXPECT_EQ(Run({L"--help"}), 0u);
  const std::vector<std::wstring> rows = Rows();
  ASSERT_GE(rows.size(), 20u) << Shown(rows);
  EXPECT_EQ(rows[0].rfind(L"Usage : diedre-cli [--decimal=C]", 0), 0u) << Shown(rows);
  bool accents = false;
  bool guillemets = false;
  for (const std::wstring& row : rows) {
    EXPECT_LT(row.size(), static_cast<std::size_t>(width_)) << "a row was filled: " << Utf8(row);
    EXPECT_EQ(row.find(L'\uFFFD'), std::wstring::npos) << Utf8(row);
    EXPECT_EQ(row.find(L'\u00C3'), std::wstring::npos) << "UTF-8 shown as bytes: " << Utf8(row);
    accents = accents || row.find(L"angle dièdre, en degrés") != std::wstring::npos;
    guillemets = guillemets || row.find(L"« -- »") != std::wstring::npos;
  }
  EXPECT_TRUE(accents) << Shown(rows);
  EXPECT_TRUE(guillemets) << Shown(rows);
}

}  // namespace

namespace {

TEST_F(ConsoleTest, TypedLinesAreReadAsTextUntilCtrlZ) {
  // Typed text comes in as the characters typed, whatever the console's code
  // page; Ctrl+Z at the start of a line, then Enter, ends the input, as for
  // every console program. Elsewhere in a line, Ctrl+Z is a character.
  std::string out;
  const DWORD code = RunTyping(
      L"été;0;0;0;0;1;0;1;0;0;0;0\r"
      L"Ω😀;0;0;0;0;1;0;1;0;0;0;0\r"
      L"1;0;0;0;0;1;0;1;0;0;0;0\x1A\r"
      L"1;0;0;0;0;1;0;1;0;0;0;0\r"
      L"\x1A\r"
      L"1;0;0;0;0;1;1;1;0;0;0;0\r",  // after the end: never read
      out);
  EXPECT_EQ(code, 1u);
  EXPECT_EQ(out,
            "'été' n'est pas une valeur flottante correcte.\n"
            "'Ω😀' n'est pas une valeur flottante correcte.\n"
            "'0\xEF\xBF\xBD' n'est pas une valeur flottante correcte.\n"
            "90\n");
}

}  // namespace
