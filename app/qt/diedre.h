// The main form of the program, Form1 of class TForm1.
//
// How a press of Calcul flows, in this window as in the other and on the
// page: docs/window.md, "A press of Calcul". CalculClick is that press.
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
