// The program's entry on Windows: the arithmetic settings, the application
// object with its title, icon, decimal separator and hidden window, the main
// form, and the message loop until the main form is closed.
#include "app/win32/diedre.h"
#include "numeric/errors.h"
#include "numeric/extended.h"
#include "platform/win32/application.h"
#include "platform/win32/text.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*command_line*/, int /*show*/) {
  numeric::LoadStartupSettings();
  try {
    platform::win32::TApplication application(instance);
    Form1 = application.CreateForm<diedre::TForm1>();
    // The show request comes from how the program was started (STARTUPINFO).
    return application.Run(platform::win32::ReadStartRequest());
  } catch (...) {
    // The window could not be made: nothing to show it in but a plain box.
    MessageBoxW(nullptr, platform::win32::FromUtf8(numeric::messages::kNoWindow).c_str(), L"Diedre",
                MB_OK | MB_ICONSTOP);
    return 1;
  }
}
