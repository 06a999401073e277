/*
 * Carries POSIX file descriptors in Handle, casting them back to int for each system call, and
 * reports a failed pipe or scratch file to GoogleTest, while WriteSome and ReadSomeWithin tell
 * their caller by the result.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "test_streams.h"

namespace cli_test {

Pipe MakePipe() {
  int fds[2] = {-1, -1};
  EXPECT_EQ(::pipe(fds), 0) << std::strerror(errno);
  return {fds[0], fds[1]};
}

long WriteSome(Handle h, const char* data, std::size_t size) {
  return static_cast<long>(::write(static_cast<int>(h), data, size));
}

void Close(Handle h) { ::close(static_cast<int>(h)); }

bool ReadSomeWithin(Handle h, int milliseconds, std::string& into) {
  pollfd p{static_cast<int>(h), POLLIN, 0};
  // poll gives 0 on a timeout and -1 on an error; a closed write end wakes it too, and read then
  // gives 0.
  if (::poll(&p, 1, milliseconds) <= 0) return false;
  char buffer[4096];
  const ssize_t n = ::read(static_cast<int>(h), buffer, sizeof buffer);
  if (n <= 0) return false;
  into.append(buffer, static_cast<std::size_t>(n));
  return true;
}

ScratchFile::ScratchFile() : handle_(::memfd_create("diedre-cli-test", 0)) {
  EXPECT_GE(handle_, 0) << std::strerror(errno);
}

ScratchFile::~ScratchFile() { ::close(static_cast<int>(handle_)); }

void ScratchFile::Rewind() { ::lseek(static_cast<int>(handle_), 0, SEEK_SET); }

std::string ScratchFile::Contents() {
  const int fd = static_cast<int>(handle_);
  // Seeking to the end gives the size but leaves the position there, and pread does not move it,
  // so a later read from the start needs Rewind first.
  std::string got(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)), '\0');
  EXPECT_EQ(::pread(fd, got.data(), got.size(), 0), static_cast<ssize_t>(got.size()));
  return got;
}

FullDevice OpenFullDevice() {
  FullDevice full;
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return full;
  full.ok = true;
  full.handle = fd;
  full.disk_full_error = ENOSPC;
  return full;
}

unsigned ProcessorsOnline() {
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 0;
}

}  // namespace cli_test
