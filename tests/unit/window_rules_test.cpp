// The rules both windows follow (platform/window_rules.h), each by a table.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "diedre/diedre.h"
#include "numeric/errors.h"
#include "platform/window_rules.h"

namespace {

// ASCII lower case: the windows hand their locale's casing in.
std::u16string AsciiLower(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
  }
  return out;
}

std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

TEST(WindowRules, TitleFromProgramPath) {
  const struct {
    const char16_t* path;
    const char16_t* title;
  } rows[] = {
      {u"/usr/bin/diedre", u"diedre"},
      {u"/usr/local/bin/Diedre", u"Diedre"},  // the first keeps its case
      {u"C:\\Program Files\\Diedre\\DIEDRE.EXE", u"Diedre"},
      {u"C:\\X\\MY.TOOL.EXE", u"My"},         // cut before the first dot
      {u"Z:\\a.b\\DIEDRE", u"Diedre"},        // a dot in a folder does not count
      {u"C:/x/Diedre.exe", u"Diedre"},        // '/' separates too
      {u"/home/u/dos\\ANGLE.EXE", u"Angle"},  // and so does '\'
      {u"DIEDRE", u"Diedre"},                 // no folder
      {u"X", u"X"},
      {u"/opt/.hidden", u""},
      {u"C:\\X\\", u""},
      {u"", u""},
      {u"C:\\X\\\U0001D400BC.exe", u"\U0001D400bc"},  // a surrogate pair is one character
      {u"C:\\X\\\xD835", u"\xD835"},                   // half a pair alone is one too
  };
  for (const auto& row : rows) {
    EXPECT_EQ(platform::TitleFromProgramPath(row.path, AsciiLower), row.title) << Narrow(row.path);
  }
  // The casing is the one handed over, applied to all but the first.
  const platform::LowerCase marked = [](std::u16string_view rest) { return u"<" + std::u16string(rest) + u">"; };
  EXPECT_EQ(platform::TitleFromProgramPath(u"/x/ABC.d", marked), u"A<BC>");
}

TEST(WindowRules, PlaceOnScreen) {
  const platform::ScreenRect screen{0, 0, 1280, 1024};
  const platform::ScreenRect small{0, 0, 800, 600};
  const platform::ScreenRect shifted{100, 40, 1280, 1024};  // task bars on the left and at the top
  const struct {
    const char* what;
    platform::ScreenRect designed;
    const platform::ScreenRect* available;
    platform::ScreenRect placed;
  } rows[] = {
      {"fits: as designed", {383, 264, 655, 487}, &screen, {383, 264, 655, 487}},
      {"ends on the edges exactly", {383, 264, 897, 760}, &screen, {383, 264, 897, 760}},
      {"1.5 times: moved left only", {383, 264, 983, 731}, &screen, {297, 264, 983, 731}},
      {"wider than the screen: cut, at its left edge", {383, 264, 1310, 974}, &screen, {0, 50, 1280, 974}},
      {"a small screen: up and left", {383, 264, 655, 487}, &small, {145, 113, 655, 487}},
      {"larger than the screen: cut to it", {383, 264, 1310, 1100}, &small, {0, 0, 800, 600}},
      {"never under the task bars", {10, 10, 655, 487}, &shifted, {100, 40, 655, 487}},
      {"past the shifted area's end", {900, 700, 655, 487}, &shifted, {725, 577, 655, 487}},
      {"higher than the shifted area", {10, 10, 655, 1100}, &shifted, {100, 40, 655, 1024}},
  };
  for (const auto& row : rows) {
    const platform::ScreenRect got = platform::PlaceOnScreen(row.designed, *row.available);
    EXPECT_EQ(got, row.placed) << row.what << ": got " << got.left << ", " << got.top << ", " << got.width << " x "
                               << got.height;
  }
}

TEST(WindowRules, ScrollToShow) {
  // A view 100 long.
  const struct {
    const char* what;
    int position, start, length;
    int shown;
  } rows[] = {
      {"inside: stays", 50, 60, 30, 50},
      {"on both edges: stays", 50, 50, 100, 50},
      {"before the view: its start at the view's", 50, 20, 10, 20},
      {"partly before", 50, 40, 30, 40},
      {"one before the view", 50, 49, 10, 49},
      {"one past the view", 50, 141, 10, 51},
      {"after the view: its end at the view's", 50, 170, 10, 80},
      {"partly after", 50, 140, 20, 60},
      {"longer than the view, below: from its start", 0, 150, 300, 150},
      {"longer than the view, above: from its start", 400, 150, 300, 150},
      {"longer than the view, around it: from its start", 200, 150, 300, 150},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(platform::ScrollToShow(row.position, row.start, row.length, 100), row.shown) << row.what;
  }
}

TEST(WindowRules, DecimalSeparatorIsReadAtStartAndOnEachAnnouncement) {
  char setting = ',';
  int reads = 0;
  platform::DecimalSeparatorInForce separator([&] {
    ++reads;
    return setting;
  });
  const struct {
    const char* what;
    char setting;
    bool announced;
    char in_force;
  } rows[] = {
      {"changed, not announced: stays", '.', false, ','},
      {"announced", '.', true, '.'},
      {"announced again, unchanged", '.', true, '.'},
      {"changed again, not announced", ';', false, '.'},
      {"announced", ';', true, ';'},
  };
  EXPECT_EQ(separator.Value(), ',') << "read at start";
  int announcements = 0;
  for (const auto& row : rows) {
    setting = row.setting;
    if (row.announced) {
      separator.SettingsChanged();
      ++announcements;
    }
    EXPECT_EQ(separator.Value(), row.in_force) << row.what;
  }
  EXPECT_EQ(reads, 1 + announcements) << "the settings are read only then";
}

// What each display was asked to show.
struct RecordingDisplay {
  std::vector<std::string> shown;
  bool fail_with_bad_alloc = false;
  bool fail_otherwise = false;
  void Fail() {
    if (fail_with_bad_alloc) throw std::bad_alloc();
    if (fail_otherwise) throw std::runtime_error("the display failed");
  }
  void ShowException(const numeric::EError& error) {
    Fail();
    shown.push_back("error: " + error.Message());
  }
  void ShowOutOfMemory() noexcept { shown.push_back("out of memory"); }
  void ShowUnexpectedError() {
    Fail();
    shown.push_back("unexpected");
  }
};

TEST(WindowRules, EachFailureShowsWithTheDisplayThatSuitsIt) {
  enum class Thrown { kConvertError, kOverflow, kLibraryConvert, kLibraryOverflow, kBadAlloc, kRuntime, kInt };
  enum class DisplayFails { kNo, kBadAlloc, kOtherwise };
  const struct {
    const char* what;
    Thrown thrown;
    DisplayFails display_fails;
    std::vector<std::string> shown;
  } rows[] = {
      {"the core's error", Thrown::kConvertError, DisplayFails::kNo, {"error: 'x' n'est pas une valeur flottante correcte"}},
      {"an overflow", Thrown::kOverflow, DisplayFails::kNo, {"error: Débordement flottant"}},
      {"the library's error", Thrown::kLibraryConvert, DisplayFails::kNo, {"error: 'y' n'est pas une valeur flottante correcte"}},
      {"the library's overflow", Thrown::kLibraryOverflow, DisplayFails::kNo, {"error: Débordement flottant"}},
      {"the library's error, memory running out", Thrown::kLibraryConvert, DisplayFails::kBadAlloc, {"out of memory"}},
      {"memory", Thrown::kBadAlloc, DisplayFails::kNo, {"out of memory"}},
      {"a standard exception", Thrown::kRuntime, DisplayFails::kNo, {"unexpected"}},
      {"not an exception class", Thrown::kInt, DisplayFails::kNo, {"unexpected"}},
      {"the error's display runs out of memory", Thrown::kConvertError, DisplayFails::kBadAlloc, {"out of memory"}},
      {"the plain message runs out of memory", Thrown::kRuntime, DisplayFails::kBadAlloc, {"out of memory"}},
      {"the error's display fails", Thrown::kConvertError, DisplayFails::kOtherwise, {}},
      {"the plain message fails", Thrown::kInt, DisplayFails::kOtherwise, {}},
      {"memory, whatever the other displays do", Thrown::kBadAlloc, DisplayFails::kOtherwise, {"out of memory"}},
  };
  for (const auto& row : rows) {
    RecordingDisplay display;
    display.fail_with_bad_alloc = row.display_fails == DisplayFails::kBadAlloc;
    display.fail_otherwise = row.display_fails == DisplayFails::kOtherwise;
    try {
      switch (row.thrown) {
        case Thrown::kConvertError:
          throw numeric::EConvertError("'x' n'est pas une valeur flottante correcte");
        case Thrown::kOverflow:
          throw numeric::EOverflow();
        case Thrown::kLibraryConvert:  // what a press of Calcul computes with
          (void)diedre::api::AngleText({"1", "y", "3", "4", "5", "6", "7", "8", "9", "0", "1", "2"}, '.');
          break;
        case Thrown::kLibraryOverflow:
          (void)diedre::api::AngleText({"1e20", "0", "0", "0", "0", "1e20", "0", "1e20", "0", "0", "0", "0"}, '.');
          break;
        case Thrown::kBadAlloc:
          throw std::bad_alloc();
        case Thrown::kRuntime:
          throw std::logic_error("internal");
        case Thrown::kInt:
          throw 42;
      }
    } catch (...) {
      platform::ShowCurrentFailure(display);
    }
    EXPECT_EQ(display.shown, row.shown) << row.what;
  }
}

}  // namespace
