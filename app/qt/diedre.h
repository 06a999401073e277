// The main form of the program, Form1 of class TForm1.
//
// How a press of Calcul flows: CalculClick takes the text of the twelve
// coordinate boxes (ed_xa ... ed_zs, read a, b, c, S and x, y, z within each)
// as UTF-8, and diedre::api::AngleText converts each text with the current
// decimal separator to an extended number and stores it as a Real6; it forms
// the edge vectors SA, SB and SC as TVector values, the normals
// N1 = SB x SA and N2 = SC x SB, takes VecAngle(N1, N2) in degrees and turns
// it into text. That text is written into ed_Angl, and nothing else changes.
// An error (a rejected text, an overflow, an invalid operation) leaves
// CalculClick uncaught; the click bridge of the platform layer hands it to
// the application's default error display, a message box.
#pragma once

#include "platform/qt/controls.h"
#include "ui_diedre.h"

namespace diedre {

class TForm1 : public platform::TForm, public Ui::TForm1 {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);

  // Runs the angle command on the current texts.
  void CalculClick();
};

}  // namespace diedre

// The unique instance, created at start-up by the application object.
extern diedre::TForm1* Form1;
