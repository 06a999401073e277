#include <gtest/gtest.h>

#include "numeric/fpu.h"

int main(int argc, char** argv) {
  // The settings the program puts in force at start-up.
  numeric::fpu::LoadStartupSettings();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
