// The bridge from a control's event to a form's handler.
//
// Qt supports no recovery from an exception that passes through its event
// dispatch, so every handler runs inside Guarded(): an error that the handler
// lets through is caught here, at the edge, and handed to the application's
// default error display. The handlers themselves catch nothing.
#pragma once

#include <QAbstractButton>
#include <QObject>

#include <new>

#include "numeric/errors.h"
#include "platform/application.h"

namespace platform {

// Runs `handler`; an error it raises goes to the default error display.
template <typename Handler>
void Guarded(Handler&& handler) {
  try {
    handler();
  } catch (const numeric::EError& error) {
    Application()->ShowException(error);
  } catch (const std::bad_alloc&) {
    Application()->ShowMessageText(QStringLiteral("Mémoire insuffisante"));
  }
}

// Binds the button's click event to `handler` of `form`, through Guarded().
template <typename Form>
QMetaObject::Connection ConnectClick(QAbstractButton* button, Form* form, void (Form::*handler)()) {
  return QObject::connect(button, &QAbstractButton::clicked, form,
                          [form, handler] { Guarded([form, handler] { (form->*handler)(); }); });
}

}  // namespace platform
