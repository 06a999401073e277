// The program's entry: the arithmetic settings, the application object with
// its title, icon and decimal separator, the main form, and the message loop
// until the main form is closed.
#include "app/qt/diedre.h"
#include "numeric/extended.h"
#include "platform/qt/application.h"

int main(int /*argc*/, char** argv) {
  numeric::LoadStartupSettings();
  platform::TApplication application(argv[0]);
  Form1 = application.CreateForm<diedre::TForm1>();
  // Launchers on this system pass no show request: the form opens as designed.
  return application.Run(platform::StartRequest::kNormal);
}
