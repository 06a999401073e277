// The built diedre-cli.exe started from a Windows test: its path beside the
// test's own, a command line that CommandLineToArgvW reads back as given,
// inheritable pipes, and the wait for the program's end.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/utf16.h"

namespace cli_test {

inline std::wstring Wide(const std::string& text) { return diedre::system::FromUtf8(text); }

// The program under test, found from the folder of this test.
inline std::wstring ProgramPath() {
  wchar_t self[MAX_PATH] = {};
  const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, n);
  path.erase(path.find_last_of(L'\\') + 1);
  return path + Wide(DIEDRE_CLI_FROM_TEST);
}

// One argument as CommandLineToArgvW reads it back: quoted, with the
// backslashes before a quote doubled.
inline void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

// The program's path, then its arguments.
inline std::wstring CommandLine(const std::vector<std::wstring>& args) {
  std::wstring line;
  AppendQuoted(line, ProgramPath());
  for (const std::wstring& arg : args) {
    line += L' ';
    AppendQuoted(line, arg);
  }
  return line;
}

// Both ends of a pipe, the child's end inheritable.
struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

inline Pipe MakePipe(bool child_reads) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  Pipe p;
  EXPECT_TRUE(::CreatePipe(&p.read, &p.write, &inherit, 0)) << ::GetLastError();
  ::SetHandleInformation(child_reads ? p.write : p.read, HANDLE_FLAG_INHERIT, 0);
  return p;
}

// Appends what `h` gives until its end, or until a '\n' has come when
// `stop_after_line`.
inline void ReadAll(HANDLE h, std::string& into, bool stop_after_line = false) {
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    into.append(buffer, got);
    if (stop_after_line && into.find('\n') != std::string::npos) return;
  }
}

// Starts the program with `args` on the three standard handles given
// (inheritable ones); false, and a failure of the test, when it does not start.
inline bool StartProgram(const std::vector<std::wstring>& args, HANDLE in, HANDLE out, HANDLE err,
                         DWORD flags, PROCESS_INFORMATION& process) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  std::wstring line = CommandLine(args);
  const BOOL started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags,
                                        nullptr, nullptr, &startup, &process);
  EXPECT_TRUE(started) << "CreateProcessW: " << ::GetLastError();
  return started != 0;
}

// Waits for the program's end and closes its handles; its exit code. The
// wait has a bound as a guard against a hung child only: no test measures
// time.
inline DWORD WaitForExit(PROCESS_INFORMATION& process, DWORD guard_milliseconds,
                         const char* if_hung) {
  if (::WaitForSingleObject(process.hProcess, guard_milliseconds) != WAIT_OBJECT_0) {
    ADD_FAILURE() << if_hung;
    ::TerminateProcess(process.hProcess, 99);
    ::WaitForSingleObject(process.hProcess, INFINITE);
  }
  DWORD code = 0xFFFFFFFF;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  return code;
}

}  // namespace cli_test
