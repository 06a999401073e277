// The window under abuse: a huge paste, and a long run of presses.
#include <QClipboard>
#include <QGuiApplication>

#include <array>
#include <string>

#include "fixture.h"
#include "numeric/extended.h"
#include "support/messages.h"
#include "window_test.h"

using guitest::FormFixture;
using guitest::kStartupAngle;

void HardeningTest::millionCharacters() {
  FormFixture f;
  auto* xa = f.control<QLineEdit>("ed_xa");
  constexpr int kLength = 1'000'000;
  // Pasted, as a user would put it there.
  QGuiApplication::clipboard()->setText(QString(kLength, u'7'));
  xa->setFocus(Qt::TabFocusReason);
  xa->selectAll();
  xa->paste();
  QCOMPARE(xa->text().size(), kLength);
  QTest::mouseClick(f.control<QWidget>("Calcul"), Qt::LeftButton);
  QCOMPARE(f.boxes().size(), std::size_t{1});
  QCOMPARE(f.boxes().front().text, QString::fromStdString(test_messages::Shown(test_messages::kFormatTooLong)));
  // Nothing of what the user pasted is lost.
  QCOMPARE(xa->text().size(), kLength);
  QVERIFY(xa->text() == QString(kLength, u'7'));
  QVERIFY(f.control<QLineEdit>("ed_Angl")->text().isEmpty());
  QVERIFY(numeric::AtStartupSettings());
}

namespace {

using Points = std::array<const char*, 12>;

// The boxes in the command's reading order.
constexpr std::array<const char*, 12> kBoxes = {"ed_xa", "ed_ya", "ed_za", "ed_xb", "ed_yb", "ed_zb",
                                                "ed_xc", "ed_yc", "ed_zc", "ed_xs", "ed_ys", "ed_zs"};

struct Press {
  Points points;
  std::string shown;  // the angle, or the error box's text
  bool fails;
};

// A good angle, and three errors from three places: the conversion, the
// six-byte store, and the extended unit itself (the invalid-operation flag
// of a cosine rounded beyond 1), each of which must leave the unit as at
// start-up.
const std::array<Press, 4> kPresses{{
    {{"20", "50", "100", "90", "100", "80", "50", "150", "110", "70", "30", "10"}, "126.788833558909", false},
    {{"", "50", "100", "90", "100", "80", "50", "150", "110", "70", "30", "10"},
     test_messages::Shown(test_messages::NotAFloat("")), true},
    {{"1e39", "50", "100", "90", "100", "80", "50", "150", "110", "70", "30", "abc"}, test_messages::Shown(test_messages::kOverflow), true},
    {{"-50", "22", "-31", "18", "-38", "-4", "-50", "22", "-31", "26", "-44", "-37"},
     test_messages::Shown(test_messages::kInvalidOp), true},
}};

}  // namespace

void HardeningTest::thousandPresses() {
  FormFixture f;
  auto* angle = f.control<QLineEdit>("ed_Angl");
  auto* calcul = f.control<QWidget>("Calcul");
  std::size_t errors = 0;
  QString last_angle;
  for (int i = 0; i < 1000; ++i) {
    // Errors and good angles alternate; the errors take turns.
    const Press& press = kPresses[i % 2 == 0 ? 0 : static_cast<std::size_t>(1 + (i / 2) % 3)];
    for (std::size_t b = 0; b < kBoxes.size(); ++b) {
      f.control<QLineEdit>(kBoxes[b])->setText(QString::fromUtf8(press.points[b]));
    }
    QTest::mouseClick(calcul, Qt::LeftButton);
    const QString label = QStringLiteral("press %1").arg(i);
    if (press.fails) {
      ++errors;
      QVERIFY2(f.boxes().size() == errors, qPrintable(label));
      QCOMPARE(f.boxes().back().text, QString::fromStdString(press.shown));
      QCOMPARE(angle->text(), last_angle);  // unchanged by the error
    } else {
      QCOMPARE(angle->text(), QString::fromStdString(press.shown));
      last_angle = angle->text();
    }
#if DIEDRE_EXTENDED_ENGINE_X87
    QVERIFY2(numeric::AtStartupSettings(),
             qPrintable(label + QStringLiteral(": control word 0x%1, status word 0x%2")
                                    .arg(numeric::x87::ControlWord(), 4, 16, QLatin1Char('0'))
                                    .arg(numeric::x87::StatusWord(), 4, 16, QLatin1Char('0'))));
#endif
  }
  QCOMPARE(errors, std::size_t{500});
  QCOMPARE(angle->text(), kStartupAngle);
#if DIEDRE_EXTENDED_ENGINE_X87
  QCOMPARE(numeric::x87::ControlWord(), numeric::x87::kStartupControlWord);
#endif
  // Still usable from the keyboard.
  QVERIFY(f.form().isEnabled());
  QCOMPARE(QApplication::focusWidget(), calcul);
  QTest::keyClick(calcul, Qt::Key_Right);
  auto* xa = f.control<QLineEdit>("ed_xa");
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(xa));
  QCOMPARE(xa->selectedText(), QStringLiteral("1e39"));  // the last press's text, whole
  QTest::keyClick(xa, Qt::Key_2);
  QCOMPARE(xa->text(), QStringLiteral("2"));
}
