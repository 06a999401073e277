// The user's decimal separator on POSIX: the locale that the environment
// names, put in force for the whole process.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "system/decimal_separator.h"

namespace {

class UserSeparator : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("LC_ALL");
    unsetenv("LC_NUMERIC");
    std::setlocale(LC_ALL, "C");
  }
  static bool Available(const char* name) {
    const bool ok = std::setlocale(LC_ALL, name) != nullptr;
    std::setlocale(LC_ALL, "C");
    return ok;
  }
};

TEST_F(UserSeparator, FollowsLcAllThenLcNumeric) {
  if (!Available("fr_FR.UTF-8") || !Available("en_US.UTF-8")) {
    GTEST_SKIP() << "fr_FR.UTF-8 or en_US.UTF-8 not installed (package locales-all)";
  }
  unsetenv("LC_ALL");
  setenv("LC_NUMERIC", "fr_FR.UTF-8", 1);
  EXPECT_EQ(diedre::system::ReadUserSeparator(), ',');
  setenv("LC_ALL", "en_US.UTF-8", 1);  // LC_ALL wins over LC_NUMERIC
  EXPECT_EQ(diedre::system::ReadUserSeparator(), '.');
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(diedre::system::ReadUserSeparator(), '.');
}

TEST_F(UserSeparator, MultiByteSeparatorGivesPoint) {
  // ps_AF writes its decimal separator as U+066B, two bytes in UTF-8.
  if (!Available("ps_AF.UTF-8")) GTEST_SKIP() << "ps_AF.UTF-8 not installed (package locales-all)";
  setenv("LC_ALL", "ps_AF.UTF-8", 1);
  EXPECT_EQ(diedre::system::ReadUserSeparator(), '.');
}

TEST_F(UserSeparator, UnknownLocaleGivesPoint) {
  setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
  EXPECT_EQ(diedre::system::ReadUserSeparator(), '.');
}

}  // namespace
