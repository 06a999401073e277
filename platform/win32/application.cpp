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

// Read at start-up, before the application object exists, and again on every
// settings-change announcement. One thread only: no lock.
char g_decimal_separator = '.';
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
  const std::size_t slash = path.find_last_of(L'\\');
  std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
  name = name.substr(0, name.find(L'.'));
  if (name.empty()) return std::wstring();
  // The first character (a surrogate pair counts as one) keeps its case.
  const std::size_t first = IS_HIGH_SURROGATE(name[0]) && name.size() > 1 ? 2 : 1;
  std::wstring title(name.substr(0, first));
  title += ToLowerUserLocale(name.substr(first));
  return title;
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

char DecimalSeparator() { return g_decimal_separator; }

void ReadFormatSettings() {
  // At start the thread's locale is the user's default locale.
  g_decimal_separator = diedre::system::ReadUserSeparator();
}

void ReadUserFormatSettings() {
  SetThreadLocale(GetUserDefaultLCID());
  g_decimal_separator = diedre::system::ReadUserSeparator();
}

TApplication* Application() { return g_application; }

TApplication::TApplication(HINSTANCE instance)
    : instance_(instance),
      title_(TitleFromProgramPath(ProgramPath())),
      out_of_memory_text_(FromUtf8(numeric::DisplayText(numeric::messages::kOutOfMemory))),
      unexpected_error_text_(FromUtf8(numeric::DisplayText(numeric::messages::kUnexpectedError))) {
  icon_ = static_cast<HICON>(LoadImageW(instance, MAINICON_NAME, IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                        GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  small_icon_ = static_cast<HICON>(LoadImageW(instance, MAINICON_NAME, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                              GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  if (icon_ == nullptr) icon_ = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION

  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &TApplication::WindowProc;
  window_class.hInstance = instance;
  window_class.hIcon = icon_;
  window_class.hIconSm = small_icon_;
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  window_class.lpszClassName = kWindowClass;
  if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "RegisterClassExW");
  }
  g_application = this;
  // No size, in the middle of the screen: it shows nothing of its own, but
  // once visible it is the program's entry in the task bar.
  handle_ = CreateWindowExW(0, kWindowClass, title_.c_str(),
                            WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                            GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr,
                            nullptr, instance, this);
  if (handle_ == nullptr) {
    g_application = nullptr;
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateWindowExW");
  }
  SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  if (small_icon_ != nullptr) SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_));
}

TApplication::~TApplication() {
  forms_.clear();
  if (handle_ != nullptr) DestroyWindow(handle_);
  if (icon_ != nullptr) DestroyIcon(icon_);
  if (small_icon_ != nullptr) DestroyIcon(small_icon_);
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
      ShowWindow(handle_, SW_SHOWMINNOACTIVE);
      return;
    case StartRequest::kMaximized:
      SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                   SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
      ShowWindow(form->Handle(), SW_SHOWMAXIMIZED);
      break;
    case StartRequest::kNormal:
      SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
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
  ShowWindow(handle_, SW_MINIMIZE);
}

void TApplication::Restore() {
  if (IsIconic(handle_)) ShowWindow(handle_, SW_RESTORE);
  if (!IsWindowVisible(handle_)) {
    SetWindowPos(handle_, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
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
      const std::wstring shown = BreakLongWordsForMessageBox(box.text, handle_);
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
  MessageBoxW(handle_, text, title, style);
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

LRESULT CALLBACK TApplication::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  TApplication* self = WindowObject<TApplication>(hwnd, message, lparam);
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (message == WM_NCCREATE) self->handle_ = hwnd;
  try {
    return self->HandleMessage(message, wparam, lparam);
  } catch (...) {
    self->ShowCurrentException();
  }
  return 0;
}

void TApplication::ShowCurrentException() noexcept {
  try {
    throw;
  } catch (const numeric::EError& error) {
    ShowException(error);
  } catch (const std::bad_alloc&) {
    ShowOutOfMemory();
  } catch (...) {
    ShowUnexpectedError();
  }
}

LRESULT TApplication::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SYSCOMMAND:
      return OnSysCommand(wparam, lparam);
    case WM_SETTINGCHANGE:
      return OnSettingChange(wparam, lparam);
    case WM_CLOSE:
      return OnClose();
    case WM_NCDESTROY:
      SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
      handle_ = nullptr;
      return 0;
    default:
      return DefWindowProcW(handle_, message, wparam, lparam);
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
      return DefWindowProcW(handle_, WM_SYSCOMMAND, wparam, lparam);
  }
}

LRESULT TApplication::OnSettingChange(WPARAM wparam, LPARAM lparam) {
  // Whatever changed, the number format is read again, for the user's
  // default locale.
  ReadUserFormatSettings();
  return DefWindowProcW(handle_, WM_SETTINGCHANGE, wparam, lparam);
}

LRESULT TApplication::OnClose() {
  // Closing the task-bar entry closes the main form, which ends the program.
  if (TForm* form = MainForm(); form != nullptr && form->Handle() != nullptr) {
    PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
  }
  return 0;
}

}  // namespace platform::win32
