#include "app/qt/diedre.h"

#include <QByteArray>

#include <array>

#include "diedre/diedre.h"
#include "platform/qt/application.h"
#include "platform/qt/events.h"

diedre::TForm1* Form1 = nullptr;

// The form description's picture and the icon live in the resource file of a
// static library: registered here, outside any namespace, as Qt requires.
static void LoadFormResources() { Q_INIT_RESOURCE(diedre); }

namespace diedre {

TForm1::TForm1(QWidget* parent) : platform::TForm(parent) {
  LoadFormResources();
  setupUi(this);
  platform::ConnectClick(Calcul, this, &TForm1::CalculClick);
}

void TForm1::CalculClick() {
  const std::array<QByteArray, api::kCoordinates> utf8{
      ed_xa->text().toUtf8(), ed_ya->text().toUtf8(), ed_za->text().toUtf8(),
      ed_xb->text().toUtf8(), ed_yb->text().toUtf8(), ed_zb->text().toUtf8(),
      ed_xc->text().toUtf8(), ed_yc->text().toUtf8(), ed_zc->text().toUtf8(),
      ed_xs->text().toUtf8(), ed_ys->text().toUtf8(), ed_zs->text().toUtf8()};
  api::Texts texts;
  for (std::size_t i = 0; i < api::kCoordinates; ++i) {
    texts[i] = std::string_view(utf8[i].constData(), static_cast<std::size_t>(utf8[i].size()));
  }
  ed_Angl->SetText(QString::fromStdString(api::AngleText(texts, platform::DecimalSeparator())));
}

}  // namespace diedre
