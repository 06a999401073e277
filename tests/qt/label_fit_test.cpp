// The labels show their whole text, at the screen's scale (the runs at 96,
// 120, 144 and 192 pixels per inch) and in faces that stand in for the
// designed one: each keeps its place, height and left edge, widens to its
// text where that is wider than designed, and no box or button lies over
// its text.
#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include "fixture.h"
#include "form/win32_form_table.h"
#include "numeric/extended.h"
#include "platform/qt/application.h"

namespace {

namespace generated = platform::win32::generated;
using generated::kForm;
using platform::win32::ControlKind;

QString Wide(const wchar_t* text) { return QString::fromWCharArray(text); }

QRect Designed(const platform::win32::ControlDescription& c) {
  return QRect(c.bounds.left, c.bounds.top, c.bounds.width, c.bounds.height);
}

struct Ink {
  int right = -1;  // the rightmost column holding ink, in device pixels
  int pixels = 0;
};

// What differs from the background `fill`: the text's ink, antialiased
// edges included.
Ink InkOf(const QImage& image, const QColor& fill) {
  Ink ink;
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y) {
    for (int x = 0; x < rgb.width(); ++x) {
      if (rgb.pixelColor(x, y) != fill) {
        ++ink.pixels;
        ink.right = std::max(ink.right, x);
      }
    }
  }
  return ink;
}

}  // namespace

class LabelFitTest : public QObject {
  Q_OBJECT

 private slots:
  void wholeText_data();
  void wholeText();
};

void LabelFitTest::wholeText_data() {
  QTest::addColumn<QString>("face");
  QTest::addColumn<int>("pixels");  // the characters' height, 0 for the form's
  QTest::newRow("the form's face") << QString() << 0;
  // Wider faces a system may give for the designed one.
  QTest::newRow("DejaVu Sans") << QStringLiteral("DejaVu Sans") << 0;
  QTest::newRow("Nimbus Sans") << QStringLiteral("Nimbus Sans") << 0;
  QTest::newRow("Liberation Sans") << QStringLiteral("Liberation Sans") << 0;
  QTest::newRow("URW Gothic") << QStringLiteral("URW Gothic") << 0;
  // Wider still: "Angle diedre" needs more than the room before ed_Angl,
  // and its characters are drawn closer together.
  QTest::newRow("DejaVu Sans, 15 pixels") << QStringLiteral("DejaVu Sans") << 15;
}

void LabelFitTest::wholeText() {
  QFETCH(QString, face);
  QFETCH(int, pixels);
  guitest::FormFixture f;
  if (!face.isEmpty()) {
    QFont font = f.form().font();
    font.setFamilies({face});
    if (pixels > 0) font.setPixelSize(pixels);
    f.form().setFont(font);
    QCoreApplication::processEvents();
    // Its family as installed may carry the foundry: "Nimbus Sans [urw]".
    if (!QFontInfo(f.form().font()).family().startsWith(face)) QSKIP("the face is not installed");
  }
  const qreal ratio = f.form().devicePixelRatioF();
  for (std::size_t i = 0; i < kForm.controls.size(); ++i) {
    const auto& c = kForm.controls[i];
    if (c.kind != ControlKind::kLabel) continue;
    const QString name = Wide(c.name);
    auto* label = f.form().findChild<QLabel*>(name);
    QVERIFY2(label != nullptr, qPrintable(name));
    const QByteArray what = name.toUtf8() + " in " + QFontInfo(label->font()).family().toUtf8();
    const QRect designed = Designed(c);
    QCOMPARE(label->pos(), designed.topLeft());
    QCOMPARE(label->height(), designed.height());
    QVERIFY2(label->width() >= designed.width(), what);
    // Drawn closer together by a pixel at most, and only where needed.
    QVERIFY2(label->font().letterSpacing() >= -1, what);
    if (label->font().letterSpacing() < 0) {
      QVERIFY2(QFontMetrics(f.form().font()).horizontalAdvance(label->text()) > designed.width(), what);
    }
    const int advance = label->fontMetrics().horizontalAdvance(label->text());
    if (name == QLatin1String("Label5")) {
      qInfo("%s: designed %d, text %d, shown %d pixels wide, characters %g closer, at scale %g", what.constData(),
            designed.width(), advance, label->width(), -label->font().letterSpacing(), ratio);
    }

    // The label as drawn, against its text drawn alone from the same left
    // edge with nothing to cut it: the same ink, to the last column.
    const QColor fill = label->palette().color(QPalette::Window);
    const Ink shown = InkOf(label->grab().toImage(), fill);
    QImage alone((QSizeF(label->width() * 3, label->height()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    alone.setDevicePixelRatio(ratio);
    alone.fill(fill);
    QPainter painter(&alone);
    painter.setFont(label->font());
    painter.setPen(label->palette().color(QPalette::WindowText));
    painter.drawText(QRect(0, 0, label->width() * 3, label->height()), static_cast<int>(label->alignment()),
                     label->text());
    painter.end();
    const Ink whole = InkOf(alone, fill);
    QVERIFY2(whole.pixels > 0, what);
    QVERIFY2(shown.right == whole.right,
             what + QByteArray(": ink to column ") + QByteArray::number(shown.right) + ", the text's to " +
                 QByteArray::number(whole.right));
    QVERIFY2(shown.pixels == whole.pixels, what);

    // No box or button (above the labels) lies over the text.
    const QRect text(label->pos(), QSize(advance, label->height()));
    for (const auto& other : kForm.controls) {
      if (other.kind != ControlKind::kEdit && other.kind != ControlKind::kButton) continue;
      QVERIFY2(!Designed(other).intersects(text), what + " under " + Wide(other.name).toUtf8());
    }
  }
}

int main(int argc, char** argv) {
  numeric::LoadStartupSettings();
  platform::TApplication application(argv[0]);
  LabelFitTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "label_fit_test.moc"
