// The bridge from a control's event to a form's handler.
//
// Qt supports no recovery from an exception that passes through its event
// dispatch, so every handler runs inside Guarded(): whatever the handler
// lets through is caught here, at the edge, and handed to the application's
// default error display. The handlers themselves catch nothing.
#pragma once

#include <QAbstractButton>
#include <QObject>
#include <QString>

#include <exception>
#include <new>

#include "numeric/errors.h"
#include "numeric/fpu.h"
#include "platform/qt/application.h"

namespace platform {

// Runs `handler` under the extended unit's start-up settings (a component
// loaded into the process, a plugin or an input method, may have changed
// them), once the box for memory running out is made; an error it raises goes
// to the default error display: the core's errors with their own
// message, memory running out with that box, anything else (a standard
// exception or not) with a plain French message. Nothing leaves it.
template <typename Handler>
void Guarded(Handler&& handler) noexcept {
  try {
    try {
      numeric::fpu::EnsureStartupSettings();
      Application()->PrepareOutOfMemoryBox();
      handler();
    } catch (const numeric::EError& error) {
      Application()->ShowException(error);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (...) {
      // A standard exception's what() is neither French nor meant for the user.
      Application()->ShowMessageText(
          QString::fromUtf8(numeric::messages::kUnexpectedError.data(),
                            static_cast<qsizetype>(numeric::messages::kUnexpectedError.size())));
    }
  } catch (const std::bad_alloc&) {
    // From the handler, or from showing its error: nothing more is allocated.
    Application()->ShowOutOfMemory();
  } catch (...) {
    // Showing the error failed: the window stays as it was.
  }
}

// Binds the button's click event to `handler` of `form`, through Guarded().
template <typename Form>
QMetaObject::Connection ConnectClick(QAbstractButton* button, Form* form, void (Form::*handler)()) {
  return QObject::connect(button, &QAbstractButton::clicked, form,
                          [form, handler] { Guarded([form, handler] { (form->*handler)(); }); });
}

}  // namespace platform
