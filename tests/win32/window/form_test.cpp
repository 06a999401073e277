// The Windows form held against the form description form/diedre.ui, as the
// build's one reader of it gives it (the form table, itself held against the
// designed form in tests/form): each control's place, size, text and class,
// the tab order, the font, the caption and the designed place; then the
// keys, the focus, the scroll bars, the painted labels and picture, the
// error display, and the application window.
//
// Runs under Wine on an X server of its own (run_under_xvfb.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "app/win32/diedre.h"
#include "form/win32_form_table.h"
#include "numeric/extended.h"
#include "platform/win32/application.h"
#include "platform/win32/resource.h"
#include "platform/win32/text.h"

#include <commctrl.h>  // after windows.h

namespace win32 = platform::win32;
namespace index = platform::win32::generated::index;

std::string g_program_path;  // diedre.exe, when given

namespace {

constexpr const wchar_t kStartupAngle[] = L"126.788833558909";

// --- The description, as the build's reader gave it ---------------------------

struct UiControl {
  std::string name;
  win32::ControlKind kind;
  RECT rect;  // left, top, right, bottom
  std::string text;
};

struct Ui {
  std::string caption;
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
  std::string font;
  int font_height = 0;
  SIZE canvas_minimum{0, 0};
  std::vector<UiControl> controls;  // in creation order, the form and canvas left out
  std::vector<std::string> tab_order;
};

Ui ReadUi() {
  namespace generated = platform::win32::generated;
  const win32::FormDescription& form = generated::kForm;
  Ui out;
  out.caption = win32::ToUtf8(form.caption);
  out.width = form.width;
  out.height = form.height;
  out.left = form.left;
  out.top = form.top;
  out.font = win32::ToUtf8(form.font_face);
  out.font_height = form.font_height;
  out.canvas_minimum = SIZE{generated::kCanvasWidth, generated::kCanvasHeight};
  out.tab_order.resize(form.tab_stops);
  for (const win32::ControlDescription& c : form.controls) {
    const win32::Bounds& b = c.bounds;
    out.controls.push_back(
        UiControl{win32::ToUtf8(c.name), c.kind, RECT{b.left, b.top, b.left + b.width, b.top + b.height},
                  win32::ToUtf8(c.text)});
    if (c.tab_order != win32::kNoTabStop) {
      out.tab_order.at(static_cast<std::size_t>(c.tab_order)) = out.controls.back().name;
    }
  }
  return out;
}

std::wstring Wide(const std::string& s) { return win32::FromUtf8(s); }

std::wstring WindowText(HWND hwnd) {
  wchar_t buffer[512] = {};
  GetWindowTextW(hwnd, buffer, 512);
  return buffer;
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t buffer[64] = {};
  GetClassNameW(hwnd, buffer, 64);
  return buffer;
}

RECT RectInParent(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string Describe(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right - r.left) +
         " x " + std::to_string(r.bottom - r.top) + ")";
}

// The shift, control and alt keys as the next key message sees them.
void HoldKeys(bool shift, bool ctrl, bool alt) {
  BYTE state[256] = {};
  GetKeyboardState(state);
  state[VK_SHIFT] = shift ? 0x80 : 0;
  state[VK_CONTROL] = ctrl ? 0x80 : 0;
  state[VK_MENU] = alt ? 0x80 : 0;
  SetKeyboardState(state);
}

void Key(HWND hwnd, WPARAM key, wchar_t character = 0) {
  SendMessageW(hwnd, WM_KEYDOWN, key, 1);
  if (character != 0) SendMessageW(hwnd, WM_CHAR, character, 1);
  SendMessageW(hwnd, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

// --- The fixture: an application with its main form shown -----------------

class FormFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_ = ReadUi();
    app_ = std::make_unique<win32::TApplication>(GetModuleHandleW(nullptr));
    app_->SetErrorDisplay([this](const win32::ErrorBox& box) { boxes_.push_back(box); });
    form_ = app_->CreateForm<diedre::TForm1>();
    app_->ShowMainForm(win32::StartRequest::kNormal);
    SetForegroundWindow(form_->Handle());
    app_->ProcessMessages();
    HoldKeys(false, false, false);
  }
  void TearDown() override {
    HoldKeys(false, false, false);
    app_.reset();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  HWND Control(std::size_t i) const { return form_->ControlHandle(i); }
  std::size_t Index(const std::string& name) const {
    for (std::size_t i = 0; i < form_->Description().controls.size(); ++i) {
      if (win32::ToUtf8(form_->Description().controls[i].name) == name) return i;
    }
    ADD_FAILURE() << "no control " << name;
    return 0;
  }
  std::string FocusName() const {
    const std::size_t i = form_->IndexOf(GetFocus());
    return i < form_->Description().controls.size() ? win32::ToUtf8(form_->Description().controls[i].name)
                                                     : std::string("(none)");
  }
  std::pair<int, int> Selection(std::size_t i) const {
    DWORD start = 0, end = 0;
    SendMessageW(Control(i), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start), static_cast<int>(end)};
  }
  std::wstring Angle() const { return form_->Text(index::ed_Angl); }

  Ui ui_;
  std::unique_ptr<win32::TApplication> app_;
  diedre::TForm1* form_ = nullptr;
  std::vector<win32::ErrorBox> boxes_;
};

// The runs at other screen resolutions (win32.form.dpi144) take every suite
// whose name ends in "Dpi", and fail when there is none: the layout, and what
// a scaled form must still do. The run at 96 pixels per inch takes every test.
class FormDpi : public FormFixture {};

// --- The form against the description ---------------------------------------

TEST_F(FormFixture, WindowIsTheDescribedOne) {
  HWND form = form_->Handle();
  EXPECT_EQ(ClassOf(form), L"TForm1");
  EXPECT_EQ(WindowText(form), Wide(ui_.caption));
  RECT outer;
  GetWindowRect(form, &outer);
  EXPECT_EQ(outer.left, ui_.left);
  EXPECT_EQ(outer.top, ui_.top);
  EXPECT_EQ(outer.right - outer.left, ui_.width);
  EXPECT_EQ(outer.bottom - outer.top, ui_.height);
  const LONG style = GetWindowLongW(form, GWL_STYLE);
  EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW) << "sizeable, system menu, minimise and maximise boxes";
  // Owned by the application window, which bears the task-bar entry.
  EXPECT_EQ(GetWindow(form, GW_OWNER), app_->Handle());
  EXPECT_EQ(GetWindowLongW(form, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
  EXPECT_EQ(GetWindow(app_->Handle(), GW_OWNER), nullptr);
  EXPECT_TRUE(IsWindowVisible(app_->Handle()));
  EXPECT_EQ(WindowText(app_->Handle()), app_->Title());
}

TEST_F(FormFixture, ControlsAreTheDescribedOnes) {
  // Built from the reader's table, whose order is the description's creation order.
  ASSERT_EQ(&form_->Description(), &platform::win32::generated::kForm);
  ASSERT_EQ(ui_.controls.size(), form_->Description().controls.size());
  for (std::size_t i = 0; i < ui_.controls.size(); ++i) {
    const UiControl& want = ui_.controls[i];
    SCOPED_TRACE(want.name);
    HWND hwnd = Control(i);
    if (want.kind == win32::ControlKind::kImage || want.kind == win32::ControlKind::kLabel) {
      EXPECT_EQ(hwnd, nullptr) << "labels and images are painted by the form";
      EXPECT_EQ(win32::ToUtf8(form_->Text(i)), want.text);
      continue;
    }
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(Describe(RectInParent(hwnd)), Describe(want.rect));
    EXPECT_EQ(win32::ToUtf8(WindowText(hwnd)), want.text);
    EXPECT_EQ(GetDlgCtrlID(hwnd), 1000 + static_cast<int>(i));
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    EXPECT_NE(style & WS_TABSTOP, 0);
    if (want.kind == win32::ControlKind::kEdit) {
      EXPECT_EQ(ClassOf(hwnd), L"Edit");
      EXPECT_EQ(style & (ES_READONLY | ES_NUMBER | ES_MULTILINE | ES_PASSWORD), 0);
      EXPECT_NE(style & ES_AUTOHSCROLL, 0);
      EXPECT_NE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
      // No length limit of the box's own.
      EXPECT_GT(static_cast<unsigned long>(SendMessageW(hwnd, EM_GETLIMITTEXT, 0, 0)), 0x7FFFFFF0ul);
    } else {
      EXPECT_EQ(want.kind, win32::ControlKind::kButton);
      EXPECT_EQ(ClassOf(hwnd), L"Button");
      EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON) << "neither the default nor drawn as it without the focus";
    }
  }
}

TEST_F(FormFixture, EachControlLiesAboveTheOnesBefore) {
  // From the top of the children's order downwards: the last created first.
  std::vector<HWND> expected;
  for (std::size_t i = form_->Description().controls.size(); i-- > 0;) {
    if (Control(i) != nullptr) expected.push_back(Control(i));
  }
  std::vector<HWND> actual;
  for (HWND h = GetWindow(form_->Handle(), GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
    actual.push_back(h);
  }
  EXPECT_EQ(actual, expected);
}

TEST_F(FormFixture, FontIsTheDescribedOne) {
  for (std::size_t i : {index::ed_xa, index::ed_Angl, index::Calcul}) {
    auto font = reinterpret_cast<HFONT>(SendMessageW(Control(i), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW lf{};
    ASSERT_NE(GetObjectW(font, sizeof(lf), &lf), 0);
    EXPECT_EQ(lf.lfHeight, ui_.font_height);
    EXPECT_EQ(std::wstring(lf.lfFaceName), Wide(ui_.font));
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    EXPECT_FALSE(lf.lfItalic || lf.lfUnderline || lf.lfStrikeOut);
    EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
  }
  // What the system made of it: the characters are 14 pixels high.
  HDC dc = GetDC(Control(index::ed_xa));
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(Control(index::ed_xa), WM_GETFONT, 0, 0)));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  SelectObject(dc, old);
  ReleaseDC(Control(index::ed_xa), dc);
  // MS Sans Serif is a face of fixed sizes: the nearest one stands in.
  EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, -ui_.font_height, 1) << "face in use: " << win32::ToUtf8(face);
  std::printf("font in use: %s, characters %ld pixels high\n", win32::ToUtf8(face).c_str(),
              tm.tmHeight - tm.tmInternalLeading);
}

// On a screen of another resolution (the runner sets one with
// DIEDRE_EXPECT_DPI): every control's place and size, the window's size and
// the font scaled by its pixels per inch over 96; the window at its designed
// place where that fits the screen.
TEST_F(FormDpi, LayoutFollowsTheScreensPixelsPerInch) {
  const int dpi = static_cast<int>(form_->Dpi());
  if (const char* expected = std::getenv("DIEDRE_EXPECT_DPI"); expected != nullptr) {
    ASSERT_EQ(dpi, std::atoi(expected)) << "the screen's resolution the test was started for";
  }
  std::printf("screen: %d pixels per inch\n", dpi);
  const auto scale = [dpi](int value) { return MulDiv(value, dpi, 96); };
  for (std::size_t i = 0; i < ui_.controls.size(); ++i) {
    if (Control(i) == nullptr) continue;
    const RECT& d = ui_.controls[i].rect;
    const RECT want{scale(d.left), scale(d.top), scale(d.right), scale(d.bottom)};
    EXPECT_EQ(Describe(RectInParent(Control(i))), Describe(want)) << ui_.controls[i].name;
  }
  LOGFONTW lf{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Control(index::Calcul), WM_GETFONT, 0, 0)), sizeof(lf), &lf);
  EXPECT_EQ(lf.lfHeight, scale(ui_.font_height));
  RECT outer;
  GetWindowRect(form_->Handle(), &outer);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(form_->Handle(), MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  const platform::ScreenRect placed =
      platform::PlaceOnScreen(platform::ScreenRect{ui_.left, ui_.top, scale(ui_.width), scale(ui_.height)},
                              platform::ScreenRect{work.left, work.top, work.right - work.left, work.bottom - work.top});
  // The scaled size, cut to the work area where it is larger.
  EXPECT_EQ(outer.right - outer.left, std::min<LONG>(scale(ui_.width), work.right - work.left));
  EXPECT_EQ(outer.bottom - outer.top, std::min<LONG>(scale(ui_.height), work.bottom - work.top));
  EXPECT_EQ(outer.left, placed.left);
  EXPECT_EQ(outer.top, placed.top);
  EXPECT_EQ(outer.right - outer.left, placed.width);
  EXPECT_EQ(outer.bottom - outer.top, placed.height);
  EXPECT_LE(outer.right, monitor.rcWork.right);
  EXPECT_LE(outer.bottom, monitor.rcWork.bottom);
  // The scroll bars' thresholds: the right edge of Calcul, the bottom of ed_zs.
  EXPECT_EQ(form_->ContentSize().cx, scale(641));
  EXPECT_EQ(form_->ContentSize().cy, scale(378));
}

// --- Focus and keys ----------------------------------------------------------

TEST_F(FormFixture, StartsInTheFirstBoxWithItsTextSelected) {
  EXPECT_EQ(FocusName(), ui_.tab_order.front());
  EXPECT_EQ(Selection(index::ed_xa), std::make_pair(0, 2));
  EXPECT_EQ(Angle(), L"");
}

TEST_F(FormDpi, TabGoesRoundInTabOrderSelectingEachBox) {
  const std::size_t n = ui_.tab_order.size();
  for (std::size_t step = 1; step <= n; ++step) {
    Key(GetFocus(), VK_TAB, L'\t');
    const std::string& want = ui_.tab_order[step % n];
    ASSERT_EQ(FocusName(), want) << "Tab number " << step;
    const std::size_t i = Index(want);
    if (form_->Description().controls[i].kind == win32::ControlKind::kEdit) {
      EXPECT_EQ(Selection(i), std::make_pair(0, static_cast<int>(form_->Text(i).size()))) << want;
    }
  }
  HoldKeys(true, false, false);
  for (std::size_t step = 1; step <= n; ++step) {
    Key(GetFocus(), VK_TAB, L'\t');
    ASSERT_EQ(FocusName(), ui_.tab_order[(n - step) % n]) << "Shift+Tab number " << step;
  }
  EXPECT_EQ(form_->Text(index::ed_xa), L"20") << "Tab never enters a box as a character";
}

TEST_F(FormFixture, CtrlTabAndAltTabDoNotMoveTheFocus) {
  HoldKeys(false, true, false);
  Key(GetFocus(), VK_TAB);
  EXPECT_EQ(FocusName(), "ed_xa");
}

TEST_F(FormFixture, AClickInABoxSelectsNothing) {
  HWND box = Control(index::ed_yb);
  SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(box, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(FocusName(), "ed_yb");
  const auto [start, end] = Selection(index::ed_yb);
  EXPECT_EQ(start, end);
}

TEST_F(FormFixture, EnterAndEscapeInABoxChangeNothing) {
  for (std::size_t i : {index::ed_xa, index::ed_Angl}) {
    form_->FocusFromKeyboard(i);
    Key(Control(i), VK_RETURN, L'\r');
    Key(Control(i), VK_ESCAPE, 0x1B);
  }
  EXPECT_EQ(form_->Text(index::ed_xa), L"20");
  EXPECT_EQ(Angle(), L"");
  EXPECT_TRUE(IsWindow(form_->Handle()));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(FormFixture, EnterAndSpaceOnTheButtonRunTheCommandEscapeNever) {
  HWND button = Control(index::Calcul);
  form_->FocusFromKeyboard(index::Calcul);
  Key(button, VK_ESCAPE, 0x1B);
  EXPECT_EQ(Angle(), L"");
  Key(button, VK_RETURN, L'\r');
  EXPECT_EQ(Angle(), kStartupAngle);

  for (const auto& [shift, ctrl, alt] : {std::tuple{true, false, false}, std::tuple{false, true, false},
                                          std::tuple{false, false, true}}) {
    form_->SetText(index::ed_Angl, L"");
    HoldKeys(shift, ctrl, alt);
    Key(button, VK_RETURN, L'\r');
    EXPECT_EQ(Angle(), L"") << "Enter with shift " << shift << ", ctrl " << ctrl << ", alt " << alt;
  }
  HoldKeys(false, false, false);
  Key(button, VK_SPACE, L' ');
  EXPECT_EQ(Angle(), kStartupAngle);
}

TEST_F(FormFixture, ArrowsOnTheButtonMoveTheFocus) {
  const struct {
    WPARAM key;
    const char* to;
  } rows[] = {{VK_RIGHT, "ed_xa"}, {VK_DOWN, "ed_xa"}, {VK_LEFT, "ed_Angl"}, {VK_UP, "ed_Angl"}};
  for (const auto& row : rows) {
    form_->FocusFromKeyboard(index::Calcul);
    Key(Control(index::Calcul), row.key);
    EXPECT_EQ(FocusName(), row.to) << "key " << row.key;
  }
}

TEST_F(FormFixture, ArrowsInABoxMoveTheCaretUpAndDownAsLeftAndRight) {
  // ed_za holds "100"; each row starts with the caret after the first digit.
  const struct {
    WPARAM key;
    int caret;
  } rows[] = {{VK_RIGHT, 2}, {VK_DOWN, 2}, {VK_LEFT, 0}, {VK_UP, 0}};
  for (const auto& row : rows) {
    form_->FocusFromKeyboard(index::ed_za);
    SendMessageW(Control(index::ed_za), EM_SETSEL, 1, 1);
    Key(Control(index::ed_za), row.key);
    EXPECT_EQ(FocusName(), "ed_za") << "key " << row.key;
    EXPECT_EQ(Selection(index::ed_za), std::make_pair(row.caret, row.caret)) << "key " << row.key;
    EXPECT_EQ(form_->Text(index::ed_za), L"100");
  }
  // With Shift they extend the selection, as Left and Right do.
  form_->FocusFromKeyboard(index::ed_za);
  SendMessageW(Control(index::ed_za), EM_SETSEL, 1, 1);
  HoldKeys(true, false, false);
  Key(Control(index::ed_za), VK_DOWN);
  Key(Control(index::ed_za), VK_DOWN);
  HoldKeys(false, false, false);
  EXPECT_EQ(Selection(index::ed_za), std::make_pair(1, 3));
}

TEST_F(FormFixture, ButtonIsDrawnAsDefaultOnlyWhileFocused) {
  HWND button = Control(index::Calcul);
  const auto style = [button] { return GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK; };
  EXPECT_EQ(style(), BS_PUSHBUTTON);
  form_->FocusFromKeyboard(index::Calcul);
  EXPECT_EQ(style(), BS_DEFPUSHBUTTON);
  form_->FocusFromKeyboard(index::ed_xa);
  EXPECT_EQ(style(), BS_PUSHBUTTON);
}

// --- Scrolling ----------------------------------------------------------------

TEST_F(FormFixture, ScrollBarsShowBelowTheControlsExtent) {
  const SIZE content = form_->ContentSize();
  EXPECT_EQ(content.cx, ui_.canvas_minimum.cx);
  EXPECT_EQ(content.cy, ui_.canvas_minimum.cy);
  HWND form = form_->Handle();
  const auto set_client = [form](int width, int height) {
    RECT r{0, 0, width, height};
    AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
    SetWindowPos(form, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
  };
  const auto bars = [form] {
    const LONG style = GetWindowLongW(form, GWL_STYLE);
    return std::make_pair((style & WS_HSCROLL) != 0, (style & WS_VSCROLL) != 0);
  };
  set_client(641, 378);
  EXPECT_EQ(bars(), std::make_pair(false, false));
  set_client(640, 500);
  EXPECT_EQ(bars(), std::make_pair(true, false));
  set_client(700, 377);
  EXPECT_EQ(bars(), std::make_pair(false, true));

  // A control that takes the focus is scrolled into view, whole, and the
  // view moves no further than it must.
  set_client(300, 200);
  RECT client;
  GetClientRect(form, &client);
  const auto in_view = [&](std::size_t i) {
    const RECT r = RectInParent(Control(i));
    return r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom;
  };
  for (std::size_t i : {index::ed_zs, index::ed_xc, index::ed_xa, index::Calcul}) {
    form_->FocusFromKeyboard(i);
    EXPECT_TRUE(in_view(i)) << win32::ToUtf8(form_->Description().controls[i].name) << " at "
                            << Describe(RectInParent(Control(i)));
  }
  form_->FocusFromKeyboard(index::ed_xa);
  EXPECT_EQ(form_->ScrollPosition().x, 315) << "from Calcul: ed_xa at the left edge of the view";
  EXPECT_EQ(form_->ScrollPosition().y, 30) << "ed_xa at the top edge of the view";
}

// --- Painting -------------------------------------------------------------------

class Snapshot {
 public:
  explicit Snapshot(HWND form) {
    GetClientRect(form, &client_);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = client_.right;
    info.bmiHeader.biHeight = -client_.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    SendMessageW(form, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_), PRF_CLIENT);
    GdiFlush();
  }
  ~Snapshot() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  COLORREF At(int x, int y) const {
    const std::uint32_t p = static_cast<const std::uint32_t*>(bits_)[y * client_.right + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }

 private:
  RECT client_{};
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

std::string Hex(COLORREF c) {
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return buffer;
}

TEST_F(FormFixture, LabelsAndPictureArePaintedAsDescribed) {
  const Snapshot shot(form_->Handle());
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF light_yellow = RGB(255, 255, 128);
  // The picture at the image's top-left corner at its own size: its light
  // yellow background there, the form's colour in the strips beyond it.
  EXPECT_EQ(Hex(shot.At(39 + 2, 30 + 2)), Hex(light_yellow));
  EXPECT_EQ(Hex(shot.At(39 + 399, 30 + 2)), Hex(light_yellow));
  EXPECT_EQ(Hex(shot.At(39 + 401, 30 + 100)), Hex(face)) << "the image's right strip";
  EXPECT_EQ(Hex(shot.At(39 + 200, 30 + 305)), Hex(face)) << "the image's bottom strip";
  // Each label fills its rectangle with its colour, even over the picture:
  // the right-hand column of "a" holds no ink.
  const struct {
    const char* name;
    int x, y;
    COLORREF colour;
  } rows[] = {{"Label1", 295 + 7, 49 + 15, face},
              {"Label2", 335 + 7, 118 + 15, face},
              {"Label4", 148 + 8, 305 + 15, face},
              {"Label5", 364 + 76, 226 + 15, RGB(255, 255, 0)},
              {"Label5", 364 + 1, 226 + 1, RGB(255, 255, 0)}};
  for (const auto& row : rows) {
    EXPECT_EQ(Hex(shot.At(row.x, row.y)), Hex(row.colour)) << row.name;
  }
  // The label's text is drawn: some pixel of "Angle diedre" is ink.
  int ink = 0;
  for (int y = 226; y < 242; ++y) {
    for (int x = 364; x < 441; ++x) ink += shot.At(x, y) != RGB(255, 255, 0);
  }
  EXPECT_GT(ink, 20);
}

// A form of the described layout in another face, as a system gives one
// that stands in for the designed face.
class FaceForm : public win32::TForm {
 public:
  static inline win32::FormDescription description = platform::win32::generated::kForm;
  explicit FaceForm(win32::TApplication& application) : win32::TForm(application, description) {}
};

struct Ink {
  int right = -1;  // the rightmost column holding ink, from the label's left edge
  int pixels = 0;
};

// Each label shows its whole text: it keeps its place, height and left edge,
// widens to its text where that is wider than designed (scaled), paints the
// same ink as its text drawn alone with nothing to cut it, and no box or
// button lies over its text.
void ExpectWholeLabels(win32::TForm& form) {
  ASSERT_EQ(form.ScrollPosition().x, 0);
  ASSERT_EQ(form.ScrollPosition().y, 0);
  const Snapshot shot(form.Handle());
  HDC screen = GetDC(form.Handle());
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(form.Handle(), screen);
  const HGDIOBJ old_font =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(form.ControlHandle(index::Calcul), WM_GETFONT, 0, 0)));
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  const auto& controls = form.Description().controls;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const win32::ControlDescription& c = controls[i];
    if (c.kind != win32::ControlKind::kLabel) continue;
    const std::string what = win32::ToUtf8(c.name) + " in " + win32::ToUtf8(face);
    SCOPED_TRACE(what);
    const RECT designed = form.ScaledBounds(c.bounds);
    const win32::TForm::PaintedLabel painted = form.Painted(i);
    const RECT r = painted.bounds;
    EXPECT_EQ(r.left, designed.left);
    EXPECT_EQ(r.top, designed.top);
    EXPECT_EQ(r.bottom, designed.bottom);
    EXPECT_GE(r.right, designed.right);
    // Drawn closer together only where it would run under the next box, by
    // a pixel at most (scaled).
    SIZE extent{0, 0};
    const std::wstring text = c.text;
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    EXPECT_GE(painted.tightening, 0);
    EXPECT_LE(painted.tightening, form.Scale(1));
    if (painted.tightening > 0) {
      EXPECT_GT(r.left + extent.cx, form.ScaledBounds(c.bounds).right) << "tightened although it fits";
    }
    // The text drawn alone on the label's colour, as the form draws it.
    const COLORREF fill =
        c.colour.parent ? GetSysColor(COLOR_BTNFACE) : RGB(c.colour.red, c.colour.green, c.colour.blue);
    const int width = 3 * (r.right - r.left), height = r.bottom - r.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    const HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    SetDCBrushColor(dc, fill);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetTextCharacterExtra(dc, -painted.tightening);
    DrawTextW(dc, text.c_str(), -1, &all, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    SetTextCharacterExtra(dc, 0);
    GdiFlush();
    Ink whole, shown;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint32_t p = static_cast<const std::uint32_t*>(bits)[y * width + x];
        if (RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) != fill) {
          ++whole.pixels;
          whole.right = std::max(whole.right, x);
        }
      }
      for (int x = 0; x < r.right - r.left; ++x) {
        if (shot.At(r.left + x, r.top + y) != fill) {
          ++shown.pixels;
          shown.right = std::max(shown.right, x);
        }
      }
    }
    SelectObject(dc, old_bitmap);
    DeleteObject(bitmap);
    if (i == index::Label5) {
      std::printf("%s at %u pixels per inch: designed %ld, text %ld, ink %d, painted %ld pixels wide, "
                  "characters %d closer\n",
                  what.c_str(), form.Dpi(), designed.right - designed.left, extent.cx, whole.right + 1,
                  r.right - r.left, painted.tightening);
    }
    EXPECT_GT(whole.pixels, 0);
    EXPECT_EQ(shown.right, whole.right) << "the last column of ink";
    EXPECT_EQ(shown.pixels, whole.pixels);
    // No box or button lies over the text's ink.
    const RECT text_rect{r.left, r.top, r.left + whole.right + 1, r.bottom};
    for (std::size_t j = 0; j < controls.size(); ++j) {
      if (form.ControlHandle(j) == nullptr) continue;
      RECT over;
      const RECT other = RectInParent(form.ControlHandle(j));
      EXPECT_FALSE(IntersectRect(&over, &other, &text_rect)) << win32::ToUtf8(controls[j].name) << " at "
                                                             << Describe(other);
    }
  }
  SelectObject(dc, old_font);
  DeleteDC(dc);
}

TEST_F(FormDpi, LabelsShowTheirWholeText) { ExpectWholeLabels(*form_); }

TEST(Win32FormDpi, LabelsShowTheirWholeTextInAnotherFace) {
  // Wine's own faces, a face of the X server's, and one no system has, for
  // which the font mapper chooses.
  for (const wchar_t* face : {L"Tahoma", L"DejaVu Sans", L"Diedre No Such Face"}) {
    SCOPED_TRACE(win32::ToUtf8(face));
    FaceForm::description.font_face = face;
    win32::TApplication app(GetModuleHandleW(nullptr));
    FaceForm* form = app.CreateForm<FaceForm>();
    app.ShowMainForm(win32::StartRequest::kNormal);
    app.ProcessMessages();
    ExpectWholeLabels(*form);
  }
  FaceForm::description = platform::win32::generated::kForm;
}

// --- The command and its errors -------------------------------------------------

TEST_F(FormDpi, CalculShowsTheAngleOfTheStartupPoints) {
  SendMessageW(Control(index::Calcul), BM_CLICK, 0, 0);
  EXPECT_EQ(Angle(), kStartupAngle);
  EXPECT_TRUE(boxes_.empty());
}

// A component loaded into the process (a hook, an input method, a driver) may
// leave the extended unit at other settings; a click still computes under the
// start-up ones, and the angle keeps its last digits.
TEST_F(FormFixture, CalculRunsUnderTheStartupSettingsWhateverTheUnitHolds) {
  const struct {
    const char* what;
    std::uint16_t control_word;
  } rows[] = {{"53-bit precision", 0x027F}, {"rounding towards zero", 0x0F3F}, {"24-bit precision", 0x007F}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    form_->SetText(index::ed_Angl, L"");
    numeric::x87::LoadControlWord(row.control_word);
    SendMessageW(Control(index::Calcul), BM_CLICK, 0, 0);
    EXPECT_EQ(numeric::x87::ControlWord(), numeric::x87::kStartupControlWord);
    numeric::LoadStartupSettings();
    EXPECT_EQ(Angle(), kStartupAngle);
    EXPECT_TRUE(boxes_.empty());
  }
}

TEST_F(FormDpi, ErrorsShowInTheBoxAndKeepTheResult) {
  const struct {
    std::size_t box;
    const wchar_t* text;
    const wchar_t* message;
  } rows[] = {
      {index::ed_xa, L"", L"'' n'est pas une valeur flottante correcte."},
      {index::ed_zs, L"1,5", L"'1,5' n'est pas une valeur flottante correcte."},
      {index::ed_xa, L"1e39", L"Débordement flottant."},
      {index::ed_yc, L"é", L"'é' n'est pas une valeur flottante correcte."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(win32::ToUtf8(row.message));
    const std::wstring kept = form_->Text(row.box);
    form_->SetText(index::ed_Angl, L"kept");
    form_->SetText(row.box, row.text);
    boxes_.clear();
    SendMessageW(Control(index::Calcul), BM_CLICK, 0, 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, row.message);
    EXPECT_EQ(boxes_[0].title, app_->Title());
    EXPECT_EQ(boxes_[0].style, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    EXPECT_EQ(Angle(), L"kept");
    form_->SetText(row.box, kept);
  }
}

TEST_F(FormFixture, SeparatorIsReadAgainWhenTheSettingsChange) {
  const struct {
    const wchar_t* setting;
    const wchar_t* announcement;  // whichever setting changed, the separator is read again
    const wchar_t* xa;
    const wchar_t* angle;
  } rows[] = {
      {L",", L"intl", L"20,0", L"126,788833558909"},
      {L",,", nullptr, L"20", L"126.788833558909"},  // longer than one character: '.'
      // One the companion's lines cannot use: refused, never taken, '.'.
      {L";", L"Environment", L"20.0", L"126.788833558909"},
      {L",", L"intl", L"20,0", L"126,788833558909"},
      {L"e", L"intl", L"20.0", L"126.788833558909"},
      {L".", L"intl", L"20.0", L"126.788833558909"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(win32::ToUtf8(row.setting));
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, row.setting));
    SendMessageW(app_->Handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(row.announcement));
    form_->SetText(index::ed_xa, row.xa);
    SendMessageW(Control(index::Calcul), BM_CLICK, 0, 0);
    EXPECT_EQ(Angle(), row.angle);
    EXPECT_TRUE(boxes_.empty());
  }
  // Until the system announces a change, the separator in force stays.
  ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L","));
  SendMessageW(Control(index::Calcul), BM_CLICK, 0, 0);
  EXPECT_EQ(Angle(), L"126.788833558909");
  SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L".");
  SendMessageW(app_->Handle(), WM_SETTINGCHANGE, 0, 0);
}

TEST(Win32Text, LongWordsAreBrokenIntoLinesThatFit) {
  // Four units a line.
  const win32::FitOnLine four = [](std::wstring_view word) -> std::size_t { return word.size() > 4 ? 4 : 0; };
  const win32::FitOnLine one = [](std::wstring_view word) -> std::size_t { return word.size() > 1 ? 1 : 0; };
  const struct {
    const wchar_t* text;
    const win32::FitOnLine* fit;
    const wchar_t* shown;
  } rows[] = {
      {L"", &four, L""},
      {L"ab cd efgh", &four, L"ab cd efgh"},          // words that fit: the box breaks at the spaces
      {L"a\n\nb  c\td", &four, L"a\n\nb  c\td"},  // spaces and line ends kept as they are
      {L"abcdefghij", &four, L"abcd\nefgh\nij"},
      {L"ab cdefghi jk", &four, L"ab cdef\nghi jk"},
      {L"'xxxxxx' n'a", &four, L"'xxx\nxxx' n'a"},
      // A surrogate pair is never cut: the piece ends before it, or takes it whole.
      {L"abc\U0001F600def", &four, L"abc\n\U0001F600de\nf"},
      {L"\U0001F600x", &one, L"\U0001F600\nx"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(win32::BreakLongWords(row.text, *row.fit), row.shown) << win32::ToUtf8(row.text);
  }
}

// The program's own resources for its window: the picture as a 400 x 300
// bitmap of 24 bits a pixel with its light yellow background, and a
// manifest asking for the common controls 6 and per-monitor resolution.
TEST(Win32Program, PictureAndManifestResources) {
  if (g_program_path.empty()) GTEST_SKIP() << "no program given";
  HMODULE program = LoadLibraryExW(win32::FromUtf8(g_program_path).c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(program, nullptr) << g_program_path;
  const auto resource = [program](LPCWSTR name, LPCWSTR type) -> std::string_view {
    HRSRC found = FindResourceW(program, name, type);
    if (found == nullptr) return {};
    const void* data = LockResource(LoadResource(program, found));
    return {static_cast<const char*>(data), SizeofResource(program, found)};
  };
  const std::string_view bitmap = resource(MAKEINTRESOURCEW(IDB_PICTURE), MAKEINTRESOURCEW(2));  // RT_BITMAP
  ASSERT_GE(bitmap.size(), sizeof(BITMAPINFOHEADER));
  BITMAPINFOHEADER header{};
  std::memcpy(&header, bitmap.data(), sizeof(header));
  EXPECT_EQ(header.biSize, sizeof(BITMAPINFOHEADER));
  EXPECT_EQ(header.biWidth, 400);
  EXPECT_EQ(header.biHeight, 300) << "bottom-up rows";
  EXPECT_EQ(header.biBitCount, 24);
  EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
  const std::size_t row = (400 * 3 + 3) / 4 * 4;
  ASSERT_GE(bitmap.size(), sizeof(header) + row * 300);
  // The top-left pixel, on the last row stored: blue, green, red.
  const auto* top_left = reinterpret_cast<const unsigned char*>(bitmap.data() + sizeof(header) + row * 299);
  EXPECT_EQ(Hex(RGB(top_left[2], top_left[1], top_left[0])), Hex(RGB(255, 255, 128)));

  const std::string manifest(resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)));  // RT_MANIFEST
  EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
  EXPECT_NE(manifest.find(R"(version="6.0.0.0")"), std::string::npos);
  EXPECT_NE(manifest.find("PerMonitorV2"), std::string::npos);
  EXPECT_NE(manifest.find("true/pm"), std::string::npos);
  FreeLibrary(program);
}

// A form whose button raises what the program's own errors are not.
class ThrowingForm : public win32::TForm {
 public:
  enum class What { kBadAlloc, kRuntime, kInt };
  explicit ThrowingForm(win32::TApplication& application)
      : win32::TForm(application, platform::win32::generated::kForm) {
    ConnectClick(index::Calcul, this, &ThrowingForm::Fail);
  }
  void Fail() {
    switch (what) {
      case What::kBadAlloc:
        throw std::bad_alloc();
      case What::kRuntime:
        throw std::runtime_error("boom");
      case What::kInt:
        throw 42;
    }
  }
  What what = What::kBadAlloc;
};

TEST(Win32Application, NoExceptionCrossesTheWindowProcedure) {
  win32::TApplication app(GetModuleHandleW(nullptr));
  std::vector<win32::ErrorBox> boxes;
  app.SetErrorDisplay([&boxes](const win32::ErrorBox& box) { boxes.push_back(box); });
  ThrowingForm* form = app.CreateForm<ThrowingForm>();
  app.ShowMainForm(win32::StartRequest::kNormal);
  const struct {
    ThrowingForm::What what;
    const wchar_t* text;
  } rows[] = {{ThrowingForm::What::kBadAlloc, L"Mémoire insuffisante."},
              {ThrowingForm::What::kRuntime, L"Erreur interne : le calcul n'a pas pu aboutir."},
              {ThrowingForm::What::kInt, L"Erreur interne : le calcul n'a pas pu aboutir."}};
  for (const auto& row : rows) {
    boxes.clear();
    form->what = row.what;
    // By a click message and by Enter on the button: two ways into the form.
    SendMessageW(form->ControlHandle(index::Calcul), BM_CLICK, 0, 0);
    form->FocusFromKeyboard(index::Calcul);
    SendMessageW(form->ControlHandle(index::Calcul), WM_KEYDOWN, VK_RETURN, 1);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, row.text);
    EXPECT_EQ(boxes[1].text, row.text);
  }
  EXPECT_TRUE(IsWindow(form->Handle()));
}

// --- The window's resources: made and let go in the right order -------------------

// A form whose construction fails half way, at a control's window that cannot
// be made, leaves nothing: no window, whose destruction with the application
// window would later deliver its messages to the freed object, and no control.
TEST(Win32Form, AFailedConstructionLeavesNoWindowBehind) {
  const win32::FormDescription& description = win32::generated::kForm;
  const auto windowed = static_cast<int>(std::count_if(
      description.controls.begin(), description.controls.end(), [](const win32::ControlDescription& c) {
        return c.kind == win32::ControlKind::kEdit || c.kind == win32::ControlKind::kButton;
      }));
  const struct {
    const char* what;
    int failing;  // the control window that cannot be made, in creation order
  } rows[] = {{"the first box", 0}, {"a box in the middle", windowed / 2}, {"the button", windowed - 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto app = std::make_unique<win32::TApplication>(GetModuleHandleW(nullptr));
    ASSERT_EQ(FindWindowExW(nullptr, nullptr, description.class_name, nullptr), nullptr);
    int asked = 0;
    std::vector<HWND> made;
    const win32::MakeControlWindow make = [&](const win32::ControlWindow& control) -> HWND {
      if (asked++ == row.failing) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
      }
      made.push_back(win32::CreateControlWindow(control));
      return made.back();
    };
    EXPECT_THROW({ win32::TForm form(*app, description, make); }, std::system_error);
    EXPECT_EQ(asked, row.failing + 1);
    EXPECT_EQ(FindWindowExW(nullptr, nullptr, description.class_name, nullptr), nullptr) << "the form's window";
    for (HWND control : made) EXPECT_FALSE(IsWindow(control));
    app->ProcessMessages();
    app.reset();  // the application window goes, with whatever it still owns
  }
  // And a form made in full afterwards is whole.
  win32::TApplication app(GetModuleHandleW(nullptr));
  auto* form = app.CreateForm<diedre::TForm1>();
  EXPECT_NE(form->ControlHandle(index::Calcul), nullptr);
}

// Every icon handed to DestroyIcon while the watch lasts. The program's calls
// go through this program's import table, whose entry the watch points at
// its own function.
class DestroyIconWatch {
 public:
  DestroyIconWatch() : slot_(ImportSlot("user32.dll", "DestroyIcon")) {
    if (slot_ == nullptr) return;
    original_ = reinterpret_cast<Destroy>(*slot_);
    Set(reinterpret_cast<void*>(&Record));
  }
  ~DestroyIconWatch() {
    if (slot_ != nullptr) Set(reinterpret_cast<void*>(original_));
    Destroyed().clear();
  }
  DestroyIconWatch(const DestroyIconWatch&) = delete;
  DestroyIconWatch& operator=(const DestroyIconWatch&) = delete;

  bool Watching() const { return slot_ != nullptr; }
  static std::vector<HICON>& Destroyed() {
    static std::vector<HICON> destroyed;
    return destroyed;
  }

 private:
  using Destroy = BOOL(WINAPI*)(HICON);
  static inline Destroy original_ = nullptr;

  static BOOL WINAPI Record(HICON icon) {
    Destroyed().push_back(icon);
    return original_(icon);
  }
  void Set(void* function) {
    DWORD protection = 0;
    VirtualProtect(slot_, sizeof(*slot_), PAGE_READWRITE, &protection);
    *slot_ = function;
    VirtualProtect(slot_, sizeof(*slot_), protection, &protection);
  }
  static void** ImportSlot(const char* library, const char* function) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name != 0;
         ++d) {
      if (_stricmp(reinterpret_cast<const char*>(base + d->Name), library) != 0) continue;
      const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
      for (; names->u1.AddressOfData != 0; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        const auto* named = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        if (std::strcmp(reinterpret_cast<const char*>(named->Name), function) == 0) {
          return reinterpret_cast<void**>(&slots->u1.Function);
        }
      }
    }
    return nullptr;
  }

  void** slot_ = nullptr;
};

// The application destroys the icons it loaded, and never the system's
// shared application icon it shows when the program carries no MAINICON.
TEST(Win32Application, OnlyTheIconsItLoadedAreDestroyed) {
  DestroyIconWatch watch;
  ASSERT_TRUE(watch.Watching()) << "DestroyIcon is not imported by this program";
  const HICON shared = LoadIconW(nullptr, IDI_APPLICATION);
  const auto destroyed = [](HICON icon) {
    const std::vector<HICON>& all = DestroyIconWatch::Destroyed();
    return std::count(all.begin(), all.end(), icon);
  };
  {
    // kernel32.dll carries no MAINICON.
    win32::TApplication app(GetModuleHandleW(L"kernel32.dll"));
    EXPECT_EQ(app.Icon(), shared);
  }
  EXPECT_EQ(destroyed(shared), 0) << "the shared icon was destroyed";
  HICON loaded = nullptr;
  {
    win32::TApplication app(GetModuleHandleW(nullptr));
    loaded = app.Icon();
    EXPECT_NE(loaded, shared) << "this program's MAINICON";
    EXPECT_EQ(destroyed(loaded), 0);
  }
  EXPECT_EQ(destroyed(loaded), 1) << "the loaded icon, once";
  EXPECT_EQ(DestroyIconWatch::Destroyed().size(), 2u) << "the large and the small MAINICON";
}

// A control that is handed a font checks that the font it held until then is
// still there: it uses it up to that moment.
LRESULT CALLBACK WatchFontChange(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR /*id*/,
                                 DWORD_PTR data) {
  if (message == WM_SETFONT) {
    const auto held = reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    reinterpret_cast<std::vector<bool>*>(data)->push_back(GetObjectType(held) == OBJ_FONT);
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

TEST_F(FormFixture, OnAResolutionChangeTheControlsNeverHoldADeletedFont) {
  const UINT dpi = form_->Dpi() == 144 ? 120 : 144;
  const auto old_font = reinterpret_cast<HFONT>(SendMessageW(Control(index::Calcul), WM_GETFONT, 0, 0));
  ASSERT_EQ(GetObjectType(old_font), static_cast<DWORD>(OBJ_FONT));
  std::vector<bool> held_alive;
  std::vector<HWND> controls;
  for (std::size_t i = 0; i < form_->Description().controls.size(); ++i) {
    if (Control(i) == nullptr) continue;
    controls.push_back(Control(i));
    SetWindowSubclass(Control(i), &WatchFontChange, 1, reinterpret_cast<DWORD_PTR>(&held_alive));
  }
  RECT suggested;
  GetWindowRect(form_->Handle(), &suggested);
  suggested.right = suggested.left + MulDiv(ui_.width, static_cast<int>(dpi), 96);
  suggested.bottom = suggested.top + MulDiv(ui_.height, static_cast<int>(dpi), 96);
  SendMessageW(form_->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  for (HWND control : controls) RemoveWindowSubclass(control, &WatchFontChange, 1);

  EXPECT_EQ(held_alive, std::vector<bool>(controls.size(), true)) << "each control held a live font until the new came";
  const auto new_font = reinterpret_cast<HFONT>(SendMessageW(Control(index::Calcul), WM_GETFONT, 0, 0));
  EXPECT_NE(new_font, old_font);
  for (HWND control : controls) {
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), new_font) << "every control";
  }
  LOGFONTW lf{};
  ASSERT_NE(GetObjectW(new_font, sizeof(lf), &lf), 0);
  EXPECT_EQ(lf.lfHeight, MulDiv(ui_.font_height, static_cast<int>(dpi), 96));
  EXPECT_EQ(GetObjectType(old_font), 0u) << "the old font is deleted once no control holds it";
  EXPECT_TRUE(boxes_.empty());
}

// --- The application window and the start requests ------------------------------

TEST(Win32Application, MinimisingTheFormMinimisesTheApplication) {
  win32::TApplication app(GetModuleHandleW(nullptr));
  auto* form = app.CreateForm<diedre::TForm1>();
  app.ShowMainForm(win32::StartRequest::kNormal);
  SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_FALSE(IsWindowVisible(form->Handle()));
  EXPECT_TRUE(IsIconic(app.Handle()));
  EXPECT_TRUE(IsWindowVisible(app.Handle())) << "the task-bar entry stays";
  SendMessageW(app.Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  EXPECT_FALSE(IsIconic(form->Handle()));
  EXPECT_FALSE(IsIconic(app.Handle()));
}

TEST(Win32Application, StartRequests) {
  {
    win32::TApplication app(GetModuleHandleW(nullptr));
    auto* form = app.CreateForm<diedre::TForm1>();
    app.ShowMainForm(win32::StartRequest::kMaximized);
    EXPECT_TRUE(IsZoomed(form->Handle()));
  }
  {
    win32::TApplication app(GetModuleHandleW(nullptr));
    auto* form = app.CreateForm<diedre::TForm1>();
    app.ShowMainForm(win32::StartRequest::kMinimizedNoActivate);
    EXPECT_FALSE(IsWindowVisible(form->Handle())) << "only the task-bar entry";
    EXPECT_TRUE(IsWindowVisible(app.Handle()));
    EXPECT_TRUE(IsIconic(app.Handle()));
    SendMessageW(app.Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    EXPECT_FALSE(IsIconic(form->Handle()));
    EXPECT_FALSE(IsZoomed(form->Handle()));
    RECT r;
    GetWindowRect(form->Handle(), &r);
    EXPECT_EQ(Describe(r), "(383, 264, 655 x 487)") << "the normal state, at the designed place";
  }
}

TEST(Win32Application, StartRequestFromStartupInfo) {
  const struct {
    DWORD flags;
    WORD show;
    win32::StartRequest want;
  } rows[] = {
      {0, SW_SHOWMAXIMIZED, win32::StartRequest::kNormal},  // the show command counts only when flagged
      {STARTF_USESHOWWINDOW, SW_SHOWMAXIMIZED, win32::StartRequest::kMaximized},
      {STARTF_USESHOWWINDOW, SW_SHOWMINNOACTIVE, win32::StartRequest::kMinimizedNoActivate},
      {STARTF_USESHOWWINDOW, SW_SHOWMINIMIZED, win32::StartRequest::kNormal},
      {STARTF_USESHOWWINDOW, SW_SHOWNORMAL, win32::StartRequest::kNormal},
      {STARTF_USESHOWWINDOW, SW_HIDE, win32::StartRequest::kNormal},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(win32::StartRequestFrom(row.flags, row.show), row.want) << row.flags << " " << row.show;
  }
}

TEST(Win32Application, TitleFromProgramPath) {
  const struct {
    const wchar_t* path;
    const wchar_t* title;
  } rows[] = {
      {L"C:\\Program Files\\Diedre\\diedre.exe", L"diedre"},  // the first keeps its case
      {L"C:\\X\\Diedre.EXE", L"Diedre"},
      {L"C:\\X\\MY.TOOL.EXE", L"My"},
      {L"Z:\\a.b\\DIEDRE", L"Diedre"},  // a dot in a folder does not count
      {L"C:\\X\\ÉCOLE.EXE", L"École"},
      {L"C:\\X\\éCOLE.EXE", L"école"},  // the first character keeps its case
      {L"C:\\X\\.hidden.exe", L""},
      {L"C:\\X\\", L""},
      {L"C:/x/Diedre.exe", L"Diedre"},  // '/' separates too
      {L"\\\\srv\\share\\ΑΒΓ.exe", L"Αβγ"},
      {L"C:\\X\\\U0001D400BC.exe", L"\U0001D400bc"},  // a surrogate pair is one character
  };
  for (const auto& row : rows) {
    EXPECT_EQ(win32::TitleFromProgramPath(row.path), row.title) << win32::ToUtf8(row.path);
  }
}

TEST(Win32Application, TitleIsTakenFromThisProgramsPath) {
  // This test program is win32_form_tests.exe, wherever it lies.
  win32::TApplication app(GetModuleHandleW(nullptr));
  EXPECT_EQ(app.Title(), L"win32_form_tests");
  EXPECT_EQ(WindowText(app.Handle()), L"win32_form_tests");
}

}  // namespace

int main(int argc, char** argv) {
  numeric::LoadStartupSettings();
  ::testing::InitGoogleTest(&argc, argv);
  if (argc > 2) {
    std::fprintf(stderr, "usage: %s [<diedre.exe>]\n", argv[0]);
    return 2;
  }
  if (argc > 1) g_program_path = argv[1];
  return RUN_ALL_TESTS();
}
