#include <gtest/gtest.h>

#include <string_view>

#include "hardening_support.h"
#include "numeric/extended.h"

int main(int argc, char** argv) {
  // The settings the program puts in force at start-up.
  numeric::LoadStartupSettings();
  if (argc == 2 && std::string_view(argv[1]) == hardening::kFreshAngleArgument) {
    return hardening::PrintFreshStartupAngle();
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
