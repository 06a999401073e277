// diedre-cli's streams on POSIX: read(2), write(2), poll(2) and close(2) on
// the standard file descriptors.
#include <poll.h>
#include <unistd.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
#endif

#include <cerrno>
#include <csignal>

#include "numeric/errors.h"
#include "system/io.h"

namespace diedre::system::io {
namespace {

int Fd(Handle h) { return static_cast<int>(h); }

bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

#if defined(__EMSCRIPTEN__)
// On Node (WebAssembly), the standard streams are the process's own, which
// poll(2) does not reach: a stream that would block is tried again after a
// millisecond's sleep (Atomics.wait, which Node allows on its main thread).
EM_JS(void, SleepOneMillisecond, (), { Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 1); });
bool WaitFor(int /*fd*/, short /*events*/) {
  SleepOneMillisecond();
  return true;
}
#else
// Waits until `fd` is ready for `events`: a stream left in non-blocking mode
// by whoever shares it is waited for, not given up. False, with errno set,
// when the wait itself fails (no memory for it, say): the exchange fails
// then, rather than trying again for ever.
bool WaitFor(int fd, short events) {
  pollfd p{fd, events, 0};
  for (;;) {
    if (::poll(&p, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}
#endif

}  // namespace

Handle StandardInput() { return STDIN_FILENO; }
Handle StandardOutput() { return STDOUT_FILENO; }
Handle StandardError() { return STDERR_FILENO; }

void PrepareStandardStreams() {
  // A reader that goes away shows as EPIPE on the next write, not as a signal.
  std::signal(SIGPIPE, SIG_IGN);
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // The bytes as given: a UTF-8 system passes UTF-8.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

Transfer Read(Handle in, char* data, std::size_t size) {
  Transfer t;
  for (;;) {
    const ssize_t n = ::read(Fd(in), data, size);
    if (n >= 0) {
      t.bytes = static_cast<std::size_t>(n);
      return t;
    }
    if (errno == EINTR) continue;
    if (!WouldBlock(errno) || !WaitFor(Fd(in), POLLIN)) break;
  }
  t.status = IoStatus::kReadError;
  t.error = errno;
  return t;
}

Transfer Write(Handle out, const char* data, std::size_t size) {
  Transfer t;
  for (;;) {
    const ssize_t n = ::write(Fd(out), data, size);
    if (n > 0) {
      t.bytes = static_cast<std::size_t>(n);
      return t;
    }
    if (n == 0) {  // no progress and no reason: treat as a full device
      t.status = IoStatus::kWriteError;
      t.error = ENOSPC;
      return t;
    }
    if (errno == EINTR) continue;
    if (!WouldBlock(errno) || !WaitFor(Fd(out), POLLOUT)) break;
  }
  t.error = errno;
  t.status = errno == EPIPE ? IoStatus::kBrokenPipe : IoStatus::kWriteError;
  return t;
}

bool InputReady(Handle in) {
#if defined(__EMSCRIPTEN__)
  // Node cannot tell without reading: the answers so far are written now.
  static_cast<void>(in);
  return false;
#else
  pollfd p{Fd(in), POLLIN, 0};
  for (;;) {
    const int r = ::poll(&p, 1, 0);
    if (r >= 0) return r > 0;
    if (errno != EINTR) return true;
  }
#endif
}

Transfer CloseStandardOutput() {
  Transfer t;
  // EBADF: there was no standard output, and nothing was written to it.
  if (::close(STDOUT_FILENO) != 0 && errno != EINTR && errno != EBADF) {
    t.error = errno;
    t.status = errno == EPIPE ? IoStatus::kBrokenPipe : IoStatus::kWriteError;
  }
  return t;
}

std::string ErrorText(int error) {
  namespace m = numeric::messages;
  switch (error) {
    case ENOSPC: return std::string(m::kNoSpace);
    case EDQUOT: return std::string(m::kQuotaExceeded);
    case EFBIG: return std::string(m::kFileTooLarge);
    case EIO: return std::string(m::kInputOutput);
    case EBADF: return std::string(m::kBadDescriptor);
    case EISDIR: return std::string(m::kIsDirectory);
    case EPIPE: return std::string(m::kBrokenPipe);
    case EINVAL: return std::string(m::kUnusableDescriptor);
    default: return std::string(m::kSystemError) + std::to_string(error);
  }
}

}  // namespace diedre::system::io
