// The main form of the program on Windows, Form1 of class TForm1.
//
// How a press of Calcul flows, in this window as in the other and on the
// page: docs/window.md, "A press of Calcul". CalculClick is that press.
//
// The form's controls, places, texts, tab order and font come from the form
// description diedre.ui, the one the Qt window is built from.
#pragma once

#include "platform/win32/form.h"
#include "form/win32_form_table.h"

namespace diedre {

// The form's controls by name, as places in the form description.
namespace controls = platform::win32::generated::index;

class TForm1 : public platform::win32::TForm {
 public:
  explicit TForm1(platform::win32::TApplication& application);

  // Runs the angle command on the current texts.
  void CalculClick();
};

}  // namespace diedre

// The unique instance, created at start-up by the application object.
extern diedre::TForm1* Form1;
