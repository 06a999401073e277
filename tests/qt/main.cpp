// The window tests run in one application object, started as the program
// starts it.
#include <QTest>

#include "app/qt/diedre.h"
#include "numeric/extended.h"
#include "platform/qt/application.h"
#include "window_test.h"

int main(int argc, char** argv) {
  numeric::LoadStartupSettings();
  platform::TApplication application(argv[0]);
  // The main form of the start requests; the other tests make their own.
  Form1 = application.CreateForm<diedre::TForm1>();
  int failures = 0;
  WindowTest window;
  failures += QTest::qExec(&window, argc, argv);
  HardeningTest hardening;
  failures += QTest::qExec(&hardening, argc, argv);
  return failures == 0 ? 0 : 1;
}
