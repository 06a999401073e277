#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <gtest/gtest.h>

extern char** environ;

namespace cli_test {
namespace {

// The program run: the built companion, or the command that
// DIEDRE_CLI_COMMAND gives, its words separated by ';' (the companion built
// for another machine, behind its interpreter: "/usr/bin/node;cli/diedre-cli.js").
// A companion cross-built for another processor starts through the build's
// emulator (DIEDRE_CLI_EMULATOR, its words joined by '|'), which this
// system runs as one of its own programs.
std::vector<std::string> ProgramCommand() {
  const char* given = std::getenv("DIEDRE_CLI_COMMAND");
  if (given == nullptr || given[0] == '\0') {
    std::vector<std::string> command;
#ifdef DIEDRE_CLI_EMULATOR
    for (std::string_view rest = DIEDRE_CLI_EMULATOR; !rest.empty();) {
      const std::size_t bar = rest.find('|');
      command.emplace_back(rest.substr(0, bar));
      rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
    }
#endif
    command.emplace_back(DIEDRE_CLI_PATH);
    return command;
  }
  std::vector<std::string> words;
  std::string_view rest(given);
  while (true) {
    const std::size_t end = rest.find(';');
    words.emplace_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return words;
}

// A guard against a hung child only: no test measures time. A child that has
// not finished by then is killed and the test fails.
constexpr int kHangMilliseconds = 120'000;

struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe MakePipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe2: " << std::strerror(errno);
  return {fds[0], fds[1]};
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::vector<std::string> ChildEnvironment(const std::string& locale) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view v(*e);
    if (v.starts_with("LC_") || v.starts_with("LANG=") || v.starts_with("LANGUAGE=")) continue;
    env.emplace_back(v);
  }
  env.push_back("LC_ALL=" + locale);
  return env;
}

}  // namespace

namespace {

// When the test itself runs without standard streams (CI may start it with
// no input), /dev/null stands in for them, so that no pipe of ours takes
// descriptor 0, 1 or 2 and is then replaced in the child by its own dup2.
void FillStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int opened = ::open("/dev/null", O_RDWR);
      if (opened >= 0 && opened != fd) {
        ::dup2(opened, fd);
        ::close(opened);
      }
    }
  }
}

}  // namespace

Outcome RunProgram(const Launch& launch) {
  FillStandardDescriptors();
  // The test writes into a pipe whose reader may be gone: EPIPE, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  Outcome outcome;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  Pipe in;
  Pipe out;
  Pipe err = MakePipe();
  switch (launch.input) {
    case Input::kText:
      in = MakePipe();
      posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
      break;
    case Input::kFile:
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, launch.stdin_path.c_str(),
                                       O_RDONLY, 0);
      break;
    case Input::kClosed:
      posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
      break;
  }
  if (launch.stdout_to == StdoutTo::kFile) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, launch.stdout_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  } else {
    out = MakePipe();
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
  }
  posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
  if (launch.nonblocking) {
    for (const int fd : {in.read, out.write}) {
      if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
  }

  std::vector<std::string> argv_text = ProgramCommand();
  const std::string program = argv_text.front();
  argv_text.insert(argv_text.end(), launch.args.begin(), launch.args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = ChildEnvironment(launch.locale);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  CloseFd(in.read);
  CloseFd(out.write);
  CloseFd(err.write);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(spawned);
    CloseFd(in.write);
    CloseFd(out.read);
    CloseFd(err.read);
    return outcome;
  }
  if (launch.stdout_to == StdoutTo::kClosedAtOnce) CloseFd(out.read);
  if (in.write >= 0) ::fcntl(in.write, F_SETFL, O_NONBLOCK);

  std::size_t written = 0;
  const std::string& text = launch.stdin_text;
  bool holding = launch.answer_before_end;  // the input beyond the first line waits
  const std::size_t first_line = std::min(text.find('\n') + 1, text.size());
  if (text.empty() && in.write >= 0 && !holding) CloseFd(in.write);

  char chunk[65536];
  while (out.read >= 0 || err.read >= 0) {
    pollfd fds[3];
    nfds_t n = 0;
    const std::size_t limit = holding ? first_line : text.size();
    const bool want_write = in.write >= 0 && written < limit;
    if (want_write) fds[n++] = {in.write, POLLOUT, 0};
    if (out.read >= 0) fds[n++] = {out.read, POLLIN, 0};
    if (err.read >= 0) fds[n++] = {err.read, POLLIN, 0};
    const int ready = ::poll(fds, n, kHangMilliseconds);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      ADD_FAILURE() << "diedre-cli did not finish; killed";
      ::kill(pid, SIGKILL);
      break;
    }
    for (nfds_t i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in.write) {
        const ssize_t w = ::write(in.write, text.data() + written, limit - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        if (w < 0 && errno != EAGAIN && errno != EINTR) CloseFd(in.write);  // the child is gone
        if (in.write >= 0 && written == text.size()) CloseFd(in.write);
        continue;
      }
      const ssize_t r = ::read(fds[i].fd, chunk, sizeof chunk);
      if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      std::string& sink = fds[i].fd == out.read ? outcome.out : outcome.err;
      if (r <= 0) {
        CloseFd(fds[i].fd == out.read ? out.read : err.read);
        continue;
      }
      sink.append(chunk, static_cast<std::size_t>(r));
      if (fds[i].fd == out.read && sink.find('\n') != std::string::npos) {
        if (holding) {
          outcome.answered_before_end = true;
          holding = false;
          if (written == text.size()) CloseFd(in.write);
        }
        if (launch.stdout_to == StdoutTo::kClosedAfterLine) CloseFd(out.read);
      }
    }
  }
  CloseFd(in.write);
  CloseFd(out.read);
  CloseFd(err.read);

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

}  // namespace cli_test
