// The window's decimal separator, read again on each announcement that the
// settings changed: read without putting any locale in force for the process
// (the read may happen while other threads format numbers), and a regional
// separator the companion's lines cannot use is refused, never taken: the
// window computes with '.' then.
#include <QCoreApplication>
#include <QEvent>
#include <QTest>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "numeric/extended.h"
#include "platform/qt/application.h"
#include "support/made_locale.h"

class SeparatorTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup();
  void readWithoutTouchingTheProcessLocale();
  void refusedSettingGivesPoint_data();
  void refusedSettingGivesPoint();
};

namespace {

// The settings changed: the application reads the separator again.
void AnnounceChange() {
  QEvent change(QEvent::LocaleChange);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
}

}  // namespace

void SeparatorTest::cleanup() {
  qputenv("LC_ALL", "C.UTF-8");
  AnnounceChange();
}

void SeparatorTest::readWithoutTouchingTheProcessLocale() {
  const std::optional<std::filesystem::path> dir = test_locale::MakeLocale("xx_COMMA.UTF-8", ',');
  if (!dir.has_value()) QSKIP("localedef could not make a locale (package locales)");
  const std::string before = std::setlocale(LC_ALL, nullptr);
  qputenv("LC_ALL", "xx_COMMA.UTF-8");
  AnnounceChange();
  QCOMPARE(platform::DecimalSeparator(), ',');
  QCOMPARE(std::string(std::setlocale(LC_ALL, nullptr)), before);
  std::filesystem::remove_all(*dir);
}

void SeparatorTest::refusedSettingGivesPoint_data() {
  QTest::addColumn<QByteArray>("locale");
  QTest::addColumn<char>("point");
  QTest::newRow("the field separator") << QByteArray("xx_SEMI.UTF-8") << ';';
  QTest::newRow("the exponent's letter") << QByteArray("xx_EXPO.UTF-8") << 'e';
  QTest::newRow("a digit") << QByteArray("xx_DIGIT.UTF-8") << '7';
}

void SeparatorTest::refusedSettingGivesPoint() {
  QFETCH(QByteArray, locale);
  QFETCH(char, point);
  const std::optional<std::filesystem::path> comma = test_locale::MakeLocale("xx_COMMA.UTF-8", ',');
  const std::optional<std::filesystem::path> dir = test_locale::MakeLocale(locale.toStdString(), point);
  if (!comma.has_value() || !dir.has_value()) QSKIP("localedef could not make a locale (package locales)");
  // First a separator other than '.', so that the '.' after is the refusal's.
  qputenv("LC_ALL", "xx_COMMA.UTF-8");
  AnnounceChange();
  QCOMPARE(platform::DecimalSeparator(), ',');
  qputenv("LC_ALL", locale);
  AnnounceChange();
  QCOMPARE(platform::DecimalSeparator(), '.');
  std::filesystem::remove_all(*dir);
}

int main(int /*argc*/, char** argv) {
  numeric::LoadStartupSettings();
  platform::TApplication application(argv[0]);
  SeparatorTest test;
  return QTest::qExec(&test);
}

#include "separator_test.moc"
