/*
 * Ties a click on Calcul to the angle command: the boxes' texts go in, the angle's text comes back
 * into ed_Angl.
 */
#include "app/win32/diedre.h"

#include <array>
#include <string>

#include "diedre/diedre.h"

diedre::TForm1* Form1 = nullptr;

namespace diedre {

TForm1::TForm1(platform::win32::TApplication& application)
    : platform::win32::TForm(application, platform::win32::generated::kForm) {
  ConnectClick(controls::Calcul, this, &TForm1::CalculClick);
}

void TForm1::CalculClick() {
  // The position gives each text its meaning, so the order must stay: ed_xs, for example, is index
  // 9.
  const std::array<std::string, api::kCoordinates> utf8{
      TextUtf8(controls::ed_xa), TextUtf8(controls::ed_ya), TextUtf8(controls::ed_za),
      TextUtf8(controls::ed_xb), TextUtf8(controls::ed_yb), TextUtf8(controls::ed_zb),
      TextUtf8(controls::ed_xc), TextUtf8(controls::ed_yc), TextUtf8(controls::ed_zc),
      TextUtf8(controls::ed_xs), TextUtf8(controls::ed_ys), TextUtf8(controls::ed_zs)};
  api::Texts texts;
  for (std::size_t i = 0; i < api::kCoordinates; ++i) texts[i] = utf8[i];
  // When AngleText throws, SetTextUtf8 is not reached and ed_Angl keeps its previous text.
  SetTextUtf8(controls::ed_Angl, api::AngleText(texts, platform::win32::DecimalSeparator()));
}

}  // namespace diedre
