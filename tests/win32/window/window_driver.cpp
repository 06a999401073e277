// Drives the real window from another process, as a user and the system do:
// it starts diedre.exe (with the show requests a launcher passes), finds its
// windows, reads texts, focus and selections through window messages, and
// types and clicks with SendInput. What the window should show at start
// (caption, texts, tab order, designed place and size) is read from the form
// table the build's reader made from form/diedre.ui.
//
// The decimal separator's change is checked in the form test, in-process:
// Wine keeps each process's copy of the regional settings until it ends, so a
// change made by another process does not reach GetLocaleInfoEx there.
//
//   win32_window_driver.exe <diedre.exe> <scratch folder>
//
// When DIEDRE_SCREENSHOTS is set, it leaves <name>.request in the scratch
// folder at the moments worth a picture (the window showing the angle, the
// box with a long message) and waits (at most 20 s) for <name>.done: the
// script that runs it takes the screenshot then. Exit 0 when every check held.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "form/win32_form_table.h"
#include "system/utf16.h"

namespace {

namespace index = platform::win32::generated::index;
using platform::win32::generated::kControls;
using platform::win32::generated::kForm;

const std::wstring kCaption = kForm.caption;
constexpr wchar_t kStartupAngle[] = L"126.788833558909";
constexpr DWORD kDeadline = 10000;  // ms; only a fault waits this long
// A start on a loaded machine (a new Wine desktop, the fonts) may take longer.
constexpr DWORD kStartDeadline = 60000;

int g_failures = 0;

void Fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::fputs("FAIL: ", stdout);
  std::vfprintf(stdout, format, args);
  std::fputc('\n', stdout);
  va_end(args);
  std::fflush(stdout);
  ++g_failures;
}

void Step(const char* what) {
  std::printf("-- %s\n", what);
  std::fflush(stdout);
}

std::string Narrow(const std::wstring& w) { return diedre::system::ToUtf8(w); }

bool WaitFor(const std::function<bool()>& condition, DWORD timeout = kDeadline) {
  const ULONGLONG end = GetTickCount64() + timeout;
  while (!condition()) {
    if (GetTickCount64() > end) return false;
    Sleep(10);
  }
  return true;
}

// A message the program's thread has not answered within the deadline reads
// as this text, which no window of the program holds: an unanswered question
// never passes for an empty box or caption. The thread is waited for however
// long it has gone without reading its messages (no SMTO_ABORTIFHUNG): while
// it starts, or on a loaded machine, it may be busy for seconds.
constexpr wchar_t kNoAnswer[] = L"(no answer from the program)";

std::wstring Text(HWND hwnd) {
  DWORD_PTR length = 0;
  if (SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kDeadline, &length) == 0) return kNoAnswer;
  std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
  DWORD_PTR got = 0;
  if (SendMessageTimeoutW(hwnd, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), SMTO_NORMAL,
                          kDeadline, &got) == 0) {
    return kNoAnswer;
  }
  buffer.resize(std::min<std::size_t>(static_cast<std::size_t>(got), buffer.size() - 1));
  return buffer;
}

void SetText(HWND hwnd, const std::wstring& text) {
  SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Whether the visible windows of a thread, and their controls, have painted
// all they were asked to: none has a part left to paint.
bool Painted(DWORD thread) {
  bool painted = true;
  EnumThreadWindows(
      thread,
      [](HWND top, LPARAM state) -> BOOL {
        const WNDENUMPROC check = [](HWND hwnd, LPARAM s) -> BOOL {
          if (IsWindowVisible(hwnd) && GetUpdateRect(hwnd, nullptr, FALSE)) *reinterpret_cast<bool*>(s) = false;
          return TRUE;
        };
        check(top, state);
        EnumChildWindows(top, check, state);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&painted));
  return painted;
}

// Asks the script that runs the driver for a screenshot named `name` once
// the program has painted its windows, and waits for it.
void Screenshot(const std::wstring& scratch, const wchar_t* name, DWORD thread) {
  if (GetEnvironmentVariableW(L"DIEDRE_SCREENSHOTS", nullptr, 0) == 0) return;
  if (!WaitFor([thread] { return Painted(thread); })) {
    Fail("the program's windows were not painted for %s", Narrow(name).c_str());
  }
  const std::wstring request = scratch + L"\\" + name + L".request", done = scratch + L"\\" + name + L".done";
  HANDLE f = CreateFileW(request.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
  WaitFor([&] { return GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000);
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t buffer[64] = {};
  GetClassNameW(hwnd, buffer, 64);
  return buffer;
}

// (-1, -1), never a selection, when the program does not answer.
std::pair<int, int> Selection(HWND edit) {
  DWORD_PTR result = 0;
  if (SendMessageTimeoutW(edit, EM_GETSEL, 0, 0, SMTO_NORMAL, kDeadline, &result) == 0) return {-1, -1};
  return {LOWORD(result), HIWORD(result)};
}

// --- Input -------------------------------------------------------------------

void SendKey(WORD key, bool shift = false) {
  std::vector<INPUT> inputs;
  const auto add = [&inputs](WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    if (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN) in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    inputs.push_back(in);
  };
  if (shift) add(VK_SHIFT, false);
  add(key, false);
  add(key, true);
  if (shift) add(VK_SHIFT, true);
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void TypeText(const wchar_t* text) {
  std::vector<INPUT> inputs;
  for (const wchar_t* c = text; *c != 0; ++c) {
    for (const DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
      INPUT in{};
      in.type = INPUT_KEYBOARD;
      in.ki.wScan = *c;
      in.ki.dwFlags = KEYEVENTF_UNICODE | up;
      inputs.push_back(in);
    }
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void ClickAt(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  const int w = GetSystemMetrics(SM_CXSCREEN) - 1, h = GetSystemMetrics(SM_CYSCREEN) - 1;
  INPUT in[3] = {};
  for (INPUT& i : in) {
    i.type = INPUT_MOUSE;
    i.mi.dx = MulDiv(p.x, 65535, w);
    i.mi.dy = MulDiv(p.y, 65535, h);
  }
  // The press and the release carry the place too: a button event alone
  // happens wherever the pointer is, and on a loaded machine the pointer's
  // move may not have reached the X server yet (the click then lands where
  // the previous one did).
  in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  in[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
  in[2].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &in[0], sizeof(INPUT));
  WaitFor([&p] {
    POINT now{};
    return GetCursorPos(&now) && std::abs(now.x - p.x) <= 1 && std::abs(now.y - p.y) <= 1;
  }, 2000);
  SendInput(2, &in[1], sizeof(INPUT));
}

// --- The program under test -----------------------------------------------------

struct Program {
  PROCESS_INFORMATION process{};
  HWND app = nullptr;   // the application window: title, task-bar entry
  HWND form = nullptr;  // Form1
  DWORD thread = 0;

  HWND Control(std::size_t i) const { return GetDlgItem(form, 1000 + static_cast<int>(i)); }
  HWND Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(thread, &info);
    return info.hwndFocus;
  }
  HWND Active() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(thread, &info);
    return info.hwndActive;
  }
  std::string FocusName() const {
    HWND f = Focus();
    const int id = f == nullptr ? 0 : GetDlgCtrlID(f) - 1000;
    if (f == nullptr || GetParent(f) != form || id < 0 || id >= static_cast<int>(std::size(kControls))) {
      return "(none)";
    }
    return Narrow(kControls[id].name);
  }
  // A top-level window of the program's thread of `window_class`.
  HWND FindTopLevel(const wchar_t* window_class) const {
    struct Search {
      DWORD thread;
      const wchar_t* cls;
      HWND found;
    } search{thread, window_class, nullptr};
    EnumThreadWindows(
        thread,
        [](HWND hwnd, LPARAM p) -> BOOL {
          auto* s = reinterpret_cast<Search*>(p);
          if (ClassOf(hwnd) == s->cls) {
            s->found = hwnd;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
};

// Returns once the program's thread has finished the message it was handling
// and reads its messages again: a message sent from another thread is
// answered only then. A key or a click changes several things in one
// handler (the focus first, then the selection or the button's look), and
// another process can see the first before the others are made: once the
// first shows, the rest is read after this.
void Settle(const Program& p) {
  DWORD_PTR ignored = 0;
  if (SendMessageTimeoutW(p.form, WM_NULL, 0, 0, SMTO_NORMAL, kDeadline, &ignored) == 0) {
    Fail("the program does not answer (error %lu)", GetLastError());
  }
}

bool Start(const std::wstring& path, int show, Program& program) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  if (show >= 0) {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(show);
  }
  std::wstring command = L"\"" + path + L"\"";
  if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &program.process)) {
    Fail("cannot start %s (error %lu)", Narrow(path).c_str(), GetLastError());
    return false;
  }
  program.thread = program.process.dwThreadId;
  // Until the program has started its message loop with nothing left to do:
  // its windows made and shown, the form active. Wine answers WAIT_FAILED
  // while the new process has not yet set itself up as a program with
  // windows, which on a loaded machine may outlast CreateProcess by far.
  const ULONGLONG end = GetTickCount64() + kStartDeadline;
  DWORD idle = WAIT_FAILED;
  while ((idle = WaitForInputIdle(program.process.hProcess, kStartDeadline)) == WAIT_FAILED &&
         WaitForSingleObject(program.process.hProcess, 0) == WAIT_TIMEOUT && GetTickCount64() < end) {
    Sleep(10);
  }
  if (idle != 0) {
    Fail("the program did not come to wait for input (%s)", idle == WAIT_TIMEOUT ? "timed out" : "failed");
    return false;
  }
  if (!WaitFor([&] {
        program.app = program.FindTopLevel(L"TApplication");
        program.form = program.FindTopLevel(L"TForm1");
        return program.app != nullptr && program.form != nullptr && program.Control(index::Calcul) != nullptr;
      })) {
    Fail("the program's windows did not appear");
    return false;
  }
  Settle(program);
  return true;
}

void Close(Program& program) {
  PostMessageW(program.form, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(program.process.hProcess, kDeadline) != WAIT_OBJECT_0) {
    Fail("the program did not end when its form was closed");
    TerminateProcess(program.process.hProcess, 3);
  } else {
    DWORD code = 99;
    GetExitCodeProcess(program.process.hProcess, &code);
    if (code != 0) Fail("exit code %lu after closing", code);
  }
  CloseHandle(program.process.hProcess);
  CloseHandle(program.process.hThread);
  program = Program{};
}

#define CHECK(condition, ...) \
  do {                        \
    if (!(condition)) Fail(__VA_ARGS__); \
  } while (0)

// The focus moves first in the handler of a key or a click: what the
// handler does after it is read once the program has settled.
void ExpectFocus(const Program& p, const char* name, const char* after) {
  if (!WaitFor([&] { return p.FocusName() == name; })) {
    Fail("%s: focus in %s, expected %s", after, p.FocusName().c_str(), name);
  }
  Settle(p);
}

void ExpectAngle(const Program& p, const wchar_t* angle, const char* after) {
  if (!WaitFor([&] { return Text(p.Control(index::ed_Angl)) == angle; })) {
    Fail("%s: ed_Angl shows '%s', expected '%s'", after, Narrow(Text(p.Control(index::ed_Angl))).c_str(),
         Narrow(angle).c_str());
  }
}

// --- The message box ------------------------------------------------------------

// 32 x 32 pixels, top-down, 0x00RRGGBB.
using Picture = std::vector<DWORD>;

Picture Capture(HDC source, int x, int y, COLORREF background, HICON icon) {
  Picture pixels(32 * 32, 0);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = 32;
  info.bmiHeader.biHeight = -32;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  if (source != nullptr) {
    BitBlt(dc, 0, 0, 32, 32, source, x, y, SRCCOPY);
  } else {
    SetDCBrushColor(dc, background);
    RECT all{0, 0, 32, 32};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    DrawIconEx(dc, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
  }
  GdiFlush();
  std::memcpy(pixels.data(), bits, pixels.size() * sizeof(DWORD));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  for (DWORD& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

// Which of the system's message-box icons the icon control shows on screen:
// the one whose picture differs from it in the fewest pixels.
const wchar_t* ShownIcon(HWND control) {
  POINT origin{0, 0};
  ClientToScreen(control, &origin);
  HDC screen = GetDC(nullptr);
  const Picture shown = Capture(screen, origin.x, origin.y, 0, nullptr);
  ReleaseDC(nullptr, screen);
  const COLORREF corner = RGB((shown[0] >> 16) & 0xFF, (shown[0] >> 8) & 0xFF, shown[0] & 0xFF);
  const struct {
    const wchar_t* name;
    LPCWSTR id;
  } icons[] = {{L"stop", IDI_HAND}, {L"question", IDI_QUESTION}, {L"exclamation", IDI_EXCLAMATION},
               {L"information", IDI_ASTERISK}};
  const wchar_t* best = L"none";
  std::size_t best_difference = shown.size() / 10;  // a match differs in few pixels
  for (const auto& icon : icons) {
    const Picture drawn = Capture(nullptr, 0, 0, corner, LoadIconW(nullptr, icon.id));
    std::size_t difference = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) difference += shown[i] != drawn[i];
    if (difference < best_difference) {
      best_difference = difference;
      best = icon.name;
    }
  }
  return best;
}

struct Box {
  HWND hwnd = nullptr;
  std::wstring title;
  std::wstring text;
  std::vector<std::wstring> buttons;
  const wchar_t* icon = L"none";
};

Box ReadBox(HWND hwnd) {
  Box box;
  box.hwnd = hwnd;
  box.title = Text(hwnd);
  for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    const std::wstring cls = ClassOf(child);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (cls == L"Button") {
      box.buttons.push_back(Text(child));
    } else if (cls == L"Static" && (style & SS_TYPEMASK) == SS_ICON) {
      box.icon = ShownIcon(child);
    } else if (cls == L"Static" && !Text(child).empty()) {
      box.text = Text(child);
    }
  }
  return box;
}

// --- The scenarios --------------------------------------------------------------

// The controls' names in tab order.
std::vector<std::string> TabOrder() {
  std::vector<std::string> order(kForm.tab_stops);
  for (const auto& control : kControls) {
    if (control.tab_order != platform::win32::kNoTabStop) {
      order.at(static_cast<std::size_t>(control.tab_order)) = Narrow(control.name);
    }
  }
  return order;
}
const std::vector<std::string> kTabOrder = TabOrder();

void StartupState(const Program& p) {
  Step("start-up state");
  CHECK(Text(p.form) == kCaption, "form caption '%s'", Narrow(Text(p.form)).c_str());
  CHECK(Text(p.app) == L"diedre", "application title '%s', expected 'diedre'", Narrow(Text(p.app)).c_str());
  CHECK(GetWindow(p.form, GW_OWNER) == p.app, "the form is not owned by the application window");
  CHECK(IsWindowVisible(p.app) && GetWindow(p.app, GW_OWNER) == nullptr,
        "the application window is not a visible unowned window (the task-bar entry)");
  CHECK((GetWindowLongW(p.form, GWL_EXSTYLE) & WS_EX_APPWINDOW) == 0, "the form has a task-bar entry of its own");
  // Every box and the button with its designed text.
  for (std::size_t i = 0; i < std::size(kControls); ++i) {
    const auto kind = kControls[i].kind;
    if (kind != platform::win32::ControlKind::kEdit && kind != platform::win32::ControlKind::kButton) continue;
    CHECK(Text(p.Control(i)) == kControls[i].text, "%s holds '%s', expected '%s'", Narrow(kControls[i].name).c_str(),
          Narrow(Text(p.Control(i))).c_str(), Narrow(kControls[i].text).c_str());
  }
  ExpectFocus(p, kTabOrder.front().c_str(), "at start");
  CHECK(Selection(p.Control(index::ed_xa)) == std::make_pair(0, 2), "at start ed_xa selects %d..%d, expected 0..2",
        Selection(p.Control(index::ed_xa)).first, Selection(p.Control(index::ed_xa)).second);
  CHECK(p.Active() == p.form, "the form is not the active window");
}

void TabCycle(const Program& p) {
  Step("Tab and Shift+Tab");
  const std::size_t n = kTabOrder.size();
  for (std::size_t step = 1; step <= n; ++step) {
    SendKey(VK_TAB);
    const char* want = kTabOrder[step % n].c_str();
    ExpectFocus(p, want, "Tab");
    HWND f = p.Focus();
    if (ClassOf(f) == L"Edit") {
      const int length = static_cast<int>(Text(f).size());
      CHECK(Selection(f) == std::make_pair(0, length), "Tab into %s: selection %d..%d, expected the whole text",
            want, Selection(f).first, Selection(f).second);
    }
  }
  for (std::size_t step = 1; step <= n; ++step) {
    SendKey(VK_TAB, true);
    ExpectFocus(p, kTabOrder[(n - step) % n].c_str(), "Shift+Tab");
  }
}

void KeysAndCalcul(const Program& p, const std::wstring& scratch) {
  Step("Enter in a box, Escape and arrows on the button, Space on the button");
  // Enter in ed_xa does nothing; the Tab after it shows that it was handled.
  SendKey(VK_RETURN);
  SendKey(VK_TAB);
  ExpectFocus(p, "ed_ya", "Enter then Tab");
  CHECK(Text(p.Control(index::ed_Angl)).empty(), "Enter in a box ran the command");
  SendKey(VK_TAB, true);
  SendKey(VK_TAB, true);
  ExpectFocus(p, "Calcul", "Shift+Tab twice from ed_ya");
  CHECK((GetWindowLongW(p.Control(index::Calcul), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON,
        "the focused button is not drawn as the default button");
  SendKey(VK_ESCAPE);
  SendKey(VK_RIGHT);
  ExpectFocus(p, "ed_xa", "Right on Calcul");
  CHECK(Text(p.Control(index::ed_Angl)).empty(), "Escape on the button ran the command");
  CHECK((GetWindowLongW(p.Control(index::Calcul), GWL_STYLE) & BS_TYPEMASK) == BS_PUSHBUTTON,
        "the button stays drawn as the default button without the focus");
  SendKey(VK_TAB, true);
  ExpectFocus(p, "Calcul", "Shift+Tab from ed_xa");
  SendKey(VK_LEFT);
  ExpectFocus(p, "ed_Angl", "Left on Calcul");
  SendKey(VK_TAB);
  ExpectFocus(p, "Calcul", "Tab from ed_Angl");
  SendKey(VK_SPACE);
  ExpectAngle(p, kStartupAngle, "Space on Calcul");

  Screenshot(scratch, L"diedre-windows", p.thread);

  Step("a click on Calcul");
  SetText(p.Control(index::ed_Angl), L"");
  RECT button;
  GetClientRect(p.Control(index::Calcul), &button);
  ClickAt(p.Control(index::Calcul), button.right / 2, button.bottom / 2);
  ExpectAngle(p, kStartupAngle, "a click on Calcul");
  ExpectFocus(p, "Calcul", "a click on Calcul");

  Step("arrows in a box move the caret, Up and Down as Left and Right");
  SendKey(VK_RIGHT);
  ExpectFocus(p, "ed_xa", "Right on Calcul");
  HWND za = p.Control(index::ed_xa);  // "20"
  const struct {
    WORD key;
    int caret;
  } arrows[] = {{VK_RIGHT, 2}, {VK_DOWN, 2}, {VK_LEFT, 0}, {VK_UP, 0}};
  for (const auto& row : arrows) {
    SendMessageW(za, EM_SETSEL, 1, 1);
    SendKey(row.key);
    const bool moved = WaitFor([&] { return Selection(za) == std::make_pair(row.caret, row.caret); }, 2000);
    CHECK(moved, "key %u in ed_xa: selection %d..%d, expected the caret at %d", row.key, Selection(za).first,
          Selection(za).second, row.caret);
    CHECK(p.FocusName() == "ed_xa", "key %u in ed_xa moved the focus to %s", row.key, p.FocusName().c_str());
  }
  CHECK(Text(za) == L"20", "the arrows changed ed_xa to '%s'", Narrow(Text(za)).c_str());

  Step("typing into a box reached by Tab replaces its text");
  SendKey(VK_TAB, true);
  ExpectFocus(p, "Calcul", "Shift+Tab from ed_xa");
  SendKey(VK_TAB);
  ExpectFocus(p, "ed_xa", "Tab from Calcul");
  TypeText(L"-7,5");
  if (!WaitFor([&] { return Text(za) == L"-7,5"; }, 2000)) {
    Fail("typing into ed_xa gave '%s', expected '-7,5'", Narrow(Text(za)).c_str());
  }
  SetText(za, L"20");
  SendKey(VK_TAB, true);
  ExpectFocus(p, "Calcul", "Shift+Tab from ed_xa");

  Step("a click in a box selects nothing");
  RECT r;
  GetClientRect(p.Control(index::ed_ya), &r);
  ClickAt(p.Control(index::ed_ya), r.right / 2, r.bottom / 2);
  ExpectFocus(p, "ed_ya", "click in ed_ya");
  const auto [start, end] = Selection(p.Control(index::ed_ya));
  CHECK(start == end, "a click in ed_ya selected %d..%d", start, end);
}

void CloseBox(const Program& p, HWND dialog) {
  SendKey(VK_RETURN);
  if (!WaitFor([&] { return !IsWindow(dialog); })) Fail("the message box did not close on Enter");
  CHECK(WaitFor([&] { return IsWindowEnabled(p.form) != FALSE; }), "the form is not enabled again");
  CHECK(WaitFor([&] { return p.Active() == p.form; }), "the form is not active again");
}

void EmptyBoxMessage(const Program& p) {
  Step("the empty box's message box");
  SendMessageW(p.Control(index::ed_xa), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  SendKey(VK_TAB, true);
  SendKey(VK_TAB, true);
  ExpectFocus(p, "Calcul", "Shift+Tab twice from ed_ya");
  SendKey(VK_RETURN);
  HWND dialog = nullptr;
  if (!WaitFor([&] { return (dialog = p.FindTopLevel(L"#32770")) != nullptr && IsWindowVisible(dialog); })) {
    Fail("no message box after Calcul with an empty box");
    return;
  }
  const Box box = ReadBox(dialog);
  CHECK(box.title == L"diedre", "message box title '%s'", Narrow(box.title).c_str());
  CHECK(box.text == L"'' n'est pas une valeur flottante correcte.", "message box text '%s'",
        Narrow(box.text).c_str());
  CHECK(box.buttons.size() == 1 && box.buttons[0] == L"OK", "message box buttons: %zu, first '%s'",
        box.buttons.size(), box.buttons.empty() ? "" : Narrow(box.buttons[0]).c_str());
  // The icon is read from the screen: the box may not have painted it yet.
  const wchar_t* icon = box.icon;
  WaitFor([&] { return std::wstring(icon = ReadBox(dialog).icon) == L"stop"; });
  CHECK(std::wstring(icon) == L"stop", "the message box shows the icon '%s', not the stop icon", Narrow(icon).c_str());
  CHECK(GetWindow(dialog, GW_OWNER) == p.app, "the message box is not owned by the application window");
  CHECK((GetWindowLongW(dialog, GWL_STYLE) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME)) == 0,
        "the message box can be minimised, maximised or resized");
  CHECK(!IsWindowEnabled(p.form), "the form stays enabled while the message box is open");
  CloseBox(p, dialog);
  ExpectAngle(p, kStartupAngle, "after the message box");
  ExpectFocus(p, "Calcul", "after the message box");
  SendMessageW(p.Control(index::ed_xa), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"20"));
}

// A rejected text of 4054 characters gives a message of 4097 with its period,
// one word with no place to break: the box must show all of it on the screen.
void LongMessage(const Program& p, const std::wstring& scratch) {
  Step("a long message can be read whole");
  const std::wstring rejected(4054, L'x');
  const std::wstring expected = L"'" + rejected + L"' n'est pas une valeur flottante correcte.";
  SetText(p.Control(index::ed_xa), rejected);
  ExpectFocus(p, "Calcul", "before the long message");
  SendKey(VK_RETURN);
  HWND dialog = nullptr;
  if (!WaitFor([&] { return (dialog = p.FindTopLevel(L"#32770")) != nullptr && IsWindowVisible(dialog); })) {
    Fail("no message box after Calcul with a 4054-character text");
    SetText(p.Control(index::ed_xa), L"20");
    return;
  }
  const Box box = ReadBox(dialog);
  // The long word may be broken into lines; nothing else may change.
  std::wstring unbroken = box.text;
  std::erase(unbroken, L'\n');
  CHECK(unbroken == expected, "the box holds %zu characters, expected the %zu of the message", unbroken.size(),
        expected.size());
  CHECK(box.buttons.size() == 1, "the box has %zu buttons", box.buttons.size());

  // The whole box lies in the screen's work area, and its text control is
  // high enough for the text broken into lines of its width (the box's own
  // font and rule: words broken where needed).
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor);
  RECT outer;
  GetWindowRect(dialog, &outer);
  CHECK(outer.left >= monitor.rcWork.left && outer.top >= monitor.rcWork.top &&
            outer.right <= monitor.rcWork.right && outer.bottom <= monitor.rcWork.bottom,
        "the box (%ld, %ld)-(%ld, %ld) runs past the screen's work area (%ld, %ld)-(%ld, %ld)", outer.left,
        outer.top, outer.right, outer.bottom, monitor.rcWork.left, monitor.rcWork.top, monitor.rcWork.right,
        monitor.rcWork.bottom);
  HWND text_control = nullptr;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassOf(child) == L"Static" && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON &&
        !Text(child).empty()) {
      text_control = child;
    }
  }
  if (text_control == nullptr) {
    Fail("no text in the long message's box");
  } else {
    RECT client;
    GetClientRect(text_control, &client);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    RECT needed{0, 0, client.right, 0};
    DrawTextW(dc, box.text.c_str(), static_cast<int>(box.text.size()), &needed,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    CHECK(needed.right <= client.right && needed.bottom <= client.bottom,
          "the text needs %ld x %ld pixels, its control has %ld x %ld", needed.right, needed.bottom, client.right,
          client.bottom);
    POINT corner{client.right, client.bottom};
    ClientToScreen(text_control, &corner);
    CHECK(corner.x <= outer.right && corner.y <= outer.bottom, "the text control runs past the box");
    std::printf("long message: box %ld x %ld, its text %ld x %ld\n", outer.right - outer.left,
                outer.bottom - outer.top, client.right, client.bottom);
  }
  Screenshot(scratch, L"long-message", p.thread);
  CloseBox(p, dialog);
  ExpectAngle(p, kStartupAngle, "after the long message");
  SetText(p.Control(index::ed_xa), L"20");
}

void StartRequests(const std::wstring& exe) {
  Step("started maximised");
  Program p;
  if (Start(exe, SW_SHOWMAXIMIZED, p)) {
    CHECK(WaitFor([&] { return IsZoomed(p.form) != FALSE; }), "the form is not maximised");
    CHECK(IsWindowVisible(p.app), "no task-bar entry");
    Close(p);
  }
  Step("started minimised without activation, then restored");
  if (Start(exe, SW_SHOWMINNOACTIVE, p)) {
    // WaitForInputIdle returned: the program is in its message loop, past
    // showing its windows. The entry's state is polled for, not slept for.
    CHECK(WaitFor([&] { return IsWindowVisible(p.app) && IsIconic(p.app); }), "no minimised task-bar entry");
    CHECK(!IsWindowVisible(p.form), "the form shows although the program started minimised");
    PostMessageW(p.app, WM_SYSCOMMAND, SC_RESTORE, 0);
    CHECK(WaitFor([&] { return IsWindowVisible(p.form) != FALSE; }), "restoring the entry does not show the form");
    Settle(p);
    CHECK(!IsIconic(p.form) && !IsZoomed(p.form), "the restored form is not in its normal state");
    RECT r;
    GetWindowRect(p.form, &r);
    CHECK(r.left == kForm.left && r.top == kForm.top && r.right - r.left == kForm.width &&
              r.bottom - r.top == kForm.height,
          "restored at (%ld, %ld) %ld x %ld, expected (%d, %d) %d x %d", r.left, r.top, r.right - r.left,
          r.bottom - r.top, kForm.left, kForm.top, kForm.width, kForm.height);
    ExpectFocus(p, "ed_xa", "after the restore");
    Close(p);
  }
}

void TitleFromFileName(const std::wstring& exe, const std::wstring& scratch) {
  Step("the title comes from the program file's name");
  const std::wstring copy = scratch + L"\\MY.TOOL.EXE";
  if (!CopyFileW(exe.c_str(), copy.c_str(), FALSE)) {
    Fail("cannot copy the program (error %lu)", GetLastError());
    return;
  }
  Program p;
  if (Start(copy, -1, p)) {
    CHECK(Text(p.app) == L"My", "MY.TOOL.EXE gives the title '%s', expected 'My'", Narrow(Text(p.app)).c_str());
    CHECK(Text(p.form) == kCaption, "the form's caption changed with the file name");
    Close(p);
  }
  DeleteFileW(copy.c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: win32_window_driver <diedre.exe> <scratch folder>\n");
    return 2;
  }
  const std::wstring exe = argv[1], scratch = argv[2];

  Program p;
  if (!Start(exe, -1, p)) return 1;
  SetForegroundWindow(p.form);
  StartupState(p);
  TabCycle(p);
  KeysAndCalcul(p, scratch);
  EmptyBoxMessage(p);
  LongMessage(p, scratch);
  Close(p);

  StartRequests(exe);
  TitleFromFileName(exe, scratch);

  std::printf("%s: %d failed check(s)\n", g_failures == 0 ? "PASS" : "FAIL", g_failures);
  return g_failures == 0 ? 0 : 1;
}
