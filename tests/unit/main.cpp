#include <gtest/gtest.h>

#include "numeric/extended.h"

int main(int argc, char** argv) {
  // The settings the program puts in force at start-up.
  numeric::LoadStartupSettings();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
