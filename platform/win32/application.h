// The application object on Windows: start-up, the hidden application window,
// the main form, the message loop, the regional decimal separator, and the
// default display of an error.
//
// The application window is a top-level window of no size: it bears the
// application title and the program's task-bar entry, owns the forms and
// every message box, and hears the system's announcement that its settings
// changed. Minimising the main form minimises the application (the entry
// stays, the forms are hidden); restoring the entry shows them again.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/handles.h"
#include "platform/window_rules.h"

namespace platform::win32 {

class TForm;

// The object behind a window of ours: handed over in the creation parameters
// of WM_NCCREATE and kept in GWLP_USERDATA; null before that message.
template <class Window>
Window* WindowObject(HWND hwnd, UINT message, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    return self;
  }
  return reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// How the program was asked to show its window.
enum class StartRequest { kNormal, kMaximized, kMinimizedNoActivate };

// The request from STARTUPINFO's dwFlags and wShowWindow: only a show command
// that the flags declare counts.
StartRequest StartRequestFrom(DWORD flags, WORD show_window);
// The request this process was started with.
StartRequest ReadStartRequest();

// The title rule of window_rules.h, with the lower case of the user's
// locale. "C:\\X\\MY.TOOL.EXE" gives "My".
std::wstring TitleFromProgramPath(std::wstring_view path);
// The program file's path as the system reports it.
std::wstring ProgramPath();

// The running application's decimal separator, in force for both text
// conversions.
char DecimalSeparator();

// What the default error display shows.
struct ErrorBox {
  std::wstring text;   // the message, with "." appended under the message-box rule
  std::wstring title;  // the application title
  UINT style;          // MB_OK | MB_ICONSTOP
};

class TApplication {
 public:
  using ErrorDisplay = std::function<void(const ErrorBox&)>;

  // The title comes from the program file's path; the icon is MAINICON.
  explicit TApplication(HINSTANCE instance);
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  HINSTANCE Instance() const { return instance_; }
  HWND Handle() const { return window_.get(); }
  const std::wstring& Title() const { return title_; }
  // MAINICON, or the system's shared application icon when the program
  // carries none.
  HICON Icon() const { return icon_; }
  // Read from the user's regional settings at start, and again, for the
  // user's default locale, on each announcement that the system's settings
  // changed.
  char DecimalSeparator() const { return separator_.Value(); }

  // Creates a form owned by the application; the first is the main form.
  template <typename Form>
  Form* CreateForm() {
    auto form = std::make_unique<Form>(*this);
    Form* raw = form.get();
    forms_.push_back(std::move(form));
    return raw;
  }
  TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

  // Shows the main form as `request` asks.
  void ShowMainForm(StartRequest request);
  // Shows the main form and dispatches messages until it is closed.
  int Run(StartRequest request);
  // Dispatches the messages waiting in the queue (tests).
  void ProcessMessages();

  // The default error display: a message box, or the hook when one is set.
  // None of them throws: they are called from the window procedures' guards.
  void ShowException(const numeric::EError& error) noexcept;
  void ShowMessageUtf8(std::string_view message) noexcept;
  // Shown when memory ran out: texts made at start-up, nothing allocated.
  void ShowOutOfMemory() noexcept;
  // Shown for a failure that is none of the program's own errors.
  void ShowUnexpectedError() noexcept;
  // Called inside a `catch (...)`: shows the exception being handled with the
  // display that suits it (ShowCurrentFailure). The window procedures end
  // with it, since the system's code between the message loop and them
  // cannot pass one on.
  void ShowCurrentException() noexcept;
  // Replaces the message box (tests); an empty function restores it.
  void SetErrorDisplay(ErrorDisplay display) { error_display_ = std::move(display); }

  // The main form's minimise box minimises the application; the task-bar
  // entry's restore shows the forms again, in the state they had.
  void Minimize();
  void Restore();
  // Called by the main form when its window is destroyed: the loop ends.
  void MainFormDestroyed();

 private:
  template <typename Window>
  friend LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  // The application whose display shows this window's errors.
  TApplication& App() { return *this; }
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnSysCommand(WPARAM wparam, LPARAM lparam);
  LRESULT OnSettingChange(WPARAM wparam, LPARAM lparam);
  LRESULT OnClose();
  // A text made beforehand (no allocation on the way to the box itself).
  void ShowFixed(const wchar_t* text) noexcept;
  // The message box, with the style the hook is handed as well.
  void ShowBox(const wchar_t* text, const wchar_t* title, UINT style) noexcept;
  void DisableTaskWindows() noexcept;
  void EnableTaskWindows() noexcept;
  static BOOL CALLBACK DisableOne(HWND hwnd, LPARAM self);

  HINSTANCE instance_;
  std::wstring title_;
  // Shown when memory or something else failed: made before anything can
  // fail, so that showing them allocates nothing.
  std::wstring out_of_memory_text_;
  std::wstring unexpected_error_text_;
  DecimalSeparatorInForce separator_;
  OwnedIcon large_icon_;
  OwnedIcon small_icon_;
  HICON icon_ = nullptr;  // the large one, or the shared one
  ErrorDisplay error_display_;
  std::vector<std::unique_ptr<TForm>> forms_;
  bool forms_hidden_ = false;  // hidden by Minimize(), or never shown
  // The windows a message box disabled; a fixed room, so that showing the
  // box when memory ran out allocates nothing.
  std::array<HWND, 32> disabled_{};
  std::size_t disabled_count_ = 0;
  OwnedWindow window_;
};

// Runs `handle` for a window procedure, which no exception may leave (the
// system's code between the message loop and the procedure cannot pass one
// on): what it lets out goes to the application's default error display.
template <typename Handle>
LRESULT Guarded(TApplication& application, Handle&& handle) noexcept {
  try {
    return handle();
  } catch (...) {
    application.ShowCurrentException();
  }
  return 0;
}

// The window procedure of a window class of ours: the window's object takes
// its handle at WM_NCCREATE and handles each message, Guarded, up to
// WM_NCDESTROY, the last, where window and object forget each other. Before
// WM_NCCREATE, and once the window has forgotten its object, the system's
// default handling.
template <typename Window>
LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* self = WindowObject<Window>(hwnd, message, lparam);
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (message == WM_NCCREATE) self->window_.Attach(hwnd);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->window_.Detach();
    return 0;
  }
  return Guarded(self->App(), [&] { return self->HandleMessage(message, wparam, lparam); });
}

// The running application object.
TApplication* Application();

}  // namespace platform::win32
