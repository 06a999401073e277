// The rules both windows follow, the Qt one and the Win32 one, written once
// and with no toolkit: the title from the program file's path, the place and
// size on the screen, the scroll position that shows a control, the decimal
// separator in force, and which display an exception that reached a window's
// edge is shown with. Each window hands its toolkit's values over and applies
// the answer.
#pragma once

#include <functional>
#include <new>
#include <string>
#include <string_view>

#include "diedre/diedre.h"
#include "numeric/errors.h"

namespace platform {

// --- The title -----------------------------------------------------------------

// Lower case by the user's locale (the toolkit's or the system's casing).
using LowerCase = std::function<std::u16string(std::u16string_view)>;

// The title rule: drop everything up to the last path separator ('/' or '\':
// a file name holds neither on Windows, and the program's path may come with
// either), cut before the first '.', and put every character after the first
// in lower case by `lower`; the first keeps its case (a surrogate pair counts
// as one character). "C:\\X\\MY.TOOL.EXE" gives "My".
std::u16string TitleFromProgramPath(std::u16string_view path, const LowerCase& lower);

// --- The place on the screen ----------------------------------------------------

// A rectangle on the screen, in pixels: its top-left corner and its size.
struct ScreenRect {
  int left;
  int top;
  int width;
  int height;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// Where the window whose outer rectangle is `designed` opens in the area of
// the screen that windows may take (`available`, without the task bars): cut
// to that area's size, then at its designed place where it fits, else moved
// (right and bottom edges first) as little as brings it inside.
ScreenRect PlaceOnScreen(const ScreenRect& designed, const ScreenRect& available);

// --- Scrolling a control into view ------------------------------------------------

// The scroll position, along one direction, that shows the control lying from
// `start` over `length` in a view `view` long now scrolled to `position`: the
// whole control with no margin, the position moved as little as it must, and
// a control longer than the view shown from its start.
int ScrollToShow(int position, int start, int length, int view);

// --- The decimal separator ------------------------------------------------------------

// The decimal separator in force for both text conversions: read from the
// user's settings when the window starts, and read again whenever the system
// announces that its settings changed (whichever setting did); in between it
// stays, whatever the settings come to hold.
class DecimalSeparatorInForce {
 public:
  using Read = std::function<char()>;
  explicit DecimalSeparatorInForce(Read read) : read_(std::move(read)), value_(read_()) {}

  char Value() const { return value_; }
  void SettingsChanged() { value_ = read_(); }

 private:
  Read read_;
  char value_;
};

// --- An exception at a window's edge -------------------------------------------------

// Called inside a `catch (...)`: shows the exception being handled with the
// display that suits it, and lets nothing out. The core's errors show their
// own message; memory running out shows the box made beforehand; anything
// else (a standard exception or not: its what() is neither French nor meant
// for the user) a plain message. The library's errors (diedre/diedre.h, what
// a press of Calcul computes with) are the core's, with the same message. When showing fails for want of memory, the
// box for that; when it fails otherwise, nothing is shown.
//
// `Display` has ShowException(const numeric::EError&), ShowOutOfMemory()
// (which throws nothing) and ShowUnexpectedError().
template <typename Display>
void ShowCurrentFailure(Display& display) noexcept {
  try {
    try {
      throw;
    } catch (const numeric::EError& error) {
      display.ShowException(error);
    } catch (const diedre::api::Error& error) {
      display.ShowException(numeric::EError(error.message()));
    } catch (const std::bad_alloc&) {
      throw;
    } catch (...) {
      display.ShowUnexpectedError();
    }
  } catch (const std::bad_alloc&) {
    display.ShowOutOfMemory();
  } catch (...) {
    // Showing the error failed: the window stays as it was.
  }
}

}  // namespace platform
