// The streams the companion's tests hand to RunBatch: pipes, scratch files
// and a full device, on POSIX or on Windows (test_streams_posix.cpp,
// test_streams_windows.cpp); and RunBatch run through them, the same on
// every system (test_streams.cpp).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "system/io.h"
#include "cli/batch_stream.h"

namespace cli_test {

using diedre::cli::io::Handle;

struct Pipe {
  Handle read;
  Handle write;
};

// A new pipe; a failure fails the test.
Pipe MakePipe();

// Writes some of `size` bytes; the count written, 0 or less on failure.
long WriteSome(Handle h, const char* data, std::size_t size);

// Writes all of `text`, in pieces as the stream takes them; false on failure.
bool WriteAll(Handle h, const std::string& text);

void Close(Handle h);

// Appends to `into` what the stream has, waiting at most `milliseconds` for
// something; false at the end of the stream or when nothing came in time.
bool ReadSomeWithin(Handle h, int milliseconds, std::string& into);

// A file that exists for the test only.
class ScratchFile {
 public:
  ScratchFile();
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  Handle handle() const { return handle_; }
  // Back to the start, to read what was written.
  void Rewind();
  // The whole file.
  std::string Contents();

 private:
  Handle handle_;
};

// A device on which every write fails as on a full disk, and the error the
// system gives then; `ok` false where there is no such device.
struct FullDevice {
  bool ok = false;
  Handle handle{};
  int disk_full_error = 0;
};
FullDevice OpenFullDevice();

// The processors the system says this process may run on, as counted by the
// system itself; 0 when it does not tell.
unsigned ProcessorsOnline();

// What RunBatch gave, and the bytes it wrote.
struct Ran {
  diedre::cli::BatchResult result;
  std::string out;
};

// RunBatch on an input that is always ready (a scratch file).
Ran RunOnFile(const std::string& input, unsigned threads);

// How many of the bytes left to write go in the next write (at least one);
// it may also pause, to leave the pipe empty for a while.
using NextPiece = std::function<std::size_t(std::size_t left)>;

// RunBatch on a pipe into which another thread writes `input`, in the pieces
// `next_piece` chooses (whole when it is empty), then closes it.
Ran RunThroughPipe(const std::string& input, unsigned threads, NextPiece next_piece = {});

// What ProcessLine gives for every line of `input` (a last line without '\n'
// included), each with its '\n'; `failed` counts the lines without an angle.
std::string ExpectedAnswers(const std::string& input, std::size_t& failed);

// Fails the test when the texts differ, showing the bytes around the first
// difference.
void ExpectSameText(const std::string& got, const std::string& wanted, const std::string& what);

}  // namespace cli_test
