// A bare Qt 6 window holding the same controls as the program's window, at
// the same places, with plain Qt classes and nothing of the program: the
// yardstick for the program's start-up cost.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include <array>

int main(int argc, char** argv) {
  // Qt needs the application object before any widget. Declared first, it is also destroyed last,
  // after the window.
  QApplication application(argc, argv);
  QScrollArea window;
  window.setWindowTitle(QStringLiteral("Fenêtre nue"));
  window.setWidgetResizable(true);
  // With no frame the canvas starts at the window's own corner, so canvas and window coordinates
  // agree and the picture at (39, 30) covers the pixel (41, 32) that the probe reads.
  window.setFrameShape(QFrame::NoFrame);
  auto* canvas = new QWidget;
  // The extent of the controls: the button ends at 551 + 90 = 641 and the lowest box at 354 + 24 =
  // 378. The scroll area may stretch the canvas but not shrink it below this.
  canvas->setMinimumSize(641, 378);
  window.setWidget(canvas);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(14);
  // Set on the window, the font is inherited by the canvas and the controls created on it below.
  window.setFont(font);

  auto* image = new QLabel(canvas);
  image->setGeometry(39, 30, 402, 307);
  image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  image->setPixmap(QPixmap(QStringLiteral(":/diedre.png")));
  struct Place {
    int x, y, w, h;
    const char* text;
  };
  const std::array<Place, 5> labels{{{295, 49, 8, 16, "a"},
                                     {335, 118, 8, 16, "b"},
                                     {492, 128, 7, 16, "c"},
                                     {148, 305, 9, 16, "S"},
                                     {364, 226, 77, 16, "Angle diedre"}}};
  for (const Place& p : labels) {
    auto* label = new QLabel(QString::fromUtf8(p.text), canvas);
    label->setGeometry(p.x, p.y, p.w, p.h);
    // Without its own background a label lying over the picture would let it show through behind
    // the letter.
    label->setAutoFillBackground(true);
  }
  // Neighbouring boxes overlap by a few pixels (30 + 24 = 54, the next starts at 49), and a later
  // sibling is drawn on top, so the order here decides which border shows. It also sets the tab
  // order.
  const std::array<Place, 13> edits{{{315, 30, 51, 24, "20"},  {315, 49, 51, 24, "50"},
                                     {315, 69, 51, 24, "100"}, {354, 148, 51, 24, "80"},
                                     {354, 128, 51, 24, "100"}, {354, 108, 51, 24, "90"},
                                     {502, 148, 51, 24, "110"}, {502, 128, 51, 24, "150"},
                                     {502, 108, 51, 24, "50"},  {167, 354, 51, 24, "10"},
                                     {167, 335, 51, 24, "30"},  {167, 315, 51, 24, "70"},
                                     {453, 226, 70, 24, ""}}};
  for (const Place& p : edits) {
    auto* edit = new QLineEdit(QString::fromUtf8(p.text), canvas);
    edit->setGeometry(p.x, p.y, p.w, p.h);
  }
  auto* button = new QPushButton(QStringLiteral("Calcul"), canvas);
  button->setGeometry(551, 325, 90, 50);
  window.resize(655, 487);
  window.move(383, 264);
  window.show();
  return application.exec();
}
