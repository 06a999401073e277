// The main window as a user meets it: what it shows at start, where the focus
// goes, what the keys do, the command behind the button and how its errors
// are shown.
#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>
#include <QtMath>

#include <array>
#include <clocale>
#include <cstdint>
#include <cstdlib>

#include "fixture.h"
#include "form/win32_form_table.h"
#include "numeric/errors.h"
#include "numeric/extended.h"
#include "window_test.h"

using guitest::FormFixture;
using guitest::kStartupAngle;

namespace {

// The form description as the build's reader gives it: the form table (plain
// C++, the one the Windows window is built from), itself held against the
// designed form in tests/form.
namespace generated = platform::win32::generated;
using generated::kForm;

QString Wide(const wchar_t* text) { return QString::fromWCharArray(text); }

// A control's designed rectangle.
QRect Designed(std::size_t index) {
  const platform::win32::Bounds& b = kForm.controls[index].bounds;
  return QRect(b.left, b.top, b.width, b.height);
}

// The controls' names in tab order.
QStringList TabOrder() {
  QStringList order;
  for (std::size_t tab = 0; tab < kForm.tab_stops; ++tab) {
    for (const auto& control : kForm.controls) {
      if (control.tab_order == static_cast<int>(tab)) order << Wide(control.name);
    }
  }
  return order;
}
const QStringList kTabOrder = TabOrder();

QString FocusName() {
  QWidget* w = QApplication::focusWidget();
  return w == nullptr ? QStringLiteral("(none)") : w->objectName();
}

// The window's outer rectangle (frame included) and its client size on the
// test screen, 1280 x 1024 pixels with a frame of 2 pixels (screen.json), at
// each scale the tests run at. Where the designed place (383, 264) keeps the
// 655 x 487 window on the screen it stays; where it does not, the window is
// moved, and cut to the screen's width, into the screen.
struct Placement {
  QRect outer;
  QSize client;
};
Placement ExpectedPlacement(qreal scale) {
  if (qFuzzyCompare(scale, 1.5)) {
    // The screen is 853 x 683: the window's right and bottom edges lie on the screen's.
    return {QRect(198, 196, 655, 487), QSize(653, 485)};
  }
  if (qFuzzyCompare(scale, 2.0)) {
    // The screen is 640 x 512, narrower than the window.
    return {QRect(0, 25, 640, 487), QSize(638, 485)};
  }
  return {QRect(kForm.left, kForm.top, kForm.width, kForm.height), QSize(kForm.width - 4, kForm.height - 4)};
}

// The button as it draws itself, and as the style draws a push button of the
// same size, text and state, once as the default button and once not, over
// the form's colour.
QImage Drawn(QPushButton* button) {
  return button->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
QImage StyleDrawn(QPushButton* button, bool as_default) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.state |= QStyle::State_Raised;
  option.text = button->text();
  option.features = as_default ? QStyleOptionButton::DefaultButton : QStyleOptionButton::None;
  const qreal ratio = button->devicePixelRatioF();
  QImage image((QSizeF(button->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  // On the form's colour, which shows at the button's rounded corners.
  image.fill(button->palette().color(QPalette::Window));
  QPainter painter(&image);
  painter.setFont(button->font());
  button->style()->drawControl(QStyle::CE_PushButton, &option, &painter, button);
  painter.end();
  return image;
}

}  // namespace

void WindowTest::controls_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("rect");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("accessible");
  for (std::size_t i = 0; i < kForm.controls.size(); ++i) {
    const auto& c = kForm.controls[i];
    QTest::newRow(qPrintable(Wide(c.name))) << Wide(c.name) << Designed(i) << Wide(c.text)
                                            << Wide(generated::kAccessibleNames[i]);
  }
}

void WindowTest::controls() {
  QFETCH(QString, name);
  QFETCH(QRect, rect);
  QFETCH(QString, text);
  QFETCH(QString, accessible);
  FormFixture f;
  QWidget* w = f.form().findChild<QWidget*>(name);
  QVERIFY2(w != nullptr, qPrintable(name));
  if (auto* label = qobject_cast<QLabel*>(w); label != nullptr && !label->text().isEmpty()) {
    // A label keeps its place, height and left edge, and its designed width
    // wherever its text fits in it; it widens to its text only where that is
    // wider in the font in use (label_fit_test.cpp).
    QCOMPARE(w->pos(), rect.topLeft());
    QCOMPARE(w->height(), rect.height());
    const int advance = label->fontMetrics().horizontalAdvance(label->text());
    if (advance <= rect.width()) {
      QCOMPARE(w->width(), rect.width());
    } else {
      QVERIFY2(w->width() >= advance, qPrintable(QStringLiteral("%1 < %2").arg(w->width()).arg(advance)));
    }
  } else {
    QCOMPARE(w->geometry(), rect);
  }
  QString shown;
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    shown = edit->text();
    QVERIFY(!edit->isReadOnly());
    QCOMPARE(edit->maxLength(), std::numeric_limits<int>::max());
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    shown = label->text();
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    shown = button->text();
  }
  QCOMPARE(shown, text);
  if (!accessible.isEmpty()) QCOMPARE(w->accessibleName(), accessible);
  // Every control uses the form's font.
  QCOMPARE(w->font().pixelSize(), -kForm.font_height);
}

void WindowTest::windowAtStart() {
  FormFixture f;
  diedre::TForm1& form = f.form();
  QCOMPARE(form.objectName(), Wide(kForm.name));
  QCOMPARE(form.windowTitle(), Wide(kForm.caption));
  // 655 x 487 with the frame, at the designed place where it fits.
  const Placement expected = ExpectedPlacement(form.devicePixelRatioF());
  QCOMPARE(form.frameGeometry(), expected.outer);
  QCOMPARE(form.size(), expected.client);
  QCOMPARE(form.font().families().value(0), Wide(kForm.font_face));
  QCOMPARE(form.font().pixelSize(), -kForm.font_height);
  // The icon "MAINICON", on the application and so on its window.
  QVERIFY(!QApplication::windowIcon().isNull());
  QVERIFY(!QApplication::windowIcon().pixmap(32, 32).isNull());
  QVERIFY(!form.windowIcon().isNull());
  // The labels fill their rectangles: a, b, c, S in the form's colour,
  // "Angle diedre" in pure yellow.
  const QColor face = form.palette().color(QPalette::Window);
  for (const char* name : {"Label1", "Label2", "Label3", "Label4"}) {
    auto* label = f.control<QLabel>(name);
    QVERIFY2(label->autoFillBackground(), name);
    QCOMPARE(label->palette().color(QPalette::Window), face);
  }
  auto* angle_label = f.control<QLabel>("Label5");
  QVERIFY(angle_label->autoFillBackground());
  QCOMPARE(angle_label->palette().color(QPalette::Window), QColor(255, 255, 0));
  // The picture, at its own size at the top-left of Image1.
  auto* image = f.control<QLabel>("Image1");
  QCOMPARE(image->pixmap().size(), QSize(400, 300));
  QVERIFY(!image->hasScaledContents());
  QCOMPARE(image->alignment() & (Qt::AlignLeft | Qt::AlignTop), Qt::AlignLeft | Qt::AlignTop);
  const QImage shot = form.grab().toImage();
  // The colour at a point of the form, in the form's own (unscaled) pixels.
  const auto at = [&shot](int x, int y) {
    const qreal ratio = shot.devicePixelRatio();
    return shot.pixelColor(qFloor((x + 0.5) * ratio), qFloor((y + 0.5) * ratio));
  };
  QCOMPARE(at(39 + 401, 30 + 306), face);  // the strips right of and below the picture
  QCOMPARE(at(39 + 400, 30 + 150), face);
  QCOMPARE(at(39 + 200, 30 + 300), face);
  QCOMPARE(at(39 + 2, 30 + 2), QColor(255, 255, 128));  // the picture's background
  // Over the picture, "a" shows as a patch of the form's colour.
  QCOMPARE(at(295, 49 + 15), face);
  QCOMPARE(at(364 + 76, 226 + 1), QColor(255, 255, 0));
  // Neither default nor cancel button.
  auto* calcul = f.control<QPushButton>("Calcul");
  QVERIFY(!calcul->autoDefault());
  QVERIFY(!calcul->isDefault());
  QVERIFY(f.control<QLineEdit>("ed_Angl")->text().isEmpty());
}

void WindowTest::windowManagerAnswerCorrected() {
  // Just after the window is framed, a window manager that puts it
  // elsewhere than asked (openbox does, under load, with a request it had
  // while mapping the window) is asked once more.
  FormFixture f;
  diedre::TForm1& form = f.form();
  const Placement expected = ExpectedPlacement(form.devicePixelRatioF());
  QCOMPARE(form.frameGeometry(), expected.outer);
  // The answer reaches the window later than the request: its arrival and
  // the correction are both seen as changes of the window's place.
  QSignalSpy moved(form.windowHandle(), &QWindow::xChanged);
  form.windowHandle()->setPosition(expected.outer.topLeft() + QPoint(30, 40));
  QTRY_VERIFY(moved.size() >= 2);
  QTRY_COMPARE(form.frameGeometry(), expected.outer);
  QCOMPARE(form.size(), expected.client);
}

void WindowTest::windowTheUsersAfterFollowUp() {
  // Once the short follow-up after framing is over, a move is the user's and
  // stays, even when nothing at all happened to the window in between (here
  // not even the caret's blinking, which would repaint it).
  const int flash = QApplication::cursorFlashTime();
  QApplication::setCursorFlashTime(0);
  FormFixture f;
  QApplication::setCursorFlashTime(flash);
  QWindow* window = f.form().windowHandle();
  const Placement expected = ExpectedPlacement(f.form().devicePixelRatioF());
  QCOMPARE(f.form().frameGeometry(), expected.outer);
  // The follow-up is over by itself, a few seconds after framing.
  QVERIFY(f.form().FollowsWindowManager());
  QTRY_VERIFY_WITH_TIMEOUT(!f.form().FollowsWindowManager(), 15000);
  QSignalSpy moved(window, &QWindow::xChanged);
  const QPoint users = window->position() + QPoint(30, 40);
  window->setPosition(users);
  QTRY_VERIFY(!moved.empty());  // the move has reached the window
  // A correction is asked for while the move is handed to the window, queued
  // behind it: once the events posted by then have run, it would have been
  // asked, and the platform takes the window's new place at once.
  QCoreApplication::sendPostedEvents();
  QCOMPARE(window->position(), users);
  QCOMPARE(moved.size(), 1);
  QVERIFY(f.form().frameGeometry() != expected.outer);
  QCOMPARE(f.form().size(), expected.client);
}

void WindowTest::focusAtStart() {
  FormFixture f;
  QCOMPARE(FocusName(), kTabOrder.front());
  QCOMPARE(FocusName(), QStringLiteral("ed_xa"));
  auto* xa = f.control<QLineEdit>("ed_xa");
  QCOMPARE(xa->selectedText(), QStringLiteral("20"));
  // When the window is not active the box keeps its selection but draws it
  // in its own colours, so none shows.
  QCOMPARE(xa->palette().color(QPalette::Inactive, QPalette::Highlight),
           xa->palette().color(QPalette::Inactive, QPalette::Base));
  QCOMPARE(xa->palette().color(QPalette::Inactive, QPalette::HighlightedText),
           xa->palette().color(QPalette::Inactive, QPalette::Text));
  QVERIFY(xa->palette().color(QPalette::Active, QPalette::Highlight) !=
          xa->palette().color(QPalette::Active, QPalette::Base));
  for (const QString& name : kTabOrder) {
    if (auto* edit = f.form().findChild<QLineEdit*>(name); edit != nullptr && edit->objectName() != "ed_xa") {
      QVERIFY2(!edit->hasSelectedText(), qPrintable(name));
    }
  }
}

void WindowTest::tabCycle_data() {
  QTest::addColumn<bool>("forward");
  QTest::newRow("Tab") << true;
  QTest::newRow("Shift+Tab") << false;
}

void WindowTest::tabCycle() {
  QFETCH(bool, forward);
  FormFixture f;
  const int n = static_cast<int>(kTabOrder.size());
  int at = 0;
  QLineEdit* previous = f.control<QLineEdit>("ed_xa");
  // Once round and one step further, across the wrap at the end (or start).
  for (int step = 0; step <= n; ++step) {
    f.key(Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
    at = (at + (forward ? 1 : n - 1)) % n;
    QCOMPARE(FocusName(), kTabOrder.at(at));
    if (auto* edit = qobject_cast<QLineEdit*>(f.focus())) {
      QCOMPARE(edit->selectedText(), edit->text());
    }
    // The box that was left shows no selection.
    if (previous != nullptr) QVERIFY2(!previous->hasSelectedText(), qPrintable(previous->objectName()));
    previous = qobject_cast<QLineEdit*>(f.focus());
  }
}

void WindowTest::mouseSelectsNothing() {
  FormFixture f;
  auto* yb = f.control<QLineEdit>("ed_yb");
  QTest::mouseClick(yb, Qt::LeftButton, Qt::NoModifier, QPoint(5, 12));
  QCOMPARE(f.focus(), static_cast<QWidget*>(yb));
  QVERIFY(!yb->hasSelectedText());
  QVERIFY(!f.control<QLineEdit>("ed_xa")->hasSelectedText());
  // From the keyboard again, the whole text.
  f.key(Qt::Key_Tab);
  QCOMPARE(FocusName(), QStringLiteral("ed_xb"));
  QCOMPARE(f.control<QLineEdit>("ed_xb")->selectedText(), QStringLiteral("90"));
  f.key(Qt::Key_Tab, Qt::ShiftModifier);
  QCOMPARE(yb->selectedText(), QStringLiteral("100"));
}

void WindowTest::keys_data() {
  QTest::addColumn<QString>("focus");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<bool>("runs");
  const int none = Qt::NoModifier;
  QTest::newRow("box Enter") << "ed_xa" << int(Qt::Key_Return) << none << false;
  QTest::newRow("box keypad Enter") << "ed_zs" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false;
  QTest::newRow("result box Enter") << "ed_Angl" << int(Qt::Key_Return) << none << false;
  QTest::newRow("box Escape") << "ed_yc" << int(Qt::Key_Escape) << none << false;
  QTest::newRow("button Enter") << "Calcul" << int(Qt::Key_Return) << none << true;
  QTest::newRow("button keypad Enter") << "Calcul" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
  QTest::newRow("button Space") << "Calcul" << int(Qt::Key_Space) << none << true;
  QTest::newRow("button Shift+Enter") << "Calcul" << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false;
  QTest::newRow("button Ctrl+Enter") << "Calcul" << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
  QTest::newRow("button Alt+Enter") << "Calcul" << int(Qt::Key_Return) << int(Qt::AltModifier) << false;
  QTest::newRow("button Escape") << "Calcul" << int(Qt::Key_Escape) << none << false;
}

void WindowTest::keys() {
  QFETCH(QString, focus);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(bool, runs);
  FormFixture f;
  auto* angle = f.control<QLineEdit>("ed_Angl");
  angle->setText(QStringLiteral("avant"));
  QWidget* target = f.form().findChild<QWidget*>(focus);
  target->setFocus(Qt::TabFocusReason);
  QCOMPARE(FocusName(), focus);
  const QString before = qobject_cast<QLineEdit*>(target) ? qobject_cast<QLineEdit*>(target)->text() : QString();
  f.key(static_cast<Qt::Key>(key), static_cast<Qt::KeyboardModifiers>(modifiers));
  QCOMPARE(angle->text(), runs ? kStartupAngle : QStringLiteral("avant"));
  QVERIFY(f.boxes().empty());
  if (auto* edit = qobject_cast<QLineEdit*>(target)) QCOMPARE(edit->text(), before);
  QCOMPARE(FocusName(), focus);
}

void WindowTest::buttonDrawnAsDefaultWithFocus() {
  FormFixture f;
  auto* calcul = f.control<QPushButton>("Calcul");
  // Without the focus it looks like any push button.
  QCOMPARE(Drawn(calcul), StyleDrawn(calcul, false));
  calcul->setFocus(Qt::TabFocusReason);
  QCOMPARE(FocusName(), QStringLiteral("Calcul"));
  // With it, like the default button, which the style draws differently.
  QVERIFY(StyleDrawn(calcul, true) != StyleDrawn(calcul, false));
  QCOMPARE(Drawn(calcul), StyleDrawn(calcul, true));
  f.key(Qt::Key_Tab);
  QCOMPARE(Drawn(calcul), StyleDrawn(calcul, false));
}

void WindowTest::arrowsOnButton_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("expected");
  QTest::newRow("Right") << int(Qt::Key_Right) << "ed_xa";
  QTest::newRow("Down") << int(Qt::Key_Down) << "ed_xa";
  QTest::newRow("Left") << int(Qt::Key_Left) << "ed_Angl";
  QTest::newRow("Up") << int(Qt::Key_Up) << "ed_Angl";
}

void WindowTest::arrowsOnButton() {
  QFETCH(int, key);
  QFETCH(QString, expected);
  FormFixture f;
  f.control<QWidget>("Calcul")->setFocus(Qt::TabFocusReason);
  f.key(static_cast<Qt::Key>(key));
  QCOMPARE(FocusName(), expected);
  QVERIFY(f.boxes().empty());
  QVERIFY(f.control<QLineEdit>("ed_Angl")->text().isEmpty());
}

void WindowTest::arrowsInBoxMoveCaret_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("caret");
  QTest::addColumn<QString>("selected");
  const int none = Qt::NoModifier;
  const int shift = Qt::ShiftModifier;
  // ed_za holds "100".
  QTest::newRow("Right") << int(Qt::Key_Right) << none << 1 << 2 << "";
  QTest::newRow("Left") << int(Qt::Key_Left) << none << 1 << 0 << "";
  QTest::newRow("Down as Right") << int(Qt::Key_Down) << none << 1 << 2 << "";
  QTest::newRow("Up as Left") << int(Qt::Key_Up) << none << 1 << 0 << "";
  QTest::newRow("Up at the start") << int(Qt::Key_Up) << none << 0 << 0 << "";
  QTest::newRow("Down at the end") << int(Qt::Key_Down) << none << 3 << 3 << "";
  QTest::newRow("Shift+Down selects") << int(Qt::Key_Down) << shift << 0 << 1 << "1";
  QTest::newRow("Shift+Up selects") << int(Qt::Key_Up) << shift << 3 << 2 << "0";
}

void WindowTest::arrowsInBoxMoveCaret() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(int, from);
  QFETCH(int, caret);
  QFETCH(QString, selected);
  FormFixture f;
  auto* za = f.control<QLineEdit>("ed_za");
  za->setFocus(Qt::MouseFocusReason);
  za->setCursorPosition(from);
  const int scrolled = f.form().verticalScrollBar()->value();
  f.key(static_cast<Qt::Key>(key), static_cast<Qt::KeyboardModifiers>(modifiers));
  QCOMPARE(FocusName(), QStringLiteral("ed_za"));
  QCOMPARE(za->cursorPosition(), caret);
  QCOMPARE(za->selectedText(), selected);
  QCOMPARE(za->text(), QStringLiteral("100"));
  QCOMPARE(f.form().verticalScrollBar()->value(), scrolled);
}

void WindowTest::pressAtStart() {
  FormFixture f;
  QTest::mouseClick(f.control<QWidget>("Calcul"), Qt::LeftButton);
  QCOMPARE(f.control<QLineEdit>("ed_Angl")->text(), kStartupAngle);
  // The result shows from its first digit.
  QCOMPARE(f.control<QLineEdit>("ed_Angl")->cursorPosition(), 0);
  QVERIFY(f.boxes().empty());
  QCOMPARE(FocusName(), QStringLiteral("Calcul"));
}

void WindowTest::emptyBox() {
  FormFixture f;
  auto* angle = f.control<QLineEdit>("ed_Angl");
  angle->setText(QStringLiteral("texte de l'utilisateur"));
  f.control<QLineEdit>("ed_xa")->clear();
  QTest::mouseClick(f.control<QWidget>("Calcul"), Qt::LeftButton);
  QCOMPARE(f.boxes().size(), std::size_t{1});
  const platform::ErrorBox& box = f.boxes().front();
  QCOMPARE(box.text, QStringLiteral("'' n'est pas une valeur flottante correcte."));
  QCOMPARE(box.title, platform::Application()->Title());
  QCOMPARE(box.icon, QMessageBox::Critical);
  QCOMPARE(angle->text(), QStringLiteral("texte de l'utilisateur"));
  QVERIFY(f.control<QLineEdit>("ed_xa")->text().isEmpty());
}

void WindowTest::errorMessages_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("shown");
  QTest::newRow("rejected text, spaces kept") << "ed_ys" << " 1 2 " << "' 1 2 ' n'est pas une valeur flottante correcte.";
  QTest::newRow("markup shown as typed") << "ed_zc" << "<b>x</b>" << "'<b>x</b>' n'est pas une valeur flottante correcte.";
  QTest::newRow("overflow") << "ed_xa" << "1e39" << "Débordement flottant.";
  QTest::newRow("non-ASCII text") << "ed_xb" << "dix-neuf ½" << "'dix-neuf ½' n'est pas une valeur flottante correcte.";
}

void WindowTest::errorMessages() {
  QFETCH(QString, box);
  QFETCH(QString, text);
  QFETCH(QString, shown);
  FormFixture f;
  f.form().findChild<QLineEdit*>(box)->setText(text);
  QTest::mouseClick(f.control<QWidget>("Calcul"), Qt::LeftButton);
  QCOMPARE(f.boxes().size(), std::size_t{1});
  QCOMPARE(f.boxes().front().text, shown);
  QVERIFY(f.control<QLineEdit>("ed_Angl")->text().isEmpty());
  QCOMPARE(f.form().findChild<QLineEdit*>(box)->text(), text);
}

void WindowTest::errorBox() {
  FormFixture f;
  platform::Application()->SetErrorDisplay({});  // the real message box
  f.control<QLineEdit>("ed_xa")->clear();
  auto* calcul = f.control<QWidget>("Calcul");
  calcul->setFocus(Qt::TabFocusReason);
  // What the open box shows, read while it is open; it is then closed with
  // Enter whatever it showed, so that a fault never leaves it blocking.
  struct Seen {
    bool open = false;
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality = Qt::NonModal;
    bool owned_by_form = true;
    bool modal_window = false;
    bool button_has_icon = true;
    Qt::WindowFlags flags;
    QString shown;
  } seen;
  QTimer::singleShot(0, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    seen.open = true;
    seen.text = box->text();
    seen.title = box->windowTitle();
    seen.icon = box->icon();
    seen.format = box->textFormat();
    seen.buttons = box->standardButtons();
    seen.modality = box->windowModality();
    seen.owned_by_form = box->parentWidget() != nullptr;
    // The application's modal window: the form's window takes no input.
    seen.modal_window = QGuiApplication::modalWindow() == box->windowHandle();
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) seen.button_has_icon = !ok->icon().isNull();
    seen.flags = box->windowFlags();
    if (auto* view = box->findChild<QTextEdit*>(QStringLiteral("message"))) {
      if (view->isVisible()) seen.shown = view->toPlainText();
    }
    QTest::keyClick(box, Qt::Key_Return);
  });
  // A watchdog: should the box not close, it is closed here and the test fails.
  QTimer::singleShot(10000, &f.form(), [] {
    if (QWidget* open = QApplication::activeModalWidget()) open->close();
  });
  f.key(Qt::Key_Space);
  QVERIFY(seen.open);
  QCOMPARE(seen.text, QStringLiteral("'' n'est pas une valeur flottante correcte."));
  QCOMPARE(seen.title, platform::Application()->Title());
  QCOMPARE(seen.icon, QMessageBox::Critical);
  QCOMPARE(seen.format, Qt::PlainText);
  QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QCOMPARE(seen.shown, QStringLiteral("'' n'est pas une valeur flottante correcte."));
  // The OK button shows no icon, whatever the theme gives it, and the window
  // manager is asked for a title bar with a close box and no other.
  QVERIFY(!seen.button_has_icon);
  QVERIFY(seen.flags.testFlag(Qt::CustomizeWindowHint));
  QVERIFY(seen.flags.testFlag(Qt::WindowCloseButtonHint));
  QVERIFY(!seen.flags.testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(!seen.flags.testFlag(Qt::WindowMaximizeButtonHint));
  QCOMPARE(seen.modality, Qt::ApplicationModal);
  QVERIFY(!seen.owned_by_form);
  QVERIFY(seen.modal_window);
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
  // The window as it was before the press.
  QVERIFY(QTest::qWaitForWindowActive(&f.form()));
  QCOMPARE(FocusName(), QStringLiteral("Calcul"));
  QVERIFY(f.control<QLineEdit>("ed_Angl")->text().isEmpty());
  QVERIFY(f.control<QLineEdit>("ed_xa")->text().isEmpty());
  QCOMPARE(f.control<QLineEdit>("ed_ya")->text(), QStringLiteral("50"));
}

void WindowTest::longMessage_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("length");
  QTest::addColumn<bool>("scrolls");
  const QString words = QStringLiteral("x ").repeated(2027);
  // The longest text that is still quoted: one word of 4,054 letters.
  QTest::newRow("one long word") << QString(4054, u'x') << 4097 << false;
  QTest::newRow("many short words") << words.left(4054) << 4097 << false;
  QTest::newRow("short") << QStringLiteral("x") << 44 << false;
}

void WindowTest::longMessage() {
  QFETCH(QString, typed);
  QFETCH(int, length);
  QFETCH(bool, scrolls);
  FormFixture f;
  platform::Application()->SetErrorDisplay({});  // the real message box
  f.control<QLineEdit>("ed_xa")->setText(typed);
  const QString message = QStringLiteral("'") + typed + QStringLiteral("' n'est pas une valeur flottante correcte.");
  QCOMPARE(message.size(), length);
  struct Seen {
    bool open = false;
    QString shown;
    bool on_screen = false;
    bool inside_box = false;
    qreal ideal_width = 0, view_width = 0;
    qreal text_height = 0, view_height = 0;
    int lines = 0;
    bool scroll_bar = false;
    bool all_reachable = false;
  } seen;
  QTimer::singleShot(0, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    seen.open = true;
    auto* view = box->findChild<QTextEdit*>(QStringLiteral("message"));
    if (view != nullptr && view->isVisible()) {
      seen.shown = view->toPlainText();
      // Within the box's margins, not cut by its edge.
      seen.inside_box = box->contentsRect().contains(view->geometry());
      seen.ideal_width = view->document()->idealWidth();
      seen.view_width = view->viewport()->width();
      seen.text_height = view->document()->size().height();
      seen.view_height = view->viewport()->height();
      for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) seen.lines += b.layout()->lineCount();
      QScrollBar* bar = view->verticalScrollBar();
      seen.scroll_bar = bar->isVisible();
      // Scrolled to the end, the last line is in view.
      bar->setValue(bar->maximum());
      seen.all_reachable = bar->value() + seen.view_height >= seen.text_height;
    }
    seen.on_screen = box->screen()->availableGeometry().contains(box->frameGeometry());
    QTest::keyClick(box, Qt::Key_Return);
  });
  QTimer::singleShot(10000, &f.form(), [] {
    if (QWidget* open = QApplication::activeModalWidget()) open->close();
  });
  QTest::mouseClick(f.control<QWidget>("Calcul"), Qt::LeftButton);
  QVERIFY(seen.open);
  QCOMPARE(seen.shown, message);
  QVERIFY(seen.on_screen);
  QVERIFY(seen.inside_box);
  // Every line fits the width: nothing is cut at the right edge.
  QVERIFY2(seen.ideal_width <= seen.view_width,
           qPrintable(QStringLiteral("%1 > %2").arg(seen.ideal_width).arg(seen.view_width)));
  if (length > 1000) QVERIFY(seen.lines > 1);
  QVERIFY(seen.all_reachable);
  // On the 1280 x 1024 screen at the designed scale the whole message shows at once.
  if (qFuzzyCompare(f.form().devicePixelRatioF(), 1.0)) {
    QCOMPARE(seen.scroll_bar, scrolls);
    QVERIFY(seen.text_height <= seen.view_height);
  }
}

void WindowTest::toolkitTranslations() {
  FormFixture f;
  auto* xa = f.control<QLineEdit>("ed_xa");
  // The box's own context menu, as a right click opens it: its entries, with
  // neither the accelerator marks nor the shortcuts.
  const auto menu_entries = [xa] {
    QStringList entries;
    QTimer::singleShot(0, [&entries] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) entries << action->text().section(u'\t', 0, 0).remove(u'&');
      }
      menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), xa->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(xa, &event);
    QTest::qWait(50);
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    return entries;
  };
  const QStringList english{"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"};
  const QStringList french{"Annuler", "Rétablir", "Couper", "Copier", "Coller", "Supprimer", "Tout sélectionner"};
  platform::TApplication* app = platform::Application();
  QCOMPARE(menu_entries(), english);  // the tests run under the C locale: no catalogue
  QVERIFY(app->LoadToolkitTranslations(QLocale(QLocale::French, QLocale::France)));
  QCOMPARE(menu_entries(), french);
  QVERIFY(app->LoadToolkitTranslations(QLocale(QLocale::French, QLocale::Canada)));
  QCOMPARE(menu_entries(), french);
  QVERIFY(!app->LoadToolkitTranslations(QLocale::c()));
  QCOMPARE(menu_entries(), english);
}

// A component loaded into the process (a plugin, an input method) may leave
// the extended unit at other settings; a press still computes under the
// start-up ones, and the angle keeps its last digits.
void WindowTest::pressUnderOtherSettings_data() {
  QTest::addColumn<int>("controlWord");
#if !DIEDRE_EXTENDED_ENGINE_X87
  // The software engine has no control word that anything could change.
  QSKIP("the x87 engine's settings");
#endif
  QTest::newRow("53-bit precision") << 0x027F;
  QTest::newRow("rounding towards zero") << 0x0F3F;
  QTest::newRow("24-bit precision") << 0x007F;
}

void WindowTest::pressUnderOtherSettings() {
  QFETCH(int, controlWord);
#if DIEDRE_EXTENDED_ENGINE_X87
  FormFixture f;
  numeric::x87::LoadControlWord(static_cast<std::uint16_t>(controlWord));
  QTest::mouseClick(f.control<QWidget>("Calcul"), Qt::LeftButton);
  const std::uint16_t after = numeric::x87::ControlWord();
  numeric::LoadStartupSettings();
  QCOMPARE(after, numeric::x87::kStartupControlWord);
  QCOMPARE(f.control<QLineEdit>("ed_Angl")->text(), kStartupAngle);
  QVERIFY(f.boxes().empty());
#else
  (void)controlWord;
#endif
}

void WindowTest::separatorOnLocaleChange() {
  const char* saved = std::getenv("LC_ALL");
  const QByteArray restore = saved == nullptr ? QByteArray("C.UTF-8") : QByteArray(saved);
  const char* french = nullptr;
  for (const char* name : {"fr_FR.UTF-8", "fr_FR.utf8", "fr_FR"}) {
    if (std::setlocale(LC_ALL, name) != nullptr) {
      french = name;
      break;
    }
  }
  std::setlocale(LC_ALL, "");
  if (french == nullptr) QSKIP("no French locale is installed (locales-all)");
  FormFixture f;
  auto* angle = f.control<QLineEdit>("ed_Angl");
  qputenv("LC_ALL", french);
  // The separator is only read again when the settings-change announcement comes.
  QTest::mouseClick(f.control<QWidget>("Calcul"), Qt::LeftButton);
  QCOMPARE(angle->text(), kStartupAngle);
  QEvent change(QEvent::LocaleChange);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
  QCOMPARE(platform::DecimalSeparator(), ',');
  QTest::mouseClick(f.control<QWidget>("Calcul"), Qt::LeftButton);
  QCOMPARE(angle->text(), QStringLiteral("126,788833558909"));
  // With ',' the text "12.5" is no number any more, and "12,5" is.
  f.control<QLineEdit>("ed_xa")->setText(QStringLiteral("20.0"));
  QTest::mouseClick(f.control<QWidget>("Calcul"), Qt::LeftButton);
  QCOMPARE(f.boxes().size(), std::size_t{1});
  QCOMPARE(f.boxes().front().text, QStringLiteral("'20.0' n'est pas une valeur flottante correcte."));
  f.control<QLineEdit>("ed_xa")->setText(QStringLiteral("20,0"));
  QTest::mouseClick(f.control<QWidget>("Calcul"), Qt::LeftButton);
  QCOMPARE(angle->text(), QStringLiteral("126,788833558909"));
  qputenv("LC_ALL", restore);
  QEvent back(QEvent::LocaleChange);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &back);
  QCOMPARE(platform::DecimalSeparator(), '.');
}

void WindowTest::titleRule_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("title");
  QTest::newRow("Linux program") << "/usr/bin/diedre" << "diedre";
  QTest::newRow("capital first letter kept") << "/usr/local/bin/Diedre" << "Diedre";
  QTest::newRow("upper-case name with two dots") << "/x/MY.TOOL.EXE" << "My";
  QTest::newRow("backslash path") << "C:\\a\\b.exe" << "b";
  QTest::newRow("backslash path, capital") << "C:\\PROGRA~1\\DIEDRE.EXE" << "Diedre";
  QTest::newRow("both separators") << "/home/u/dos\\ANGLE.EXE" << "Angle";
  QTest::newRow("no folder") << "DIEDRE" << "Diedre";
  QTest::newRow("dot first") << "/opt/.hidden" << "";
  QTest::newRow("empty") << "" << "";
  QTest::newRow("accented capitals") << "/opt/ÉTUDE.BIN" << "Étude";
  QTest::newRow("first lower-case kept") << "/opt/éTUDE" << "étude";
}

void WindowTest::titleRule() {
  QFETCH(QString, path);
  QFETCH(QString, title);
  QCOMPARE(platform::TitleFromProgramPath(path, QLocale(QLocale::French, QLocale::France)), title);
}

void WindowTest::scrollBars_data() {
  QTest::addColumn<QSize>("client");
  QTest::addColumn<bool>("horizontal");
  QTest::addColumn<bool>("vertical");
  const QSize canvas(generated::kCanvasWidth, generated::kCanvasHeight);
  QTest::newRow("as designed") << QSize(kForm.width, kForm.height) << false << false;
  QTest::newRow("exactly the controls") << canvas << false << false;
  QTest::newRow("one pixel narrower") << QSize(canvas.width() - 1, 500) << true << false;
  QTest::newRow("one pixel lower") << QSize(700, canvas.height() - 1) << false << true;
  QTest::newRow("small") << QSize(300, 200) << true << true;
}

void WindowTest::scrollBars() {
  QFETCH(QSize, client);
  QFETCH(bool, horizontal);
  QFETCH(bool, vertical);
  FormFixture f;
  f.form().resize(client);
  QTRY_COMPARE(f.form().size(), client);
  QCoreApplication::processEvents();
  QCOMPARE(f.form().horizontalScrollBar()->isVisible(), horizontal);
  QCOMPARE(f.form().verticalScrollBar()->isVisible(), vertical);
  // The controls keep their places and sizes.
  QCOMPARE(f.control<QWidget>("Calcul")->geometry(), Designed(generated::index::Calcul));
}

void WindowTest::focusScrollsIntoView() {
  FormFixture f;
  f.form().resize(300, 200);
  QTRY_COMPARE(f.form().size(), QSize(300, 200));
  QWidget* viewport = f.form().viewport();
  auto visible = [viewport](QWidget* w) {
    const QRect r(w->mapTo(viewport, QPoint(0, 0)), w->size());
    return viewport->rect().contains(r);
  };
  auto* calcul = f.control<QWidget>("Calcul");
  QVERIFY(!visible(calcul));
  f.key(Qt::Key_Tab, Qt::ShiftModifier);  // from ed_xa back to Calcul
  QCOMPARE(FocusName(), QStringLiteral("Calcul"));
  QVERIFY(visible(calcul));
  f.key(Qt::Key_Right);  // and on to ed_xa
  QCOMPARE(FocusName(), QStringLiteral("ed_xa"));
  QVERIFY(visible(f.control<QWidget>("ed_xa")));
  // Maximised and back, the controls stay where they were.
  f.form().showMaximized();
  QTRY_VERIFY(f.form().isMaximized());
  QCOMPARE(f.control<QWidget>("ed_xs")->geometry(), Designed(generated::index::ed_xs));
}

void WindowTest::startRequest_data() {
  QTest::addColumn<int>("request");
  QTest::addColumn<int>("state");
  QTest::newRow("normal") << int(platform::StartRequest::kNormal) << int(Qt::WindowNoState);
  QTest::newRow("maximised") << int(platform::StartRequest::kMaximized) << int(Qt::WindowMaximized);
  QTest::newRow("minimised, not activated") << int(platform::StartRequest::kMinimizedNoActivate)
                                            << int(Qt::WindowMinimized);
}

void WindowTest::startRequest() {
  QFETCH(int, request);
  QFETCH(int, state);
  platform::TApplication* app = platform::Application();
  QWidget* main = app->MainForm();
  QVERIFY(main != nullptr);
  main->hide();
  main->setWindowState(Qt::WindowNoState);
  main->setAttribute(Qt::WA_ShowWithoutActivating, false);
  app->ShowMainForm(static_cast<platform::StartRequest>(request));
  QTRY_COMPARE(int(main->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)), state);
  const Placement expected = ExpectedPlacement(main->devicePixelRatioF());
  if (state == Qt::WindowNoState) {
    QVERIFY(QTest::qWaitForWindowActive(main));
    QCOMPARE(main->frameGeometry(), expected.outer);
  }
  if (state == Qt::WindowMinimized) {
    QVERIFY(!main->isActiveWindow());
    // Restoring the entry shows the form in its normal state.
    main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
    main->show();
    QTRY_COMPARE(int(main->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)), 0);
    QCOMPARE(main->frameGeometry(), expected.outer);
  }
  main->hide();
}

void WindowTest::scaledScreen() {
  // Under QT_SCALE_FACTOR the layout is in device-independent pixels and
  // stays as designed; the pictures and texts are drawn at the screen's
  // scale, and the window stays on the screen whole.
  FormFixture f;
  const qreal ratio = f.form().devicePixelRatioF();
  QVERIFY(f.form().screen()->availableGeometry().contains(f.form().frameGeometry()));
  QCOMPARE(f.control<QWidget>("Calcul")->geometry(), Designed(generated::index::Calcul));
  const QSize client = ExpectedPlacement(ratio).client;
  QCOMPARE(f.form().size(), client);
  const QPixmap shot = f.form().grab();
  QCOMPARE(shot.size(), (QSizeF(client) * ratio).toSize());
  // What the screen cannot show is reached by scrolling.
  QCOMPARE(f.form().horizontalScrollBar()->isVisible(), client.width() < generated::kCanvasWidth);
  f.key(Qt::Key_Tab, Qt::ShiftModifier);
  QCOMPARE(FocusName(), QStringLiteral("Calcul"));
  QWidget* viewport = f.form().viewport();
  auto* calcul = f.control<QWidget>("Calcul");
  QVERIFY(viewport->rect().contains(QRect(calcul->mapTo(viewport, QPoint(0, 0)), calcul->size())));
  QTest::mouseClick(calcul, Qt::LeftButton);
  QCOMPARE(f.control<QLineEdit>("ed_Angl")->text(), kStartupAngle);
}
