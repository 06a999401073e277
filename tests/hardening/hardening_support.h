// Helpers shared by the hardening tests: the start-up boxes, the angle a
// fresh process computes, and the state of the extended unit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "diedre/command.h"
#include "numeric/real6.h"

namespace hardening {

// The boxes as the window shows them at start-up.
using Boxes = std::array<std::string, diedre::kCoordinateCount>;
Boxes StartupBoxes();
diedre::CoordinateTexts Views(const Boxes& boxes);

// The start-up angle's text with "." as the separator.
inline constexpr std::string_view kStartupAngleText = "126.788833558909";

// The argument with which main() computes the start-up angle, prints its six
// bytes in hex and exits, as a freshly started program would.
inline constexpr std::string_view kFreshAngleArgument = "--print-fresh-startup-angle";
int PrintFreshStartupAngle();

// Runs this same program again with kFreshAngleArgument and reads the bytes
// back; nothing if the child failed.
std::optional<numeric::Real6> FreshProcessStartupAngle();

std::string Hex(const numeric::Real6& r);

// The extended unit as seen from outside: control word, status word and the
// registers of its stack that hold a value.
struct UnitState {
  std::uint16_t control_word;
  std::uint16_t status_word;
  unsigned used_registers;
};
UnitState CurrentUnitState();
std::string Describe(const UnitState& s);
// The start-up control word, no error flag, an empty register stack.
bool IsStartupState(const UnitState& s);

}  // namespace hardening
