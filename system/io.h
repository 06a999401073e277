// The system's side of diedre-cli's streams: reading the input, writing the
// output, the program's arguments and its error texts. Everything above this
// (the output buffer, the line reader, the batches in cli/) is the same on
// every system; io_posix.cpp and io_windows.cpp each hold one system's calls,
// and the build picks one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace diedre::system {

// How an exchange with a stream ended.
enum class IoStatus {
  kOk,
  kReadError,   // reading the input failed; the error code says why
  kBrokenPipe,  // the reader of the output went away
  kWriteError,  // writing the output failed otherwise (a full disk...)
};

namespace io {

// A stream of the system: a file descriptor on POSIX, a HANDLE on Windows.
using Handle = std::intptr_t;

Handle StandardInput();
Handle StandardOutput();
Handle StandardError();

// The streams as the program wants them before any exchange: a reader that
// goes away shows as an error of the next write, not as a signal; the
// standard streams carry bytes as they are (no text mode).
void PrepareStandardStreams();

// The program's arguments, without its name, as UTF-8.
std::vector<std::string> ProgramArguments(int argc, char** argv);

struct Transfer {
  std::size_t bytes = 0;            // moved, when `status` is kOk
  IoStatus status = IoStatus::kOk;  // kOk with no byte read: the end of the input
  int error = 0;                    // the system's error code otherwise
};

// Reads at most `size` bytes (at least one unless the input has ended or
// failed). An interrupted read is resumed, and an input left in non-blocking
// mode by whoever shares it is waited for.
Transfer Read(Handle in, char* data, std::size_t size);

// Writes at least one of `size` bytes, or fails. Interrupted and would-block
// writes are resumed, as for Read.
Transfer Write(Handle out, const char* data, std::size_t size);

// True when a read from `in` would not block, or when that cannot be told.
bool InputReady(Handle in);

// Closes standard output, so that an error the system reports only then (a
// full disk, a remote file) is not lost. kOk when there was no standard
// output at all.
Transfer CloseStandardOutput();

// A French description of one of the system's error codes, for the messages
// on standard error.
std::string ErrorText(int error);

}  // namespace io
}  // namespace diedre::system

namespace diedre::cli {
// The companion speaks of its streams in its own namespace.
using system::IoStatus;
namespace io = system::io;
}  // namespace diedre::cli
