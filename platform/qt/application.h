// The application object: start-up, the main form, the message loop, the
// regional decimal separator, and the default display of an error.
//
// It stands where the program's platform had its application object: it takes
// its title from the program file's name, loads the icon "MAINICON", owns the
// forms it creates (the first one is the main form), re-reads the decimal
// separator whenever the system announces that its settings have changed, and
// shows every error that a command lets through in a message box with the
// stop icon, one OK button and the application title. Qt's own texts (the
// boxes' context menus) follow the user's language.
#pragma once

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QString>
#include <QTranslator>

#include <functional>
#include <memory>
#include <vector>

#include "platform/window_rules.h"

namespace numeric {
class EError;
}

namespace platform {

// How the program was asked to show its window.
enum class StartRequest { kNormal, kMaximized, kMinimizedNoActivate };

// The title rule of window_rules.h, with the lower case of `locale`.
// "MY.TOOL.EXE" gives "My".
QString TitleFromProgramPath(const QString& path, const QLocale& locale);

// The running application's decimal separator, in force for both text
// conversions.
char DecimalSeparator();

// What the default error display shows.
struct ErrorBox {
  QString text;   // the message, with "." appended under the message-box rule
  QString title;  // the application title
  QMessageBox::Icon icon;
};

// Fills `box` as the default error display shows `content`: the stop icon,
// one OK button without an icon of its own, no minimise or maximise box, and
// the text in a view that wraps (inside a word longer than a line too) and
// scrolls when it is higher than the screen allows.
void PrepareErrorBox(QMessageBox& box, const ErrorBox& content);

class TApplication : public QApplication {
  Q_OBJECT

 public:
  using ErrorDisplay = std::function<void(const ErrorBox&)>;

  // Qt is handed the program's name alone: the program reads no command line,
  // so Qt's own options (-reverse, -qwindowtitle...) have no effect; its
  // environment variables still do. The title comes from the program file's
  // path as the system reports it.
  explicit TApplication(char* program_name);
  ~TApplication() override;

  const QString& Title() const { return title_; }
  // Read from the user's regional settings at start, and again on each
  // announcement that the system's settings changed.
  char DecimalSeparator() const { return separator_.Value(); }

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
  // Memory ran out: shows the box made beforehand, allocating nothing
  // of its own.
  void ShowOutOfMemory() noexcept;
  // A failure that is none of the program's own errors: a plain message.
  void ShowUnexpectedError();
  // Makes that box, once: done before the first command runs (Guarded()),
  // while memory is plentiful and off the path to the first frame (its icons
  // and text layout cost as much as the form itself).
  void PrepareOutOfMemoryBox();
  bool OutOfMemoryBoxReady() const { return out_of_memory_box_ != nullptr; }
  // Replaces the message box (tests); an empty function restores it.
  void SetErrorDisplay(ErrorDisplay display) { error_display_ = std::move(display); }

  // Installs Qt's own translations for `locale`'s language (the catalogue of
  // that language only), in place of those installed before; false when
  // there is none for it.
  bool LoadToolkitTranslations(const QLocale& locale);

 protected:
  bool event(QEvent* event) override;

 private:
  ErrorBox BoxFor(const QString& message) const;
  void ShowErrorBox(const ErrorBox& box);

  QString title_;
  DecimalSeparatorInForce separator_;
  ErrorDisplay error_display_;
  std::unique_ptr<QTranslator> toolkit_translator_;
  // What memory running out shows, made while memory is plentiful.
  ErrorBox out_of_memory_;
  std::unique_ptr<QMessageBox> out_of_memory_box_;
  std::vector<std::unique_ptr<QWidget>> forms_;
};

// The running application object.
TApplication* Application();

}  // namespace platform
