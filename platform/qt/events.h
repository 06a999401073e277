// The bridge from a control's event to a form's handler.
//
// Qt supports no recovery from an exception that passes through its event
// dispatch, so every handler runs inside Guarded(): whatever the handler
// lets through is caught here, at the edge, and handed to the application's
// default error display. The handlers themselves catch nothing.
#pragma once

#include <QAbstractButton>
#include <QObject>

#include "numeric/extended.h"
#include "platform/qt/application.h"
#include "platform/window_rules.h"

namespace platform {

// Runs `handler` under the extended unit's start-up settings (a component
// loaded into the process, a plugin or an input method, may have changed
// them), once the box for memory running out is made; an error it raises goes
// to the default error display that suits it (ShowCurrentFailure). Nothing
// leaves it.
template <typename Handler>
void Guarded(Handler&& handler) noexcept {
  try {
    numeric::EnsureStartupSettings();
    Application()->PrepareOutOfMemoryBox();
    handler();
  } catch (...) {
    ShowCurrentFailure(*Application());
  }
}

// Binds the button's click event to `handler` of `form`, through Guarded().
template <typename Form>
QMetaObject::Connection ConnectClick(QAbstractButton* button, Form* form, void (Form::*handler)()) {
  return QObject::connect(button, &QAbstractButton::clicked, form,
                          [form, handler] { Guarded([form, handler] { (form->*handler)(); }); });
}

}  // namespace platform
