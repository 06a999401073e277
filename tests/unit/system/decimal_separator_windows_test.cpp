// The user's decimal separator on Windows: the decimal setting of the user's
// default locale. The test changes that setting and puts it back.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "system/decimal_separator.h"

namespace {

std::wstring CurrentSetting() {
  wchar_t setting[16] = {};
  ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, setting, 16);
  return setting;
}

class UserSeparator : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = CurrentSetting(); }
  void TearDown() override { Set(saved_.c_str()); }
  static bool Set(const wchar_t* setting) {
    return ::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, setting) != 0;
  }
  std::wstring saved_;
};

struct SettingCase {
  const wchar_t* setting;
  char separator;
  bool refused;
};

TEST_F(UserSeparator, OneUsableAsciiCharacterElsePoint) {
  const SettingCase rows[] = {
      {L",", ',', false},
      {L".", '.', false},
      {L"/", '/', false},
      {L",,", '.', false},      // two characters do not fit in room for one
      {L"\u066B", '.', false},  // the Arabic decimal separator is not ASCII
      {L"\u00B7", '.', false},  // nor is the middle dot
      {L";", '.', true},        // the batch's field separator
      {L"e", '.', true},        // the exponent's letter
      {L"7", '.', true},        // a digit
  };
  for (const SettingCase& row : rows) {
    if (!Set(row.setting)) {
      ADD_FAILURE() << "the setting could not be changed (" << ::GetLastError() << ")";
      continue;
    }
    ASSERT_EQ(CurrentSetting(), row.setting) << "the system did not keep the setting";
    const numeric::SettingSeparator got = diedre::system::ReadRegionalSeparator();
    EXPECT_EQ(got.separator, row.separator) << "setting of " << std::wstring(row.setting).size() << " character(s)";
    EXPECT_EQ(got.refused, row.refused) << "setting of " << std::wstring(row.setting).size() << " character(s)";
    EXPECT_EQ(diedre::system::ReadUserSeparator(), row.separator);
  }
}

}  // namespace
