// The user's decimal separator on POSIX: the numeric locale that the
// environment names, read without putting any locale in force.
#include <gtest/gtest.h>

#include <locale.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/made_locale.h"
#include "system/decimal_separator.h"

namespace {

class UserSeparator : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("LC_ALL");
    unsetenv("LC_NUMERIC");
  }
  static bool Available(const char* name) {
    const locale_t l = ::newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (l == static_cast<locale_t>(nullptr)) return false;
    ::freelocale(l);
    return true;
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

TEST_F(UserSeparator, LeavesTheProcessLocaleAsItIs) {
  // Reading the setting puts nothing in force: the process stays in the "C"
  // locale it starts in, and its point stays '.', on every thread.
  if (!Available("fr_FR.UTF-8")) GTEST_SKIP() << "fr_FR.UTF-8 not installed (package locales-all)";
  ASSERT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), "C");
  setenv("LC_ALL", "fr_FR.UTF-8", 1);
  ASSERT_EQ(diedre::system::ReadUserSeparator(), ',');
  EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), "C");
  EXPECT_EQ(std::string(std::localeconv()->decimal_point), ".");
}

TEST_F(UserSeparator, MultiByteSeparatorGivesPoint) {
  // ps_AF writes its decimal separator as U+066B, two bytes in UTF-8.
  if (!Available("ps_AF.UTF-8")) GTEST_SKIP() << "ps_AF.UTF-8 not installed (package locales-all)";
  setenv("LC_ALL", "ps_AF.UTF-8", 1);
  EXPECT_EQ(diedre::system::ReadUserSeparator(), '.');
  EXPECT_FALSE(diedre::system::ReadRegionalSeparator().refused);
}

TEST_F(UserSeparator, UnknownLocaleGivesPoint) {
  setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
  EXPECT_EQ(diedre::system::ReadUserSeparator(), '.');
}

TEST_F(UserSeparator, SeparatorTheBatchCannotUseIsRefused) {
  // Locales whose point is ';' (the batch's field separator) and 'e' (the
  // exponent's letter), made for the test.
  const struct {
    const char* locale;
    char point;
  } rows[] = {{"xx_SEMI.UTF-8", ';'}, {"xx_EXPO.UTF-8", 'e'}};
  for (const auto& row : rows) {
    const std::optional<std::filesystem::path> dir = test_locale::MakeLocale(row.locale, row.point);
    if (!dir.has_value()) GTEST_SKIP() << "localedef could not make a locale (package locales)";
    setenv("LC_ALL", row.locale, 1);
    const numeric::SettingSeparator got = diedre::system::ReadRegionalSeparator();
    EXPECT_TRUE(got.refused) << row.locale;
    EXPECT_EQ(got.refused_character, row.point) << row.locale;
    EXPECT_EQ(got.separator, '.') << row.locale;
    EXPECT_EQ(diedre::system::ReadUserSeparator(), '.') << row.locale;
    std::filesystem::remove_all(*dir);
    unsetenv("LOCPATH");
  }
}

}  // namespace
