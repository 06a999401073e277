#include "platform/win32/form.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <limits>
#include <system_error>

#include "numeric/errors.h"
#include "numeric/extended.h"
#include "platform/label_fit.h"
#include "platform/win32/resource.h"
#include "platform/win32/text.h"

namespace platform::win32 {
namespace {

// A line of a scroll bar, in pixels at 96 pixels per inch.
constexpr int kScrollLine = 8;

bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

void ThrowLastError(const char* what) {
  throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

}  // namespace

HWND CreateControlWindow(const ControlWindow& c) {
  return CreateWindowExW(c.ex_style, c.window_class, c.text, c.style, c.bounds.left, c.bounds.top,
                         c.bounds.right - c.bounds.left, c.bounds.bottom - c.bounds.top, c.parent,
                         reinterpret_cast<HMENU>(c.id), c.instance, nullptr);
}

TForm::TForm(TApplication& application, const FormDescription& description, const MakeControlWindow& make_control)
    : application_(application),
      description_(description),
      controls_(description.controls.size(), nullptr),
      clicks_(description.controls.size()) {
  for (std::size_t tab = 0; tab < description.tab_stops; ++tab) {
    for (std::size_t i = 0; i < description.controls.size(); ++i) {
      if (description.controls[i].tab_order == static_cast<int>(tab)) tab_order_.push_back(i);
    }
  }

  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &WindowProcedure<TForm>;
  window_class.hInstance = application.Instance();
  window_class.hIcon = application.Icon();
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = description.class_name;
  if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    ThrowLastError("RegisterClassExW");
  }

  picture_ = GdiObject<HBITMAP>(static_cast<HBITMAP>(
      LoadImageW(application.Instance(), MAKEINTRESOURCEW(IDB_PICTURE), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  if (picture_.get() != nullptr) {
    BITMAP info{};
    GetObjectW(picture_.get(), sizeof(info), &info);
    picture_size_ = SIZE{info.bmWidth, info.bmHeight};
  }

  // Owned by the application window, which bears the task-bar entry. The
  // window takes its handle in at WM_NCCREATE (WindowProcedure).
  CreateWindowExW(0, description.class_name, description.caption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                  description.left, description.top, description.width, description.height, application.Handle(),
                  nullptr, application.Instance(), this);
  if (Handle() == nullptr) ThrowLastError("CreateWindowExW");
  dpi_ = GetDpiForWindow(Handle());
  if (dpi_ == 0) dpi_ = 96;
  // The designed place is a place on the screen and stays; the size follows
  // the screen's resolution. Where the window would run past the work area
  // of its screen, it is cut to that area and moved inside.
  const ScreenRect designed{description.left, description.top, description.width, description.height};
  ScreenRect placed{description.left, description.top, Scale(description.width), Scale(description.height)};
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (GetMonitorInfoW(MonitorFromPoint(POINT{description.left, description.top}, MONITOR_DEFAULTTONEAREST),
                      &monitor)) {
    const RECT& work = monitor.rcWork;
    placed = PlaceOnScreen(placed, ScreenRect{work.left, work.top, work.right - work.left, work.bottom - work.top});
  }
  if (placed != designed) {
    SetWindowPos(Handle(), nullptr, placed.left, placed.top, placed.width, placed.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  font_ = GdiObject<HFONT>(MakeFont());
  CreateControls(make_control);
  UpdateScrollBars();
}

TForm::~TForm() {
  // While the form still hears the messages of its window's destruction.
  window_.Destroy();
}

int TForm::Scale(int value) const { return MulDiv(value, static_cast<int>(dpi_), 96); }

RECT TForm::ScaledBounds(const Bounds& b) const {
  // Each edge is scaled, not the size: controls that meet or overlap by a
  // pixel at 96 pixels per inch still do.
  return RECT{Scale(b.left), Scale(b.top), Scale(b.left + b.width), Scale(b.top + b.height)};
}

std::size_t TForm::IndexOf(HWND hwnd) const {
  if (hwnd == nullptr) return controls_.size();
  const auto found = std::find(controls_.begin(), controls_.end(), hwnd);
  return static_cast<std::size_t>(found - controls_.begin());
}

HFONT TForm::MakeFont() const {
  HFONT font = CreateFontW(Scale(description_.font_height), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                           description_.font_face);
  if (font == nullptr) ThrowLastError("CreateFontW");
  return font;
}

void TForm::CreateControls(const MakeControlWindow& make_control) {
  for (std::size_t i = 0; i < description_.controls.size(); ++i) {
    const ControlDescription& control = description_.controls[i];
    const wchar_t* window_class = nullptr;
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS;
    DWORD ex_style = 0;
    switch (control.kind) {
      case ControlKind::kImage:
      case ControlKind::kLabel:
        continue;  // painted by the form
      case ControlKind::kEdit:
        window_class = L"EDIT";
        style |= ES_LEFT | ES_AUTOHSCROLL;
        ex_style = WS_EX_CLIENTEDGE;
        break;
      case ControlKind::kButton:
        window_class = L"BUTTON";
        style |= BS_PUSHBUTTON;
        break;
    }
    const auto id = static_cast<UINT_PTR>(IDC_FIRST_CONTROL + i);
    HWND hwnd = make_control(ControlWindow{ex_style, window_class, control.text, style, ScaledBounds(control.bounds),
                                           Handle(), id, application_.Instance()});
    if (hwnd == nullptr) ThrowLastError("CreateWindowExW");
    controls_[i] = hwnd;
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    // A box has no length limit of its own (the class's default would stop
    // at 30000 characters).
    if (control.kind == ControlKind::kEdit) SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0);
    SetWindowSubclass(hwnd, &TForm::ControlProc, i, reinterpret_cast<DWORD_PTR>(this));
    // Each control lies above the ones created before it.
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

std::wstring TForm::Text(std::size_t index) const {
  HWND hwnd = controls_.at(index);
  if (hwnd == nullptr) return description_.controls[index].text;
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return text;
}

std::string TForm::TextUtf8(std::size_t index) const { return ToUtf8(Text(index)); }

void TForm::SetText(std::size_t index, std::wstring_view text) {
  HWND hwnd = controls_.at(index);
  if (hwnd == nullptr) return;
  const std::wstring copy(text);
  SetWindowTextW(hwnd, copy.c_str());
  SendMessageW(hwnd, EM_SETSEL, 0, 0);
  SendMessageW(hwnd, EM_SCROLLCARET, 0, 0);
}

void TForm::SetTextUtf8(std::size_t index, std::string_view text) { SetText(index, FromUtf8(text)); }

void TForm::SelectNext(bool forward) {
  if (tab_order_.empty()) return;
  const std::size_t focused = IndexOf(GetFocus());
  const auto at = std::find(tab_order_.begin(), tab_order_.end(), focused);
  const std::size_t count = tab_order_.size();
  std::size_t next = 0;
  if (at == tab_order_.end()) {
    next = forward ? 0 : count - 1;
  } else {
    const auto position = static_cast<std::size_t>(at - tab_order_.begin());
    next = forward ? (position + 1) % count : (position + count - 1) % count;
  }
  FocusFromKeyboard(tab_order_[next]);
}

void TForm::FocusFromKeyboard(std::size_t index) {
  HWND hwnd = controls_.at(index);
  if (hwnd == nullptr) return;
  SetFocus(hwnd);
  // From the keyboard: the whole text, so that typing replaces it.
  if (description_.controls[index].kind == ControlKind::kEdit) SendMessageW(hwnd, EM_SETSEL, 0, -1);
}

SIZE TForm::ContentSize() const {
  SIZE size{0, 0};
  for (const ControlDescription& control : description_.controls) {
    const RECT r = ScaledBounds(control.bounds);
    size.cx = std::max<LONG>(size.cx, r.right);
    size.cy = std::max<LONG>(size.cy, r.bottom);
  }
  return size;
}

bool TForm::IsMainForm() const { return application_.MainForm() == this; }

// --- The window procedure ----------------------------------------------------

LRESULT TForm::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      return OnPaint();
    case WM_PRINTCLIENT:
      return OnPrintClient(reinterpret_cast<HDC>(wparam));
    case WM_SIZE:
      return OnSize();
    case WM_HSCROLL:
      return OnScroll(SB_HORZ, wparam);
    case WM_VSCROLL:
      return OnScroll(SB_VERT, wparam);
    case WM_MOUSEWHEEL:
      return OnMouseWheel(wparam);
    case WM_COMMAND:
      return OnCommand(wparam, lparam);
    case WM_ACTIVATE:
      return OnActivate(wparam);
    case WM_SETFOCUS:
      return OnSetFocus();
    case WM_SYSCOMMAND:
      return OnSysCommand(wparam, lparam);
    case WM_DPICHANGED:
      return OnDpiChanged(wparam, lparam);
    case WM_CLOSE:
      return OnClose();
    case WM_DESTROY:
      return OnDestroy();
    default:
      return DefWindowProcW(Handle(), message, wparam, lparam);
  }
}

LRESULT TForm::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(Handle(), &paint);
  Paint(dc);
  EndPaint(Handle(), &paint);
  return 0;
}

LRESULT TForm::OnPrintClient(HDC dc) {
  RECT client;
  GetClientRect(Handle(), &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  Paint(dc);
  return 0;
}

void TForm::Paint(HDC dc) {
  const int saved = SaveDC(dc);
  SelectObject(dc, font_.get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  for (const ControlDescription& control : description_.controls) {
    const PaintedLabel painted = Painted(dc, control);
    RECT r = painted.bounds;
    OffsetRect(&r, -scroll_.x, -scroll_.y);
    if (control.kind == ControlKind::kImage && picture_.get() != nullptr) {
      // At the image's top-left corner, at its own size, cut to the image;
      // the rest of the image shows the form's colour.
      HDC source = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(source, picture_.get());
      const int width = std::min<int>(Scale(picture_size_.cx), r.right - r.left);
      const int height = std::min<int>(Scale(picture_size_.cy), r.bottom - r.top);
      if (dpi_ == 96) {
        BitBlt(dc, r.left, r.top, width, height, source, 0, 0, SRCCOPY);
      } else {
        SetStretchBltMode(dc, HALFTONE);
        SetBrushOrgEx(dc, 0, 0, nullptr);
        StretchBlt(dc, r.left, r.top, width, height, source, 0, 0, MulDiv(width, 96, static_cast<int>(dpi_)),
                   MulDiv(height, 96, static_cast<int>(dpi_)), SRCCOPY);
      }
      SelectObject(source, old);
      DeleteDC(source);
    } else if (control.kind == ControlKind::kLabel) {
      // The whole rectangle in the label's colour, then its text.
      if (control.colour.parent) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
      } else {
        SetDCBrushColor(dc, RGB(control.colour.red, control.colour.green, control.colour.blue));
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
      }
      RECT text = r;
      SetTextCharacterExtra(dc, -painted.tightening);
      DrawTextW(dc, control.text, -1, &text, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
      SetTextCharacterExtra(dc, 0);
    }
  }
  RestoreDC(dc, saved);
}

TForm::PaintedLabel TForm::Painted(HDC dc, const ControlDescription& control) const {
  // `dc` has the form's font selected.
  PaintedLabel out{ScaledBounds(control.bounds), 0};
  const int length = static_cast<int>(std::wcslen(control.text));
  if (control.kind != ControlKind::kLabel || length == 0) return out;
  RECT& r = out.bounds;
  // The room up to the next box or button on the label's rows.
  int room = std::numeric_limits<int>::max();
  for (const ControlDescription& other : description_.controls) {
    if (other.kind != ControlKind::kEdit && other.kind != ControlKind::kButton) continue;
    const RECT o = ScaledBounds(other.bounds);
    if (o.top < r.bottom && o.bottom > r.top && o.left > r.left) room = std::min<int>(room, o.left - r.left);
  }
  const int margin = Scale(kLabelTextMargin);
  const int extra = GetTextCharacterExtra(dc);
  SetTextCharacterExtra(dc, 0);
  SIZE text{0, 0};
  GetTextExtentPoint32W(dc, control.text, length, &text);
  out.tightening = LabelTightening(text.cx, margin, room, length, Scale(kLabelMostTightening));
  if (out.tightening > 0) {
    SetTextCharacterExtra(dc, -out.tightening);
    GetTextExtentPoint32W(dc, control.text, length, &text);
  }
  SetTextCharacterExtra(dc, extra);
  r.right = r.left + FittedLabelWidth(r.right - r.left, text.cx, margin);
  return out;
}

TForm::PaintedLabel TForm::Painted(std::size_t index) const {
  const ControlDescription& control = description_.controls[index];
  HDC dc = GetDC(Handle());
  const HGDIOBJ old = SelectObject(dc, font_.get());
  const PaintedLabel painted = Painted(dc, control);
  SelectObject(dc, old);
  ReleaseDC(Handle(), dc);
  return painted;
}

LRESULT TForm::OnSize() {
  UpdateScrollBars();
  return 0;
}

void TForm::UpdateScrollBars() {
  // Showing one bar narrows the room for the other: settle both, in a few
  // rounds, and lay the controls out once.
  if (updating_scroll_bars_) return;
  updating_scroll_bars_ = true;
  const SIZE content = ContentSize();
  for (int round = 0; round < 3; ++round) {
    RECT before;
    GetClientRect(Handle(), &before);
    const POINT page{before.right, before.bottom};
    scroll_.x = std::clamp<LONG>(scroll_.x, 0, std::max<LONG>(0, content.cx - page.x));
    scroll_.y = std::clamp<LONG>(scroll_.y, 0, std::max<LONG>(0, content.cy - page.y));
    // A bar shows while its page is smaller than the content.
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = content.cx - 1;
    info.nPage = static_cast<UINT>(std::max<LONG>(page.x, 0));
    info.nPos = scroll_.x;
    SetScrollInfo(Handle(), SB_HORZ, &info, TRUE);
    info.nMax = content.cy - 1;
    info.nPage = static_cast<UINT>(std::max<LONG>(page.y, 0));
    info.nPos = scroll_.y;
    SetScrollInfo(Handle(), SB_VERT, &info, TRUE);
    RECT after;
    GetClientRect(Handle(), &after);
    if (after.right == before.right && after.bottom == before.bottom) break;
  }
  updating_scroll_bars_ = false;
  LayOut();
}

void TForm::LayOut() {
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i] == nullptr) continue;
    const Bounds& b = description_.controls[i].bounds;
    const RECT r = ScaledBounds(b);
    SetWindowPos(controls_[i], nullptr, r.left - scroll_.x, r.top - scroll_.y, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(Handle(), nullptr, TRUE);
}

void TForm::ScrollTo(int x, int y) {
  RECT client;
  GetClientRect(Handle(), &client);
  const SIZE content = ContentSize();
  x = std::clamp<int>(x, 0, std::max<int>(0, content.cx - client.right));
  y = std::clamp<int>(y, 0, std::max<int>(0, content.cy - client.bottom));
  if (x == scroll_.x && y == scroll_.y) return;
  scroll_ = POINT{x, y};
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_POS;
  info.nPos = x;
  SetScrollInfo(Handle(), SB_HORZ, &info, TRUE);
  info.nPos = y;
  SetScrollInfo(Handle(), SB_VERT, &info, TRUE);
  LayOut();
}

void TForm::ScrollInView(std::size_t index) {
  // The whole control, with no margin: the position moves as little as it
  // must, and a control larger than the view shows its top-left part.
  RECT client;
  GetClientRect(Handle(), &client);
  const RECT r = ScaledBounds(description_.controls[index].bounds);
  ScrollTo(ScrollToShow(scroll_.x, r.left, r.right - r.left, client.right),
           ScrollToShow(scroll_.y, r.top, r.bottom - r.top, client.bottom));
}

LRESULT TForm::OnScroll(int bar, WPARAM wparam) {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  GetScrollInfo(Handle(), bar, &info);
  int position = info.nPos;
  const int line = Scale(kScrollLine);
  switch (LOWORD(wparam)) {
    case SB_LINEUP:
      position -= line;
      break;
    case SB_LINEDOWN:
      position += line;
      break;
    case SB_PAGEUP:
      position -= static_cast<int>(info.nPage);
      break;
    case SB_PAGEDOWN:
      position += static_cast<int>(info.nPage);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      position = info.nTrackPos;
      break;
    case SB_TOP:
      position = info.nMin;
      break;
    case SB_BOTTOM:
      position = info.nMax;
      break;
    default:
      return 0;
  }
  if (bar == SB_HORZ) {
    ScrollTo(position, scroll_.y);
  } else {
    ScrollTo(scroll_.x, position);
  }
  return 0;
}

LRESULT TForm::OnMouseWheel(WPARAM wparam) {
  const int notches = GET_WHEEL_DELTA_WPARAM(wparam);
  ScrollTo(scroll_.x, scroll_.y - MulDiv(notches, 3 * Scale(kScrollLine), WHEEL_DELTA));
  return 0;
}

LRESULT TForm::OnCommand(WPARAM wparam, LPARAM lparam) {
  const std::size_t index = IndexOf(reinterpret_cast<HWND>(lparam));
  if (index < controls_.size() && HIWORD(wparam) == BN_CLICKED) Click(index);
  return 0;
}

void TForm::Click(std::size_t index) {
  if (!clicks_[index]) return;
  // A system component loaded into the process (an input method, a hook, a
  // printer driver) may have changed the extended unit's settings: the
  // command always runs under the start-up settings.
  numeric::EnsureStartupSettings();
  clicks_[index]();
}

LRESULT TForm::OnActivate(WPARAM wparam) {
  if (LOWORD(wparam) == WA_INACTIVE) {
    if (HWND focused = GetFocus(); IndexOf(focused) < controls_.size()) active_control_ = focused;
    return 0;
  }
  if (HIWORD(wparam) != 0) return 0;  // activated while minimised
  if (active_control_ == nullptr) {
    // With no active control, the focus goes to the first control in tab
    // order, as if the keyboard had brought it there.
    if (!tab_order_.empty()) FocusFromKeyboard(tab_order_.front());
  } else {
    // Back to the control that had the focus, its selection as it was.
    SetFocus(active_control_);
  }
  return 0;
}

LRESULT TForm::OnSetFocus() {
  if (active_control_ != nullptr && IsWindow(active_control_)) SetFocus(active_control_);
  return 0;
}

LRESULT TForm::OnSysCommand(WPARAM wparam, LPARAM lparam) {
  // The main form's minimise box minimises the application: the task-bar
  // entry stays, the form hides until the entry is restored.
  if ((wparam & 0xFFF0) == SC_MINIMIZE && IsMainForm()) {
    active_control_ = IndexOf(GetFocus()) < controls_.size() ? GetFocus() : active_control_;
    application_.Minimize();
    return 0;
  }
  return DefWindowProcW(Handle(), WM_SYSCOMMAND, wparam, lparam);
}

LRESULT TForm::OnDpiChanged(WPARAM wparam, LPARAM lparam) {
  dpi_ = HIWORD(wparam);
  {
    // The new font in every control first; the old one is deleted only then
    // (at the end of this block), when no control holds it any more.
    const GdiObject<HFONT> old = font_.Replace(MakeFont());
    for (HWND hwnd : controls_) {
      if (hwnd != nullptr) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
    }
  }
  const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
  SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
               suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
  UpdateScrollBars();
  return 0;
}

LRESULT TForm::OnClose() {
  DestroyWindow(Handle());
  return 0;
}

LRESULT TForm::OnDestroy() {
  if (IsMainForm()) application_.MainFormDestroyed();
  return 0;
}

// --- The controls --------------------------------------------------------------

LRESULT CALLBACK TForm::ControlProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR index,
                                    DWORD_PTR self_data) {
  auto* self = reinterpret_cast<TForm*>(self_data);
  return Guarded(self->application_, [&] {
    return self->HandleControlMessage(static_cast<std::size_t>(index), hwnd, message, wparam, lparam);
  });
}

LRESULT TForm::HandleControlMessage(std::size_t index, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_KEYDOWN:
      if (OnControlKeyDown(index, wparam)) return 0;
      break;
    case WM_CHAR:
      // Tab, Enter (Ctrl+Enter gives a line feed) and Escape are keys here,
      // never characters: a box neither takes them nor beeps.
      if (wparam == L'\t' || wparam == L'\r' || wparam == L'\n' || wparam == 0x1B) return 0;
      break;
    case WM_SETFOCUS:
      OnControlFocus(index, hwnd);
      break;
    case WM_KILLFOCUS:
      OnControlFocusLost(index, hwnd);
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(hwnd, &TForm::ControlProc, index);
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

bool TForm::OnControlKeyDown(std::size_t index, WPARAM key) {
  const bool shift = KeyDown(VK_SHIFT);
  const bool ctrl = KeyDown(VK_CONTROL);
  const bool alt = KeyDown(VK_MENU);
  if (key == VK_TAB) {
    if (ctrl || alt) return false;
    SelectNext(!shift);
    return true;
  }
  if (description_.controls[index].kind != ControlKind::kButton) return false;
  switch (key) {
    case VK_RETURN:
      // Each key-down counts: a held Enter repeats the command.
      if (!shift && !ctrl && !alt) Click(index);
      return true;
    case VK_RIGHT:
    case VK_DOWN:
      SelectNext(true);
      return true;
    case VK_LEFT:
    case VK_UP:
      SelectNext(false);
      return true;
    default:
      return false;  // Space: the button's own press and click
  }
}

void TForm::OnControlFocus(std::size_t index, HWND hwnd) {
  active_control_ = hwnd;
  ScrollInView(index);
  // Drawn as the default button while it has the focus; it never becomes the
  // window's default button.
  if (description_.controls[index].kind == ControlKind::kButton) SendMessageW(hwnd, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

void TForm::OnControlFocusLost(std::size_t index, HWND hwnd) {
  if (description_.controls[index].kind == ControlKind::kButton) SendMessageW(hwnd, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
}

}  // namespace platform::win32
