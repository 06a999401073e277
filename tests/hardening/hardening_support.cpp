/*
 * Supplies the hardening tests with start-up coordinates, a reference angle from a fresh process
 * and a snapshot of the extended unit. For the reference, the running binary executes itself
 * again, and the child's hex line comes back through a pipe to be rebuilt as a Real6. Writer and
 * reader must therefore agree on two digits per byte, in the order of bytes().
 */
#include "hardening_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_checks.h"
#include "numeric/extended.h"

namespace hardening {

Boxes StartupBoxes() {
  return {"20", "50", "100", "90", "100", "80", "50", "150", "110", "70", "30", "10"};
}

// The result refers to the strings in boxes, which must outlive it.
diedre::CoordinateTexts Views(const Boxes& boxes) {
  diedre::CoordinateTexts texts;
  for (std::size_t i = 0; i < boxes.size(); ++i) texts[i] = boxes[i];
  return texts;
}

std::string Hex(const numeric::Real6& r) { return fuzz::HexBytes(r); }

int PrintFreshStartupAngle() {
  const Boxes boxes = StartupBoxes();
  const numeric::Real6 angle = diedre::ComputeAngle(Views(boxes), '.');
  for (std::uint8_t b : angle.bytes()) std::printf("%02X", b);
  std::printf("\n");
  return 0;
}

std::optional<numeric::Real6> FreshProcessStartupAngle() {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    const std::string argument(kFreshAngleArgument);
    execl("/proc/self/exe", "hardening_tests", argument.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails; _exit skips the exit handlers and stdio buffers inherited from
    // the parent, and 127 makes the parent return nothing.
    _exit(127);
  }
  // While the parent held this write end open, read would never report end of file.
  close(fds[1]);
  std::string output;
  char buf[64];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) output.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  if (output.size() < 2 * numeric::Real6::kSize) return std::nullopt;
  numeric::Real6::Bytes bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Byte i comes from characters 2i and 2i + 1, so byte 2 is read from characters 4 and 5.
    bytes[i] = static_cast<std::uint8_t>(std::strtoul(output.substr(2 * i, 2).c_str(), nullptr, 16));
  }
  return numeric::Real6::FromBytes(bytes);
}

UnitState CurrentUnitState() {
  return {numeric::x87::ControlWord(), numeric::x87::StatusWord(), fuzz::UsedRegisters()};
}

std::string Describe(const UnitState& s) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "control word %04X, status word %04X, register tags %02X",
                s.control_word, s.status_word, s.used_registers);
  return buf;
}

// Only the error flags of the status word count; its other bits may differ.
bool IsStartupState(const UnitState& s) {
  return s.control_word == numeric::x87::kStartupControlWord &&
         (s.status_word & numeric::x87::kErrorFlags) == 0 && s.used_registers == 0;
}

}  // namespace hardening
