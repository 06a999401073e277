// A stream in non-blocking mode is waited for with poll(2); when the wait
// itself fails (here: no memory for it), the read or the write fails with
// that error instead of trying again for ever.
//
// This program has its own poll(), which the library's calls reach in place
// of the C library's: it fails while a test asks it to, and after a hundred
// failures it makes the stream ready, so that code which tried again would
// end with the wrong answer rather than never.
#undef _FORTIFY_SOURCE
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <functional>

#include "system/io.h"

namespace {

bool g_fail = false;
int g_calls = 0;
std::function<void()> g_make_ready;

}  // namespace

extern "C" int poll(pollfd* fds, nfds_t nfds, int timeout) {
  if (!g_fail) {
    timespec wait{timeout / 1000, (timeout % 1000) * 1000000L};
    return ::ppoll(fds, nfds, timeout < 0 ? nullptr : &wait, nullptr);
  }
  if (++g_calls == 100 && g_make_ready) g_make_ready();
  errno = ENOMEM;
  return -1;
}

namespace {

namespace io = diedre::system::io;
using diedre::system::IoStatus;

class FailingWait : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe(fds_), 0);
    for (const int fd : fds_) ASSERT_EQ(::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
    g_calls = 0;
  }
  void TearDown() override {
    g_fail = false;
    g_make_ready = nullptr;
    for (const int fd : fds_) ::close(fd);
  }
  int fds_[2] = {-1, -1};
};

TEST_F(FailingWait, ReadFailsWithTheWaitsError) {
  // Nothing to read yet: the read would block, and the wait fails.
  g_make_ready = [this] { ASSERT_EQ(::write(fds_[1], "x", 1), 1); };
  g_fail = true;
  char byte = 0;
  const io::Transfer t = io::Read(fds_[0], &byte, 1);
  g_fail = false;
  EXPECT_EQ(t.status, IoStatus::kReadError);
  EXPECT_EQ(t.error, ENOMEM);
  EXPECT_EQ(g_calls, 1) << "the failed wait was tried again";
}

TEST_F(FailingWait, WriteFailsWithTheWaitsError) {
  // The pipe filled: the next write would block, and the wait fails.
  char block[4096] = {};
  while (::write(fds_[1], block, sizeof block) > 0) {
  }
  ASSERT_EQ(errno, EAGAIN);
  g_make_ready = [this] {
    char drain[65536];
    while (::read(fds_[0], drain, sizeof drain) > 0) {
    }
  };
  g_fail = true;
  const io::Transfer t = io::Write(fds_[1], block, 1);
  g_fail = false;
  EXPECT_EQ(t.status, IoStatus::kWriteError);
  EXPECT_EQ(t.error, ENOMEM);
  EXPECT_EQ(g_calls, 1) << "the failed wait was tried again";
}

}  // namespace
