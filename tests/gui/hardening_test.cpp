// The window under abuse: a huge paste, and a long run of presses.
#include <QClipboard>
#include <QGuiApplication>

#include "fixture.h"
#include "numeric/fpu.h"
#include "window_test.h"

using guitest::FormFixture;
using guitest::kStartupAngle;

void HardeningTest::millionCharacters() {
  FormFixture f;
  auto* xa = f.control<QLineEdit>("ed_xa");
  constexpr int kLength = 1'000'000;
  // Pasted, as a user would put it there.
  QGuiApplication::clipboard()->setText(QString(kLength, u'7'));
  // Selecting everything makes the paste replace the start-up text, so the exact length check
  // below holds.
  xa->setFocus(Qt::TabFocusReason);
  xa->selectAll();
  xa->paste();
  QCOMPARE(xa->text().size(), kLength);
  QTest::mouseClick(f.control<QWidget>("Calcul"), Qt::LeftButton);
  QCOMPARE(f.boxes().size(), std::size_t{1});
  // The digits, accumulated as a whole number, leave the extended range, and the text is too long
  // to quote, so the fixed message appears.
  QCOMPARE(f.boxes().front().text, QStringLiteral("Résultat de Format supérieur à 4096 caractères."));
  // Nothing of what the user pasted is lost.
  QCOMPARE(xa->text().size(), kLength);
  // A plain comparison keeps a failure from printing two million-character texts.
  QVERIFY(xa->text() == QString(kLength, u'7'));
  QVERIFY(f.control<QLineEdit>("ed_Angl")->text().isEmpty());
  QVERIFY(numeric::fpu::AtStartupSettings());
}

void HardeningTest::thousandPresses() {
  FormFixture f;
  auto* xa = f.control<QLineEdit>("ed_xa");
  auto* angle = f.control<QLineEdit>("ed_Angl");
  auto* calcul = f.control<QWidget>("Calcul");
  for (int i = 0; i < 1000; ++i) {
    const bool fails = i % 2 == 0;
    xa->setText(fails ? QStringLiteral("1e39") : QStringLiteral("20"));
    QTest::mouseClick(calcul, Qt::LeftButton);
    // Even presses fail and add one box, odd ones add none: i = 0 and 1 give 1, i = 2 gives 2, i =
    // 999 gives 500.
    QCOMPARE(f.boxes().size(), static_cast<std::size_t>(i / 2 + 1));
    if (!fails) QCOMPARE(angle->text(), kStartupAngle);
    QVERIFY2(numeric::fpu::AtStartupSettings(), qPrintable(QString::number(i)));
  }
  // The last press succeeded, so this box dates from i = 998.
  QCOMPARE(f.boxes().back().text, QStringLiteral("Débordement flottant."));
  QCOMPARE(angle->text(), kStartupAngle);
  QCOMPARE(numeric::fpu::ControlWord(), numeric::fpu::kStartupControlWord);
  // Still usable from the keyboard.
  QVERIFY(f.form().isEnabled());
  QCOMPARE(QApplication::focusWidget(), calcul);
  // The arrow moves focus from the button to ed_xa, whose text, left by press 999, arrives
  // selected.
  QTest::keyClick(calcul, Qt::Key_Right);
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(xa));
  QCOMPARE(xa->selectedText(), QStringLiteral("20"));
}
