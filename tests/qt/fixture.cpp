/*
 * Waits for the new form to become active before a test uses it, and removes the error recorder
 * afterwards.
 */
#include "fixture.h"

namespace guitest {

FormFixture::FormFixture() : form_(std::make_unique<diedre::TForm1>()) {
  platform::Application()->SetErrorDisplay([this](const platform::ErrorBox& box) { boxes_.push_back(box); });
  form_->show();
  if (!QTest::qWaitForWindowActive(form_.get())) qWarning("the form did not become active");
  // The first control is entered once the activation has been handled.
  QTest::qWait(0);
  QCoreApplication::processEvents();
}

// The recorder captures `this`, so it must go before `boxes_` does.
FormFixture::~FormFixture() { platform::Application()->SetErrorDisplay({}); }

void FormFixture::key(Qt::Key k, Qt::KeyboardModifiers modifiers) {
  QWidget* target = focus();
  // With nothing focused, the form itself takes the key.
  if (target == nullptr) target = form_.get();
  QTest::keyClick(target, k, modifiers);
}

}  // namespace guitest
