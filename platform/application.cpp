#include "platform/application.h"

#include <QEvent>
#include <QIcon>
#include <QLocale>
#include <QPointer>

#include <algorithm>

#include "numeric/errors.h"
#include "system/decimal_separator.h"

namespace platform {
namespace {

// Read at start-up, before the application object exists, and again on every
// settings-change announcement. One thread only: no lock.
char g_decimal_separator = '.';

}  // namespace

char DecimalSeparator() { return g_decimal_separator; }

void ReadFormatSettings() { g_decimal_separator = diedre::system::ReadUserSeparator(); }

QString TitleFromProgramPath(const QString& path, const QLocale& locale) {
  const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  QString name = path.mid(slash + 1);
  const qsizetype dot = name.indexOf(u'.');
  if (dot >= 0) name.truncate(dot);
  if (name.isEmpty()) return name;
  // The first character (a surrogate pair counts as one) keeps its case.
  const qsizetype first = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
  return name.left(first) + locale.toLower(name.mid(first));
}

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv), title_(TitleFromProgramPath(applicationFilePath(), QLocale::system())) {
  setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));
  setDesktopFileName(QStringLiteral("diedre"));
}

TApplication::~TApplication() { forms_.clear(); }

TApplication* Application() { return qobject_cast<TApplication*>(QCoreApplication::instance()); }

void TApplication::ShowMainForm(StartRequest request) {
  QWidget* form = MainForm();
  if (form == nullptr) return;
  switch (request) {
    case StartRequest::kMaximized:
      form->showMaximized();
      break;
    case StartRequest::kMinimizedNoActivate:
      // A minimised entry that does not take the activation; restoring it
      // shows the form in its normal state.
      form->setAttribute(Qt::WA_ShowWithoutActivating);
      form->showMinimized();
      break;
    case StartRequest::kNormal:
      form->show();
      break;
  }
}

int TApplication::Run(StartRequest request) {
  QWidget* form = MainForm();
  if (form == nullptr) return 0;
  // Closing the main form, the program's only window, ends the loop.
  ShowMainForm(request);
  return exec();
}

bool TApplication::event(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) {
    // The system's settings changed (whichever): the number format is read
    // again for the user's default locale.
    ReadFormatSettings();
  }
  return QApplication::event(event);
}

void TApplication::ShowException(const numeric::EError& error) {
  ShowMessageText(QString::fromStdString(error.Message()));
}

void TApplication::ShowMessageText(const QString& message) {
  const std::string utf8 = message.toStdString();
  ErrorBox box{QString::fromStdString(numeric::DisplayText(utf8)), title_, QMessageBox::Critical};
  if (error_display_) {
    error_display_(box);
  } else {
    ShowErrorBox(box);
  }
}

void TApplication::ShowErrorBox(const ErrorBox& box) {
  // Owned by the application, not by a form: while it is open every other
  // window of the program is blocked, and afterwards the window that was
  // active is active again.
  QPointer<QWidget> previous = activeWindow();
  QMessageBox message(box.icon, box.title, box.text, QMessageBox::Ok);
  message.setTextFormat(Qt::PlainText);  // a box's text is shown as typed, never as markup
  message.setWindowModality(Qt::ApplicationModal);
  message.setDefaultButton(QMessageBox::Ok);
  message.setEscapeButton(QMessageBox::Ok);
  message.exec();
  if (QWidget* window = previous.data(); window != nullptr && window->isVisible()) {
    window->activateWindow();
  }
}

}  // namespace platform
