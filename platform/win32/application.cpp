#include "platform/win32/application.h"

#include <new>
#include <system_error>

#include "numeric/errors.h"
#include "platform/win32/form.h"
#include "platform/win32/resource.h"
#include "platform/win32/text.h"
#include "system/decimal_separator.h"

namespace platform::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"TApplication";
// Every error box: the stop icon and one OK button.
constexpr UINT kErrorBoxStyle = MB_OK | MB_ICONSTOP;

TApplication* g_application = nullptr;

}  // namespace

StartRequest StartRequestFrom(DWORD flags, WORD show_window) {
  if ((flags & STARTF_USESHOWWINDOW) == 0) return StartRequest::kNormal;
  switch (show_window) {
    case SW_SHOWMAXIMIZED:
      return StartRequest::kMaximized;
    case SW_SHOWMINNOACTIVE:
      return StartRequest::kMinimizedNoActivate;
    default:
      return StartRequest::kNormal;
  }
}

StartRequest ReadStartRequest() {
  STARTUPINFOW info{};
  info.cb = sizeof(info);
  GetStartupInfoW(&info);
  return StartRequestFrom(info.dwFlags, info.wShowWindow);
}

std::wstring TitleFromProgramPath(std::wstring_view path) {
  // wchar_t and char16_t are both one UTF-16 unit here.
  const LowerCase lower = [](std::u16string_view text) {
    const std::wstring lowered = ToLowerUserLocale(std::wstring_view(reinterpret_cast<const wchar_t*>(text.data()), text.size()));
    return std::u16string(reinterpret_cast<const char16_t*>(lowered.data()), lowered.size());
  };
  const std::u16string title = platform::TitleFromProgramPath(
      std::u16string_view(reinterpret_cast<const char16_t*>(path.data()), path.size()), lower);
  return std::wstring(reinterpret_cast<const wchar_t*>(title.data()), title.size());
}

std::wstring ProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);  // cut short: the path is longer
  }
}

char DecimalSeparator() { return g_application->DecimalSeparator(); }

TApplication* Application() { return g_application; }

TApplication::TApplication(HINSTANCE instance)
    : instance_(instance),
      title_(TitleFromProgramPath(ProgramPath())),
      out_of_memory_text_(FromUtf8(numeric::DisplayText(numeric::messages::kOutOfMemory))),
      unexpected_error_text_(FromUtf8(numeric::DisplayText(numeric::messages::kUnexpectedError))),
      // At start the thread's locale is the user's default locale.
      separator_(&diedre::system::ReadUserSeparator),
      large_icon_(static_cast<HICON>(LoadImageW(instance, MAINICON_NAME, IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                                GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR))),
      small_icon_(static_cast<HICON>(LoadImageW(instance, MAINICON_NAME, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR))),
      // The system's icon is shared: never destroyed.
      icon_(large_icon_.get() != nullptr ? large_icon_.get() : LoadIconW(nullptr, IDI_APPLICATION)) {

  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &WindowProcedure<TApplication>;
  window_class.hInstance = instance;
  window_class.hIcon = icon_;
  window_class.hIconSm = small_icon_.get();
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = kWindowClass;
  if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "RegisterClassExW");
  }
  g_application = this;
  // No size, in the middle of the screen: it shows nothing of its own, but
  // once visible it is the program's entry in the task bar.
  CreateWindowExW(0, kWindowClass, title_.c_str(), WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                  GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr, nullptr,
                  instance, this);
  if (Handle() == nullptr) {
    g_application = nullptr;
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateWindowExW");
  }
  SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  if (small_icon_.get() != nullptr) {
    SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_.get()));
  }
}

TApplication::~TApplication() {
  forms_.clear();
  window_.Destroy();
  // The icons go with their members, after the window that showed them.
  if (g_application == this) g_application = nullptr;
}

void TApplication::ShowMainForm(StartRequest request) {
  TForm* form = MainForm();
  if (form == nullptr) return;
  switch (request) {
    case StartRequest::kMinimizedNoActivate:
      // Only the task-bar entry, not active; restoring it shows the form in
      // its normal state.
      forms_hidden_ = true;
      ShowWindow(Handle(), SW_SHOWMINNOACTIVE);
      return;
    case StartRequest::kMaximized:
      SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                   SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
      ShowWindow(form->Handle(), SW_SHOWMAXIMIZED);
      break;
    case StartRequest::kNormal:
      SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                   SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
      ShowWindow(form->Handle(), SW_SHOWNORMAL);
      break;
  }
  forms_hidden_ = false;
  UpdateWindow(form->Handle());
}

int TApplication::Run(StartRequest request) {
  if (MainForm() == nullptr) return 0;
  ShowMainForm(request);
  MSG message;
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(message.wParam);
    if (got == -1) return 1;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void TApplication::ProcessMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void TApplication::Minimize() {
  for (const auto& form : forms_) {
    if (IsWindowVisible(form->Handle())) {
      ShowWindow(form->Handle(), SW_HIDE);
      forms_hidden_ = true;
    }
  }
  ShowWindow(Handle(), SW_MINIMIZE);
}

void TApplication::Restore() {
  if (IsIconic(Handle())) ShowWindow(Handle(), SW_RESTORE);
  if (!IsWindowVisible(Handle())) {
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  }
  if (forms_hidden_) {
    forms_hidden_ = false;
    // Each form comes back as it was; a form never shown comes at its
    // designed place and size.
    for (const auto& form : forms_) ShowWindow(form->Handle(), SW_SHOW);
  }
  if (TForm* form = MainForm(); form != nullptr && IsWindowEnabled(form->Handle())) {
    SetForegroundWindow(form->Handle());
    SetActiveWindow(form->Handle());
  }
}

void TApplication::MainFormDestroyed() { PostQuitMessage(0); }

void TApplication::ShowException(const numeric::EError& error) noexcept { ShowMessageUtf8(error.Message()); }

void TApplication::ShowMessageUtf8(std::string_view message) noexcept {
  try {
    ErrorBox box{FromUtf8(numeric::DisplayText(message)), title_, kErrorBoxStyle};
    if (error_display_) {
      error_display_(box);
    } else {
      // The box breaks its lines at spaces only: a long word (a long
      // rejected text) is broken here, so that the whole message shows.
      const std::wstring shown = BreakLongWordsForMessageBox(box.text, Handle());
      ShowBox(shown.c_str(), box.title.c_str(), box.style);
    }
  } catch (const std::bad_alloc&) {
    ShowOutOfMemory();
  } catch (...) {
    ShowUnexpectedError();
  }
}

void TApplication::ShowOutOfMemory() noexcept { ShowFixed(out_of_memory_text_.c_str()); }

void TApplication::ShowUnexpectedError() noexcept { ShowFixed(unexpected_error_text_.c_str()); }

void TApplication::ShowFixed(const wchar_t* text) noexcept {
  if (error_display_) {
    try {
      error_display_(ErrorBox{text, title_, kErrorBoxStyle});
      return;
    } catch (...) {
      // The hook could not take it either: the box itself.
    }
  }
  ShowBox(text, title_.c_str(), kErrorBoxStyle);
}

void TApplication::ShowBox(const wchar_t* text, const wchar_t* title, UINT style) noexcept {
  // Owned by the application window: while it is open every visible and
  // enabled top-level window of the program is disabled, and afterwards they
  // are enabled again and the window that was active is active again.
  HWND previous = GetActiveWindow();
  DisableTaskWindows();
  MessageBoxW(Handle(), text, title, style);
  EnableTaskWindows();
  if (previous != nullptr && IsWindow(previous) && IsWindowVisible(previous)) SetActiveWindow(previous);
}

BOOL CALLBACK TApplication::DisableOne(HWND hwnd, LPARAM self) {
  auto* application = reinterpret_cast<TApplication*>(self);
  if (application->disabled_count_ == application->disabled_.size()) return FALSE;
  if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
    EnableWindow(hwnd, FALSE);
    application->disabled_[application->disabled_count_++] = hwnd;
  }
  return TRUE;
}

void TApplication::DisableTaskWindows() noexcept {
  disabled_count_ = 0;
  EnumThreadWindows(GetCurrentThreadId(), &TApplication::DisableOne, reinterpret_cast<LPARAM>(this));
}

void TApplication::EnableTaskWindows() noexcept {
  for (std::size_t i = 0; i < disabled_count_; ++i) {
    if (IsWindow(disabled_[i])) EnableWindow(disabled_[i], TRUE);
  }
  disabled_count_ = 0;
}

void TApplication::ShowCurrentException() noexcept { ShowCurrentFailure(*this); }

LRESULT TApplication::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SYSCOMMAND:
      return OnSysCommand(wparam, lparam);
    case WM_SETTINGCHANGE:
      return OnSettingChange(wparam, lparam);
    case WM_CLOSE:
      return OnClose();
    default:
      return DefWindowProcW(Handle(), message, wparam, lparam);
  }
}

LRESULT TApplication::OnSysCommand(WPARAM wparam, LPARAM lparam) {
  switch (wparam & 0xFFF0) {
    case SC_MINIMIZE:
      Minimize();
      return 0;
    case SC_RESTORE:
      Restore();
      return 0;
    default:
      return DefWindowProcW(Handle(), WM_SYSCOMMAND, wparam, lparam);
  }
}

LRESULT TApplication::OnSettingChange(WPARAM wparam, LPARAM lparam) {
  // Whatever changed, the number format is read again, for the user's
  // default locale.
  SetThreadLocale(GetUserDefaultLCID());
  separator_.SettingsChanged();
  return DefWindowProcW(Handle(), WM_SETTINGCHANGE, wparam, lparam);
}

LRESULT TApplication::OnClose() {
  // Closing the task-bar entry closes the main form, which ends the program.
  if (TForm* form = MainForm(); form != nullptr && form->Handle() != nullptr) {
    PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
  }
  return 0;
}

}  // namespace platform::win32
