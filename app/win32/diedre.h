// The main form of the program on Windows, Form1 of class TForm1.
//
// How a press of Calcul flows: CalculClick takes the text of the twelve
// coordinate boxes (ed_xa ... ed_zs, read a, b, c, S and x, y, z within each)
// as UTF-8, and diedre::api::AngleText converts each text with the current
// decimal separator to an extended number and stores it as a Real6; it forms
// the edge vectors SA, SB and SC as TVector values, the normals
// N1 = SB x SA and N2 = SC x SB, takes VecAngle(N1, N2) in degrees and turns
// it into text. That text is written into ed_Angl, and nothing else changes.
// An error (a rejected text, an overflow, an invalid operation) leaves
// CalculClick uncaught; the window procedure that delivered the click hands it
// to the application's default error display, a message box.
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
