// A fresh main form for every test, shown and active on the offscreen
// platform, with the error display replaced by a recorder so that a test can
// read the box's text, title and icon without blocking.
#pragma once

#include <QLineEdit>
#include <QTest>

#include <memory>
#include <vector>

#include "app/qt/diedre.h"
#include "platform/qt/application.h"

namespace guitest {

class FormFixture {
 public:
  FormFixture();
  ~FormFixture();
  FormFixture(const FormFixture&) = delete;
  FormFixture& operator=(const FormFixture&) = delete;

  diedre::TForm1& form() { return *form_; }
  const std::vector<platform::ErrorBox>& boxes() const { return boxes_; }
  // The control of that object name and class, or nullptr when the form has
  // none; it does not fail the test by itself.
  template <typename T = QWidget>
  T* control(const char* name) {
    return form_->findChild<T*>(QLatin1String(name));
  }
  QWidget* focus() const { return QApplication::focusWidget(); }
  // The key goes where the keyboard would send it: to the focused control.
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

 private:
  std::unique_ptr<diedre::TForm1> form_;
  std::vector<platform::ErrorBox> boxes_;
};

// The angle that the start-up points give, with '.' as separator.
inline const QString kStartupAngle = QStringLiteral("126.788833558909");

}  // namespace guitest
