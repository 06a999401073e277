// Runs the built diedre-cli as a child process, with its standard streams
// given by the test: input from a text (through a pipe), from a file or
// closed; output into pipes, into a file such as /dev/full, or a pipe whose
// reader goes away.
#pragma once

#include <string>
#include <vector>

namespace cli_test {

enum class Input { kText, kFile, kClosed };
enum class StdoutTo {
  kPipe,             // collected whole
  kFile,             // opened for writing at `stdout_path`
  kClosedAtOnce,     // the reader end is closed before anything is read
  kClosedAfterLine,  // the reader end is closed once one line has come
};

struct Launch {
  std::vector<std::string> args;  // without the program name
  Input input = Input::kText;
  std::string stdin_text;
  std::string stdin_path;  // for kFile
  StdoutTo stdout_to = StdoutTo::kPipe;
  std::string stdout_path;  // for kFile
  std::string locale = "C";  // LC_ALL for the child
  // Write the input only once the child has answered the first line, to see
  // that it answers before its input ends (with kPipe only).
  bool answer_before_end = false;
  // The pipes the child gets are in non-blocking mode, as a parent sharing
  // them might leave them.
  bool nonblocking = false;
};

struct Outcome {
  int exit_code = -1;  // -1 when the child did not exit normally
  int signal = 0;      // the signal that ended it, if any
  std::string out;
  std::string err;
  bool answered_before_end = false;
};

// Runs the program and waits for it. A failure to start fails the test.
Outcome RunProgram(const Launch& launch);

}  // namespace cli_test
