// The application object: start-up, the main form, the message loop, the
// regional decimal separator, and the default display of an error.
//
// It stands where the program's platform had its application object: it takes
// its title from the program file's name, loads the icon "MAINICON", owns the
// forms it creates (the first one is the main form), re-reads the decimal
// separator whenever the system announces that its settings have changed, and
// shows every error that a command lets through in a message box with the
// stop icon, one OK button and the application title.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace numeric {
class EError;
}

namespace platform {

// How the program was asked to show its window.
enum class StartRequest { kNormal, kMaximized, kMinimizedNoActivate };

// The title rule: drop everything up to the last path separator ('/' or '\'),
// cut before the first '.', and put every character after the first in lower
// case by `locale`; the first keeps its case. "MY.TOOL.EXE" gives "My".
QString TitleFromProgramPath(const QString& path, const QLocale& locale);

// The decimal separator in force for both text conversions.
char DecimalSeparator();
// Reads it from the user's regional settings (the user's default locale).
void ReadFormatSettings();

// What the default error display shows.
struct ErrorBox {
  QString text;   // the message, with "." appended under the message-box rule
  QString title;  // the application title
  QMessageBox::Icon icon;
};

class TApplication : public QApplication {
  Q_OBJECT

 public:
  using ErrorDisplay = std::function<void(const ErrorBox&)>;

  // The title comes from the program file's path as the system reports it.
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  const QString& Title() const { return title_; }

  // Creates a form owned by the application; the first is the main form.
  template <typename Form>
  Form* CreateForm() {
    auto form = std::make_unique<Form>();
    Form* raw = form.get();
    forms_.push_back(std::move(form));
    return raw;
  }
  QWidget* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

  // Shows the main form as `request` asks and dispatches events until it is closed.
  int Run(StartRequest request = StartRequest::kNormal);
  // Shows the main form as `request` asks, without entering the event loop.
  void ShowMainForm(StartRequest request);

  // The default error display: a message box, or the hook when one is set.
  void ShowException(const numeric::EError& error);
  void ShowMessageText(const QString& message);
  // Replaces the message box (tests); an empty function restores it.
  void SetErrorDisplay(ErrorDisplay display) { error_display_ = std::move(display); }

 protected:
  bool event(QEvent* event) override;

 private:
  void ShowErrorBox(const ErrorBox& box);

  QString title_;
  ErrorDisplay error_display_;
  std::vector<std::unique_ptr<QWidget>> forms_;
};

// The running application object.
TApplication* Application();

}  // namespace platform
