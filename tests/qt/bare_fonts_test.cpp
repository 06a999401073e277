// The window on a system with no faces but those the package brings: after a
// press of Calcul the result box shows as many of the angle's leading
// characters as the designed look shows. The test is run with a fontconfig
// setting that hides every other face (bare_fonts.sh), and the characters
// it expects come from the environment:
//   DIEDRE_SHOWN_RESULT   the characters that must show, and no more
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "fixture.h"
#include "numeric/extended.h"
#include "platform/qt/application.h"

namespace {

QImage Drawn(QLineEdit& box) {
  box.setCursorPosition(0);
  box.repaint();
  return box.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The first column from the left where two drawings differ, or their width.
int FirstDifferentColumn(const QImage& a, const QImage& b) {
  for (int x = 0; x < a.width(); ++x) {
    for (int y = 0; y < a.height(); ++y) {
      if (a.pixel(x, y) != b.pixel(x, y)) return x;
    }
  }
  return a.width();
}

// The last column where two drawings differ, or -1.
int LastDifferentColumn(const QImage& a, const QImage& b) {
  for (int x = a.width() - 1; x >= 0; --x) {
    for (int y = 0; y < a.height(); ++y) {
      if (a.pixel(x, y) != b.pixel(x, y)) return x;
    }
  }
  return -1;
}

// How many leading characters of the box's text it shows, as the user sees
// them: each at least half drawn, as the last one that the box cuts at its
// edge may be. The box is drawn as it is, then made wide enough for the
// whole text: the first column where the two drawings differ is where the
// box stops showing text (its clip, then its frame). In the wide box each
// leading part of the text is drawn alone, and its last column of ink,
// against the empty box, is where that part ends: a character's columns run
// from the end of the part before it to the end of its own.
int ShownCharacters(QLineEdit& box) {
  const QString text = box.text();
  const int width = box.width();
  const QImage shown = Drawn(box);
  box.resize(width + 20 * QFontMetrics(box.font()).horizontalAdvance(text), box.height());
  const int stop = FirstDifferentColumn(shown, Drawn(box).copy(0, 0, shown.width(), shown.height()));
  box.setText(QString());
  const QImage empty = Drawn(box);
  int count = 0;
  for (int start = 0; count < text.size(); ++count) {
    box.setText(text.left(count + 1));
    const int end = LastDifferentColumn(Drawn(box), empty) + 1;
    if (2 * (stop - start) < end - start) break;
    start = end;
  }
  box.resize(width, box.height());
  box.setText(text);
  box.setCursorPosition(0);
  return count;
}

}  // namespace

class BareFontsTest : public QObject {
  Q_OBJECT

 private slots:
  void resultShowsItsDesignedCharacters();
};

void BareFontsTest::resultShowsItsDesignedCharacters() {
  const QString expected = qEnvironmentVariable("DIEDRE_SHOWN_RESULT");
  QVERIFY2(!expected.isEmpty(), "DIEDRE_SHOWN_RESULT is not set");
  guitest::FormFixture f;
  auto* angle = f.control<QLineEdit>("ed_Angl");
  QVERIFY(angle != nullptr);
  QTest::mouseClick(f.control<QPushButton>("Calcul"), Qt::LeftButton);
  QCOMPARE(angle->text(), guitest::kStartupAngle);
  const QString shown = angle->text().left(ShownCharacters(*angle));
  qInfo("face %s, %d pixels: the box shows \"%s\"", qPrintable(QFontInfo(angle->font()).family()),
        QFontInfo(angle->font()).pixelSize(), qPrintable(shown));
  QCOMPARE(shown, expected);
}

int main(int argc, char** argv) {
  numeric::LoadStartupSettings();
  platform::TApplication application(argv[0]);
  BareFontsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "bare_fonts_test.moc"
