// The form on Windows: a top-level window owned by the application window,
// built from a form description, with its controls.
//
// The image and the labels are painted by the form itself, under its child
// windows: the picture at the image's top-left corner at its own size, each
// label as a rectangle of its colour with its text, widened to the text where
// the font in use makes it wider than designed (platform/label_fit.h). The
// edit boxes and the button are windows of the system classes EDIT and
// BUTTON, with the platform's defaults, subclassed for the keyboard:
// - Tab and Shift+Tab go round the controls in tab order, wrapping at both
//   ends; a box reached from the keyboard (or given the focus at start) has
//   its whole text selected, a box reached by a click has not.
// - In a box Enter and Escape do nothing.
// - On the button Space (the control's own behaviour) and Enter without
//   Shift, Ctrl or Alt run it; Right and Down move to the next control, Left
//   and Up to the previous one; while it has the focus it is drawn as the
//   default button. It is never the default nor the cancel button.
// When the client area is smaller than the controls, scroll bars show what is
// hidden, and a control that takes the focus is scrolled into view.
//
// The layout is the description's at 96 pixels per inch; on another screen
// every control's place and size, the window's size, the picture and the font
// are scaled by its pixels per inch over 96 (the program is aware of each
// monitor's resolution). The window opens at its designed place on the
// screen, cut to the screen's work area and moved into it where it would not
// fit (PlaceOnScreen).
#pragma once

#include <functional>

#include "platform/win32/application.h"
#include "platform/win32/form_description.h"

namespace platform::win32 {

// What the window of one control is made from.
struct ControlWindow {
  DWORD ex_style;
  const wchar_t* window_class;
  const wchar_t* text;
  DWORD style;
  RECT bounds;  // in the form's client area
  HWND parent;
  UINT_PTR id;
  HINSTANCE instance;
};
// Makes the window of a control: null when it cannot, the reason left in
// GetLastError().
using MakeControlWindow = std::function<HWND(const ControlWindow& control)>;
// The form's own: CreateWindowExW.
HWND CreateControlWindow(const ControlWindow& control);

class TForm {
 public:
  // The controls' windows come from `make_control` (tests make some fail).
  // Should the construction fail, nothing of the form is left: its window
  // and controls destroyed, its font and picture deleted.
  TForm(TApplication& application, const FormDescription& description,
        const MakeControlWindow& make_control = CreateControlWindow);
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  HWND Handle() const { return window_.get(); }
  const FormDescription& Description() const { return description_; }
  // The window of a control, or null for a painted one (image, label).
  HWND ControlHandle(std::size_t index) const { return controls_.at(index); }
  // The index of the control whose window is `hwnd`, or the control count.
  std::size_t IndexOf(HWND hwnd) const;

  std::wstring Text(std::size_t index) const;
  std::string TextUtf8(std::size_t index) const;
  // Sets the text as a program does: the caret goes to the start, so that a
  // text longer than the box shows its beginning.
  void SetText(std::size_t index, std::wstring_view text);
  void SetTextUtf8(std::size_t index, std::string_view text);

  // Binds the click of the button `index` to `handler` of `form`.
  template <typename Form>
  void ConnectClick(std::size_t index, Form* form, void (Form::*handler)()) {
    clicks_.at(index) = [form, handler] { (form->*handler)(); };
  }

  // Moves the focus from the focused control to the next (or previous) one
  // in tab order, as Tab (Shift+Tab) does.
  void SelectNext(bool forward);
  // Gives the focus to a control as the keyboard does: a box selects its
  // whole text.
  void FocusFromKeyboard(std::size_t index);

  // The screen's pixels per inch for this window, and the content's extent
  // and scroll position in client pixels.
  UINT Dpi() const { return dpi_; }
  SIZE ContentSize() const;
  POINT ScrollPosition() const { return scroll_; }
  int Scale(int value) const;
  RECT ScaledBounds(const Bounds& bounds) const;
  // How the label (or image) `index` is painted: its rectangle in content
  // pixels, its scaled bounds widened to a label's text in the form's font
  // where that is wider, and by how many pixels the text's characters are
  // drawn closer together to end clear of the next box or button
  // (platform/label_fit.h).
  struct PaintedLabel {
    RECT bounds;
    int tightening;
  };
  PaintedLabel Painted(std::size_t index) const;

 private:
  template <typename Window>
  friend LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  // The application whose display shows this window's errors.
  TApplication& App() { return application_; }
  static LRESULT CALLBACK ControlProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR index,
                                      DWORD_PTR self);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleControlMessage(std::size_t index, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  LRESULT OnPaint();
  LRESULT OnPrintClient(HDC dc);
  LRESULT OnSize();
  LRESULT OnScroll(int bar, WPARAM wparam);
  LRESULT OnMouseWheel(WPARAM wparam);
  LRESULT OnCommand(WPARAM wparam, LPARAM lparam);
  LRESULT OnActivate(WPARAM wparam);
  LRESULT OnSetFocus();
  LRESULT OnSysCommand(WPARAM wparam, LPARAM lparam);
  LRESULT OnDpiChanged(WPARAM wparam, LPARAM lparam);
  LRESULT OnClose();
  LRESULT OnDestroy();

  // Control messages.
  bool OnControlKeyDown(std::size_t index, WPARAM key);
  void OnControlFocus(std::size_t index, HWND hwnd);
  void OnControlFocusLost(std::size_t index, HWND hwnd);
  void Click(std::size_t index);

  void CreateControls(const MakeControlWindow& make_control);
  // The description's font at the screen's resolution.
  HFONT MakeFont() const;
  void Paint(HDC dc);
  PaintedLabel Painted(HDC dc, const ControlDescription& control) const;
  void LayOut();
  void UpdateScrollBars();
  void ScrollTo(int x, int y);
  void ScrollInView(std::size_t index);
  bool IsMainForm() const;

  TApplication& application_;
  const FormDescription& description_;
  std::vector<HWND> controls_;
  std::vector<std::size_t> tab_order_;  // control indices, in tab order
  std::vector<std::function<void()>> clicks_;
  GdiObject<HFONT> font_;
  GdiObject<HBITMAP> picture_;
  SIZE picture_size_{0, 0};
  UINT dpi_ = 96;
  POINT scroll_{0, 0};
  HWND active_control_ = nullptr;  // the control that has (or last had) the focus
  bool updating_scroll_bars_ = false;
  // Last, so that it is destroyed first, while every other member is there
  // for the messages of its destruction.
  OwnedWindow window_;
};

}  // namespace platform::win32
