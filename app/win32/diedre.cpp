#include "app/win32/diedre.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <string>

#include "diedre/diedre.h"

diedre::TForm1* Form1 = nullptr;

namespace diedre {

TForm1::TForm1(platform::win32::TApplication& application)
    : platform::win32::TForm(application, platform::win32::generated::kForm) {
  ConnectClick(controls::Calcul, this, &TForm1::CalculClick);
}

namespace {

// The coordinates' boxes as places in the form description, in the order the
// command reads them; each is there, or the build fails.
constexpr std::array<std::size_t, api::kCoordinates> kBoxes = [] {
  std::array<std::size_t, api::kCoordinates> at{};
  for (std::size_t i = 0; i < api::kCoordinates; ++i) {
    at[i] = platform::win32::ControlIndex(platform::win32::generated::kControls, api::kCoordinateBoxes[i]);
  }
  return at;
}();
static_assert([] {
  for (const std::size_t at : kBoxes) {
    if (at >= std::size(platform::win32::generated::kControls)) return false;
  }
  return true;
}(), "a coordinate's box is missing from the form description");

}  // namespace

void TForm1::CalculClick() {
  std::array<std::string, api::kCoordinates> utf8;
  for (std::size_t i = 0; i < api::kCoordinates; ++i) utf8[i] = TextUtf8(kBoxes[i]);
  api::Texts texts;
  for (std::size_t i = 0; i < api::kCoordinates; ++i) texts[i] = utf8[i];
  SetTextUtf8(controls::ed_Angl, api::AngleText(texts, platform::win32::DecimalSeparator()));
}

}  // namespace diedre
