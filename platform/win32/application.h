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

namespace numeric {
class EError;
}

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

// The title rule: drop everything up to the last '\' (only that one: a '/'
// stays part of the name), cut before the first '.', and put every character
// after the first in lower case by the user's locale; the first keeps its
// case. "C:\\X\\MY.TOOL.EXE" gives "My".
std::wstring TitleFromProgramPath(std::wstring_view path);
// The program file's path as the system reports it.
std::wstring ProgramPath();

// The decimal separator in force for both text conversions.
char DecimalSeparator();
// At start: the decimal separator of the user's regional settings.
void ReadFormatSettings();
// On a settings-change announcement: the thread is switched to the user's
// default locale and the separator read again.
void ReadUserFormatSettings();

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
  HWND Handle() const { return handle_; }
  const std::wstring& Title() const { return title_; }
  HICON Icon() const { return icon_; }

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
  // display that suits it. The window procedures end with it, since the
  // system's code between the message loop and them cannot pass one on.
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
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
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
  HICON icon_ = nullptr;
  HICON small_icon_ = nullptr;
  HWND handle_ = nullptr;
  ErrorDisplay error_display_;
  std::vector<std::unique_ptr<TForm>> forms_;
  bool forms_hidden_ = false;  // hidden by Minimize(), or never shown
  // The windows a message box disabled; a fixed room, so that showing the
  // box when memory ran out allocates nothing.
  std::array<HWND, 32> disabled_{};
  std::size_t disabled_count_ = 0;
};

// The running application object.
TApplication* Application();

}  // namespace platform::win32
